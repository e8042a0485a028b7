#pragma once
// A temporary program folder for one test: sets sAppPath (with a trailing
// "/") and sKonsfakPfad (<folder>/Konsfak, created empty), and puts both back
// on destruction, when the folder is removed with everything in it.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempAppDir {
public:
    TempAppDir();
    // The folder inside `parent` instead of the system's temporary folder
    // (e.g. a RAM disk for a test that syncs many thousand writes).
    explicit TempAppDir(const QString &parent);
    ~TempAppDir();
    TempAppDir(const TempAppDir &) = delete;
    TempAppDir &operator=(const TempAppDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The folder without a trailing separator.
    QString path() const { return m_dir.path(); }
    // <folder>/<relative>.
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    // Writes `bytes` to <folder>/<relative>, creating the folders on the way.
    // Returns the full path, or an empty text on failure.
    QString writeFile(const QString &relative, const QByteArray &bytes) const;
    // The bytes of <folder>/<relative>; empty when it cannot be read.
    QByteArray readFile(const QString &relative) const;

private:
    void setUp();

    QTemporaryDir m_dir;
    QString m_oldAppPath;
    QString m_oldKonsfakPfad;
};

}  // namespace testsupport
