#include "sitedb/Globals.h"

QString sAppPath;
QString sDBPath;
QString sKonsfakPfad;
QString KundenProfil;
QString sDateFormat = QStringLiteral("dd.MM.yy");
QString sDateTimeFormat = QStringLiteral("dd.MM.yy HH:mm");
