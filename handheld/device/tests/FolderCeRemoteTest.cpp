/*
 * Drives a FolderCeRemote, which answers device file calls from an ordinary folder, and checks the
 * answers against the real files below it. Each test builds its own Device, so no state passes
 * from one test to the next. Calls to the remote take device paths with backslashes, while dev()
 * and put() reach the same files directly by local paths. A failing call leaves its reason in
 * CeGetLastError, so a test reads it before making another remote call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/tests/RawNames.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedFolderAccess.h"

using namespace kartex;

namespace {

// Takes the UTF-16 units up to the first zero; a name that fills the whole array without one is
// taken in full.
QString nameOf(const CeFindData &d) {
    QString s;
    for (char16_t u : d.fileName) {
        if (!u)
            break;
        s += QChar(u);
    }
    return s;
}

// A device root <tmp>/dev with "Program Files/Wegmate/Neu", connected.
struct Device {
    // Must stand before `ce`: members are built in this order, and the constructor of `ce` already
    // needs the path from `tmp`. Destruction runs the other way, so the remote goes before its
    // folder.
    QTemporaryDir tmp;
    FolderCeRemote ce;

    Device() : ce(tmp.filePath(QStringLiteral("dev"))) {
        // mkpath creates the root "dev" along with the tree; a remote whose root is missing does
        // not answer.
        QDir().mkpath(dev("Program Files/Wegmate/Neu"));
        ce.CeRapiInitEx();
    }
    QString dev(const QString &rel) const { return tmp.filePath(QStringLiteral("dev/") + rel); }
    // Writes past the remote, straight to disk. A failed ASSERT here leaves put() but not the
    // calling test.
    void put(const QString &rel, const QByteArray &bytes) const {
        QFile f(dev(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The first match already comes with CeFindFirstFile, hence the do-while. An empty list stands
    // for "nothing matched" as well as for "the search failed"; callers tell them apart by
    // CeGetLastError, which is still that of CeFindFirstFile because nothing else was called.
    QStringList find(const QString &pattern) {
        QStringList names;
        CeFindData d;
        const CeHandle h = ce.CeFindFirstFile(pattern, d);
        if (h == kInvalidHandle)
            return names;
        do
            names << nameOf(d);
        while (ce.CeFindNextFile(h, d));
        ce.CeFindClose(h);
        return names;
    }
    // Writes `bytes` into a new device file; the bytes written.
    qint32 create(const QString &path, const QByteArray &bytes) {
        const CeHandle h =
            ce.CeCreateFile(path, CE_GENERIC_WRITE, CE_CREATE_NEW, CE_ATTRIBUTE_NORMAL);
        if (h == kInvalidHandle)
            return -1;
        qint32 written = 0;
        // Neither this result nor that of the close is looked at: the byte count shows a short
        // write, and the tests read the reason afterwards. A positive count therefore does not
        // prove that the file exists.
        ce.CeWriteFile(h, bytes.constData(), static_cast<qint32>(bytes.size()), written);
        ce.CeCloseHandle(h);
        return written;
    }
};

}  // namespace

TEST(FolderCeRemote, AnswersOnlyWhenConnectedToAnExistingRoot) {
    Device d;
    CeOsVersionInfo v;
    EXPECT_TRUE(d.ce.CeGetVersionEx(v));
    d.ce.CeRapiUninit();
    EXPECT_FALSE(d.ce.CeGetVersionEx(v)) << "not connected";

    // A root that was never created, then no root at all: both may be initialised, but neither
    // answers.
    FolderCeRemote missing(d.tmp.filePath(QStringLiteral("nix")));
    missing.CeRapiInitEx();
    EXPECT_FALSE(missing.CeGetVersionEx(v));
    FolderCeRemote none;
    none.CeRapiInitEx();
    EXPECT_FALSE(none.CeGetVersionEx(v));
}

TEST(FolderCeRemote, FindsCaseBlindAndHidesTheSideFile) {
    Device d;
    d.put(QStringLiteral("Program Files/Wegmate/Neu/Müller.ovd"), "12345");
    d.put(QStringLiteral("Program Files/Wegmate/Neu/b.OVD"), "");
    d.put(QStringLiteral("Program Files/Wegmate/Neu/c.txt"), "");
    // Set under "b.ovd" for the file "b.OVD", so the time has to be stored case-blind. It also
    // brings the side file into being, without which the search for "*" below would prove nothing.
    ASSERT_TRUE(d.ce.setCreationTime(QStringLiteral("Program Files\\Wegmate\\Neu\\b.ovd"),
                                     QDateTime(QDate(2008, 9, 1), QTime(0, 0), Qt::UTC)));

    // Names come back as spelled on disk, and the order counts: capital M (0x4D) stands before
    // small b (0x62).
    EXPECT_EQ(d.find(QStringLiteral("program files\\WEGMATE\\neu\\*.ovd")),
              QStringList({QStringLiteral("Müller.ovd"), QStringLiteral("b.OVD")}));
    // Without a wildcard the pattern names the folder itself, not what is in it.
    EXPECT_EQ(d.find(QStringLiteral("Program Files\\Wegmate")), QStringList({"Wegmate"}));
    EXPECT_EQ(d.find(QStringLiteral("*")), QStringList({"Program Files"})) << "no side file";
    EXPECT_TRUE(d.find(QStringLiteral("Programme\\Wegmate")).isEmpty());
    EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_PATH_NOT_FOUND);

    CeFindData data;
    const CeHandle h = d.ce.CeFindFirstFile(QStringLiteral("Program Files\\Wegmate"), data);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_TRUE(data.attributes & CE_ATTRIBUTE_DIRECTORY);
    d.ce.CeFindClose(h);
    // One leading backslash means the root and is accepted; two, as in a server path, are refused
    // in a later test.
    ASSERT_NE(d.ce.CeFindFirstFile(QStringLiteral("\\Program Files\\Wegmate\\Neu\\m*.ovd"), data),
              kInvalidHandle);
    EXPECT_EQ(data.sizeLow, 5u);
    EXPECT_EQ(data.sizeHigh, 0u);
    EXPECT_FALSE(data.attributes & CE_ATTRIBUTE_DIRECTORY);

    // The creation time lives in the side file: another instance sees it.
    FolderCeRemote again(d.ce.root());
    again.CeRapiInitEx();
    EXPECT_EQ(again.creationTime(QStringLiteral("PROGRAM FILES\\Wegmate\\Neu\\B.OVD")),
              QDateTime(QDate(2008, 9, 1), QTime(0, 0), Qt::UTC));
}

TEST(FolderCeRemote, OpenCreateReadAndTheirReasons) {
    Device d;
    const QString neu = QStringLiteral("Program Files\\Wegmate\\Neu\\");
    EXPECT_EQ(d.create(neu + "a.ovd", "hello"), 5);
    // Differs from the existing name only in case, so it counts as taken even where the local file
    // system would hold both.
    EXPECT_EQ(d.create(neu + "A.OVD", "again"), -1);
    EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_FILE_EXISTS);
    EXPECT_EQ(d.create(QStringLiteral("Nix\\a.ovd"), "x"), -1);
    EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_PATH_NOT_FOUND);
    // The folder exists and the file does not, which is a different reason from the missing folder
    // above.
    EXPECT_EQ(d.ce.CeCreateFile(neu + "b.ovd", CE_GENERIC_READ, CE_OPEN_EXISTING, 128),
              kInvalidHandle);
    EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_FILE_NOT_FOUND);

    const CeHandle h = d.ce.CeCreateFile(neu + "A.ovd", CE_GENERIC_READ, CE_OPEN_EXISTING, 128);
    ASSERT_NE(h, kInvalidHandle);
    char buf[4];
    qint32 got = 0;
    QByteArray all;
    // The end of the file is a successful read of no bytes: "hello" arrives as 4 bytes, then 1,
    // then 0.
    while (d.ce.CeReadFile(h, buf, 4, got) && got > 0)
        all.append(buf, got);
    EXPECT_EQ(all, "hello");
    EXPECT_TRUE(d.ce.CeCloseHandle(h));
    EXPECT_FALSE(d.ce.CeCloseHandle(h));

    const QDateTime created = d.ce.creationTime(neu + "a.ovd");
    EXPECT_LE(qAbs(created.secsTo(QDateTime::currentDateTimeUtc())), 60);
}

TEST(FolderCeRemote, PathsThatWouldLeaveTheRootAreRefused) {
    Device d;
    // Staying below the root is not enough: a forward slash, an empty part or a "." part is
    // refused as well, for example "Program Files/x.ovd".
    for (const char *p : {"..\\x.ovd", "Program Files\\..\\..\\x.ovd", "C:\\x.ovd", "/tmp/x.ovd",
                          "Program Files/x.ovd", "Program Files\\\\x.ovd", ".\\x.ovd",
                          ".erstellzeiten", "\\\\server\\x.ovd"}) {
        const QString path = QString::fromLatin1(p);
        EXPECT_EQ(d.create(path, "x"), -1) << p;
        EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_INVALID_PARAMETER) << p;
        EXPECT_FALSE(d.ce.CeCreateDirectory(path)) << p;
        EXPECT_FALSE(d.ce.CeCopyFile(QStringLiteral("Program Files"), path, false)) << p;
    }
    EXPECT_EQ(d.create(QStringLiteral("x") + QChar(u'\0') + QStringLiteral("y"), "x"), -1);
    // Where "..\x.ovd" and "Program Files\..\..\x.ovd" would land: the root is <tmp>/dev, so one
    // step above it is <tmp>.
    EXPECT_FALSE(QFileInfo::exists(d.tmp.filePath(QStringLiteral("x.ovd"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/x.ovd")));
}

TEST(FolderCeRemote, FullDiskAndBrokenLink) {
    {
        Device d;
        d.ce.faults.freeSpace = 10;
        // Of 20 bytes the 10 that fit are counted, and the reason outlives the close inside
        // create().
        EXPECT_EQ(d.create(QStringLiteral("a.ovd"), QByteArray(20, 'x')), 10);
        EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_DISK_FULL);
    }
    {
        Device d;
        d.put(QStringLiteral("a.ovd"), QByteArray(100, 'x'));
        d.ce.faults.disconnectAfterBytes = 30;
        const CeHandle h =
            d.ce.CeCreateFile(QStringLiteral("a.ovd"), CE_GENERIC_READ, CE_OPEN_EXISTING, 128);
        char buf[20];
        qint32 got = 0;
        // The link carries 30 bytes: this read takes 20, the next gets the remaining 10 and still
        // succeeds, the third fails.
        EXPECT_TRUE(d.ce.CeReadFile(h, buf, 20, got));
        EXPECT_TRUE(d.ce.CeReadFile(h, buf, 20, got));
        EXPECT_EQ(got, 10);
        EXPECT_FALSE(d.ce.CeReadFile(h, buf, 20, got));
        EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_NOT_CONNECTED);
        CeOsVersionInfo v;
        EXPECT_FALSE(d.ce.CeGetVersionEx(v)) << "the device is gone";
    }
}

TEST(FolderCeRemote, MoveCopyDeleteAndFoldersCarryCreationTimes) {
    Device d;
    const QDateTime old(QDate(2008, 1, 2), QTime(3, 4), Qt::UTC);
    d.put(QStringLiteral("a.ovd"), "a");
    ASSERT_TRUE(d.ce.setCreationTime(QStringLiteral("a.ovd"), old));
    // The source is found case-blind, and its creation time moves along with it.
    EXPECT_TRUE(d.ce.CeMoveFile(QStringLiteral("A.OVD"), QStringLiteral("b.ovd")));
    EXPECT_EQ(d.ce.creationTime(QStringLiteral("b.ovd")), old);
    EXPECT_FALSE(d.ce.CeMoveFile(QStringLiteral("nix.ovd"), QStringLiteral("c.ovd")));

    EXPECT_TRUE(d.ce.CeCopyFile(QStringLiteral("b.ovd"), QStringLiteral("c.ovd"), true));
    // With true as the last argument an existing target is refused, and "C.OVD" is the c.ovd just
    // made.
    EXPECT_FALSE(d.ce.CeCopyFile(QStringLiteral("b.ovd"), QStringLiteral("C.OVD"), true));
    EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_FILE_EXISTS);
    // Unlike a move, a copy does not inherit the creation time of its source.
    EXPECT_NE(d.ce.creationTime(QStringLiteral("c.ovd")), old);

    EXPECT_TRUE(d.ce.CeCreateDirectory(QStringLiteral("Compact Flash")));
    EXPECT_FALSE(d.ce.CeCreateDirectory(QStringLiteral("compact flash")));
    // The target folder is matched case-blind too, so the copy lands in the existing "Compact
    // Flash" and no second folder appears.
    EXPECT_TRUE(d.ce.CeCopyFile(QStringLiteral("b.ovd"), QStringLiteral("compact flash\\b.ovd"), false));
    EXPECT_TRUE(QFileInfo::exists(d.dev(QStringLiteral("Compact Flash/b.ovd"))));

    EXPECT_TRUE(d.ce.CeDeleteFile(QStringLiteral("B.ovd")));
    EXPECT_FALSE(QFileInfo::exists(d.dev(QStringLiteral("b.ovd"))));
    EXPECT_FALSE(d.ce.CeDeleteFile(QStringLiteral("b.ovd")));
    EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_FILE_NOT_FOUND);
}

TEST(FolderCeRemote, NamesAreFoundByThemselvesFirstAndNamesThatAreNoTextLeftOut) {
    Device d;
    const QString neu = QStringLiteral("Program Files\\Wegmate\\Neu\\");
    // The twins need a local file system that tells case apart; elsewhere the second put() would
    // overwrite the first file.
    d.put(QStringLiteral("Program Files/Wegmate/Neu/DUP.ovd"), "gross");
    d.put(QStringLiteral("Program Files/Wegmate/Neu/dup.ovd"), "klein");
    // The byte 0x9A on its own is not valid UTF-8, so this name cannot be turned into text. The
    // search leaves it out and reports it through unlistedFiles().
    raw_names::writeRaw(d.dev(QStringLiteral("Program Files/Wegmate/Neu")), "M\x9aHLE.ovd", "");

    EXPECT_EQ(d.find(neu + "*.ovd"), QStringList({"DUP.ovd", "dup.ovd"}));
    ASSERT_EQ(d.ce.unlistedFiles().size(), 1);
    EXPECT_EQ(d.ce.unlistedFiles()[0].problem, NameProblem::Unreadable);

    const auto read = [&](const QString &name) {
        const CeHandle h = d.ce.CeCreateFile(neu + name, CE_GENERIC_READ, CE_OPEN_EXISTING, 128);
        if (h == kInvalidHandle)
            return QByteArray("<none>");
        char buf[16];
        qint32 got = 0;
        d.ce.CeReadFile(h, buf, sizeof buf, got);
        d.ce.CeCloseHandle(h);
        return QByteArray(buf, got);
    };
    EXPECT_EQ(read(QStringLiteral("dup.ovd")), "klein");
    EXPECT_EQ(read(QStringLiteral("DUP.ovd")), "gross");
    // An exact name wins; a case-blind match counts only when it is unambiguous, and here two
    // files fit equally well.
    EXPECT_EQ(read(QStringLiteral("Dup.ovd")), "<none>") << "neither twin is that name";
    EXPECT_TRUE(d.ce.CeDeleteFile(neu + "dup.ovd"));
    EXPECT_EQ(d.find(neu + "*.ovd"), QStringList({"DUP.ovd"}));
    raw_names::removeTree(d.dev(QString()));
}

TEST(FolderCeRemote, AFolderThatCannotBeReadIsNoEmptyFolder) {
    Device d;
    d.put(QStringLiteral("Program Files/Wegmate/Neu/a.ovd"), "a");
    {
        // Access is taken away until the end of this block, so the cleanup of `tmp` finds the
        // folder readable again. The check of wirksam() stops the test where permissions have no
        // effect, as for a superuser.
        testsupport::ScopedFolderAccess none(d.dev(QStringLiteral("Program Files/Wegmate/Neu")),
                                             testsupport::ScopedFolderAccess::None);
        ASSERT_TRUE(none.wirksam());
        // The list is empty just as for an empty folder; the error code alone tells the
        // difference.
        EXPECT_TRUE(d.find(QStringLiteral("Program Files\\Wegmate\\Neu\\*.ovd")).isEmpty());
        EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_ACCESS_DENIED);
        EXPECT_FALSE(d.ce.CeDeleteFile(QStringLiteral("Program Files\\Wegmate\\Neu\\a.ovd")));
        EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_ACCESS_DENIED);
    }
    EXPECT_TRUE(d.find(QStringLiteral("Program Files\\Wegmate\\Alt\\*.ovd")).isEmpty());
    EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_PATH_NOT_FOUND) << "a folder that is not there";
}

TEST(FolderCeRemote, AFileWrittenThroughAHandleAppearsWholeAtItsCloseOrNotAtAll) {
    Device d;
    const QString path = QStringLiteral("Program Files\\Wegmate\\Neu\\a.ovd");
    const QString local = d.dev(QStringLiteral("Program Files/Wegmate/Neu/a.ovd"));
    const CeHandle h = d.ce.CeCreateFile(path, CE_GENERIC_WRITE, CE_CREATE_NEW, 128);
    ASSERT_NE(h, kInvalidHandle);
    qint32 written = 0;
    EXPECT_TRUE(d.ce.CeWriteFile(h, "hello", 5, written));
    EXPECT_FALSE(QFileInfo::exists(local)) << "not before the close";
    EXPECT_TRUE(d.ce.CeCloseHandle(h));
    EXPECT_EQ(QFileInfo(local).size(), 5);

    // A write that fails drops the file at the close.
    d.ce.faults.freeSpace = 3;
    const CeHandle g =
        d.ce.CeCreateFile(QStringLiteral("Program Files\\Wegmate\\Neu\\b.ovd"), CE_GENERIC_WRITE,
                          CE_CREATE_NEW, 128);
    EXPECT_FALSE(d.ce.CeWriteFile(g, "hello", 5, written));
    // The close reports the failure again, so a caller that looks at nothing but the close still
    // learns that the file was not stored.
    EXPECT_FALSE(d.ce.CeCloseHandle(g));
    EXPECT_EQ(d.ce.CeGetLastError(), CE_ERROR_DISK_FULL);
    // Hidden files are included, so a partial file left behind under a dot name would show up
    // here.
    EXPECT_EQ(QDir(d.dev(QStringLiteral("Program Files/Wegmate/Neu"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.ovd"}));
}
