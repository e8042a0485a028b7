#include "sitedb/AktAuswahl.h"

QString Akt_BereichName;
QString Akt_SObjektName;
QString Akt_SObjektKommentar;
