#pragma once
// Makes a folder one the test process may not write to, for the lifetime of
// the object; also as root: the file-system user is then switched to
// "nobody" (files in the folder stay readable when others may read them).
#include <QFile>
#include <QString>

#include <sys/fsuid.h>
#include <unistd.h>

namespace testsupport {

class ScopedReadOnlyFolder {
public:
    explicit ScopedReadOnlyFolder(const QString &folder) : m_folder(folder) {
        // Readable for all: "nobody" keeps root's group, which the group
        // bits decide for.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        if (::geteuid() == 0)
            m_fsuid = setfsuid(65534);
    }
    ~ScopedReadOnlyFolder() {
        if (m_fsuid >= 0)
            setfsuid(static_cast<uid_t>(m_fsuid));
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder &) = delete;
    ScopedReadOnlyFolder &operator=(const ScopedReadOnlyFolder &) = delete;

private:
    QString m_folder;
    int m_fsuid = -1;
};

}  // namespace testsupport
