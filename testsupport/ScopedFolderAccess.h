#pragma once
// Takes rights on a folder away for the lifetime of the object: read-only
// (the folder and every folder below it: nothing in them can be created,
// replaced or deleted) or no access at all (the folder cannot be listed or
// entered). Root passes any permission bits, so for a test running as root
// the calling thread also gives up the capabilities that override them
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) until the object goes; the test's
// own files stay reachable, root owning them. Everything is put back on
// destruction.
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class ScopedFolderAccess {
public:
    enum Access {
        ReadOnly,
        None
    };

    ScopedFolderAccess(const QString &folder, Access access) {
        m_folders << folder;
        if (access == ReadOnly) {
            QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                m_folders << it.next();
        }
        const QFile::Permissions rights =
            access == ReadOnly ? QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                               : QFile::Permissions();
        // Deepest first, so that each folder is still reachable when its
        // turn comes.
        for (auto f = m_folders.crbegin(); f != m_folders.crend(); ++f) {
            m_before << QFile::permissions(*f);
            QFile::setPermissions(*f, rights);
        }
        m_dropped = ::geteuid() == 0 && overrides(false);
    }
    ~ScopedFolderAccess() {
        if (m_dropped)
            overrides(true);
        qsizetype i = 0;
        for (auto f = m_folders.crbegin(); f != m_folders.crend(); ++f)
            QFile::setPermissions(*f, m_before.at(i++));
    }
    ScopedFolderAccess(const ScopedFolderAccess &) = delete;
    ScopedFolderAccess &operator=(const ScopedFolderAccess &) = delete;

    // Whether the rights are really gone (as root: the capabilities could
    // be given up).
    bool wirksam() const { return ::geteuid() != 0 || m_dropped; }

private:
    // Switches the thread's permission-overriding capabilities on or off.
    static bool overrides(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const __u32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if (on)
            data[0].effective |= bits & data[0].permitted;
        else
            data[0].effective &= ~bits;
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    QStringList m_folders;
    QList<QFile::Permissions> m_before;
    bool m_dropped = false;
};

}  // namespace testsupport
