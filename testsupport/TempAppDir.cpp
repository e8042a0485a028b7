/*
 * Points the two folder paths in the global Programm at a fresh temporary folder and puts the old
 * ones back. Both constructors save the old values before setUp() overwrites them; the destructor
 * restores them before its member m_dir removes the folder.
 */
#include "testsupport/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "sitedb/Globals.h"

namespace testsupport {

TempAppDir::TempAppDir()
    : m_oldAppPath(Programm.sAppPath), m_oldKonsfakPfad(Programm.sKonsfakPfad) {
    setUp();
}

TempAppDir::TempAppDir(const QString &parent)
    : m_dir(parent + QStringLiteral("/corvane-XXXXXX")), m_oldAppPath(Programm.sAppPath),
      m_oldKonsfakPfad(Programm.sKonsfakPfad) {
    setUp();
}

void TempAppDir::setUp() {
    Programm.sAppPath = m_dir.path() + QLatin1Char('/');
    Programm.sKonsfakPfad = m_dir.filePath(QStringLiteral("Konsfak"));
    QDir().mkpath(Programm.sKonsfakPfad);
}

// Overlapping objects must go in reverse order of creation; otherwise the last one to go restores
// the paths of a folder already removed.
TempAppDir::~TempAppDir() {
    Programm.sAppPath = m_oldAppPath;
    Programm.sKonsfakPfad = m_oldKonsfakPfad;
}

QString TempAppDir::writeFile(const QString &relative, const QByteArray &bytes) const {
    const QString p = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QString();
    return p;
}

QByteArray TempAppDir::readFile(const QString &relative) const {
    QFile f(m_dir.filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testsupport
