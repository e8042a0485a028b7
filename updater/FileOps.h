#pragma once
// What the update does to files: copies that replace a target in one step,
// folders, and the probe whether a program is running.
#include <QString>

namespace updater {

struct CopyResult {
    enum Kind {
        Copied,    // the target now holds the source's bytes and permissions
        SameFile,  // source and target are one file: nothing to copy
        Failed,    // the target is as it was before (see error)
    };
    Kind kind = Failed;
    QString error;  // Failed: why, for the user
    bool ok() const { return kind != Failed; }
};

class FileOps {
public:
    virtual ~FileOps();

    // Copies `source` to `target` through the one checked writer
    // (platform::kopiereDatei): the bytes go to a temporary file in the
    // target's folder, are flushed to disk, checked against the source's size,
    // take the source's permissions and replace the target by a rename. At
    // every moment the target is the old file or the new one, whole; a
    // read-only target is replaced as well; on failure no temporary file is
    // left. A target that is a symbolic link or no plain file is refused.
    CopyResult copy(const QString &source, const QString &target);

    // Creates the folder with its parents; true when it exists afterwards.
    virtual bool makeDir(const QString &path);

    // True when a live process holds the lock of `program` in `folder`, or
    // its file names another machine, which goes to `otherHost` (empty when
    // it is this one).
    virtual bool programRunning(const QString &folder, const QString &program,
                                QString *otherHost = nullptr);
};

}  // namespace updater
