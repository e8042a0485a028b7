/*
 * Runs a FolderHcom, which plays a device on a serial port out of a local folder, through
 * connecting, listing, transfers and deletes. An operation is started by one call and then polled
 * with HCOMGetResult until it is no longer HCOM_PENDING; finish() does this for single results and
 * list() for listings. Before that a channel has to be fetched, opened and checked, which
 * connect() does in this order. Faults set in hcom.faults make the device slow, full, broken or
 * silent. Each test works on Devices of its own and compares the outcome with the files on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include "handheld/device/FolderHcom.h"
#include "handheld/device/tests/RawNames.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedFolderAccess.h"

using namespace kartex;
using namespace raw_names;

namespace {

// Creates missing parent folders first. Without a valid `modified` the file keeps the time of
// writing.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The bytes must be on disk before the time is set; written later, at the close, they would
    // move it to now again.
    f.flush();
    if (modified.isValid())
        f.setFileTime(modified, QFileDevice::FileModificationTime);
}

// The marker keeps a file that cannot be opened apart from an empty one, so tables can expect
// "<missing>" as content.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A device on COM3 (drive C: in <tmp>/dev), COM1 leading to a folder that
// does not exist, COM2 and COM4 without a folder; a PC folder <tmp>/pc.
struct Device {
    QTemporaryDir tmp;
    FolderHcom hcom;
    // Filled by HCOMGetFreeChannel; the helpers below pass it to every call.
    qint32 ch = 0;
    // The body runs before the destructor of `tmp`, so files with raw byte names are cleared by
    // the helper that belongs to them.
    ~Device() { removeTree(tmp.path()); }

    Device() {
        QDir().mkpath(dev("OVIN/NEU"));
        QDir().mkpath(dev("OVIN/ALT"));
        QDir().mkpath(pc(""));
        hcom.setPortFolder(1, tmp.filePath(QStringLiteral("missing")));
        hcom.setPortFolder(3, dev(""));
    }
    QString dev(const QString &rel) const { return tmp.filePath(QStringLiteral("dev/") + rel); }
    QString pc(const QString &rel) const { return tmp.filePath(QStringLiteral("pc/") + rel); }

    // Polls until the operation ends (at most 50 times); the final result.
    qint32 finish(qint32 started, QByteArray *text = nullptr, int *polls = nullptr) {
        // A start that has already failed or finished is returned unchanged, with 0 polls and a
        // blank text.
        qint32 r = started;
        int n = 0;
        QByteArray buf(100, ' ');
        qint32 progress = 0;
        // The limit turns a silent device into the result HCOM_PENDING after 50 polls instead of
        // an endless loop.
        while (r == HCOM_PENDING && n < 50) {
            r = hcom.HCOMGetResult(ch, progress, buf);
            ++n;
        }
        if (text)
            *text = buf;
        if (polls)
            *polls = n;
        return r;
    }
    // Channel open on COM3 and the device answered.
    void connect() {
        // A failed ASSERT leaves connect() but not the calling test, whose next operations then
        // fail in turn.
        ASSERT_EQ(hcom.HCOMGetFreeChannel(ch), HCOM_DONE);
        ASSERT_EQ(hcom.HCOMOpenChannel(ch, "COM3"), HCOM_DONE);
        ASSERT_EQ(finish(hcom.HCOMCheckConnect(ch, 0)), HCOM_DONE);
    }
    // All lines of a listing of `pattern`, and its last result.
    QList<QByteArray> list(const QByteArray &pattern, qint32 *end = nullptr) {
        // In a listing HCOM_DONE means "here is one line", not "finished", so the loop goes on
        // after it and stops at any other result. There is no limit on the polls: with a device
        // that falls silent this would not return.
        QList<QByteArray> lines;
        qint32 r = hcom.HCOMGetDirectory(ch, pattern);
        while (r == HCOM_DONE || r == HCOM_PENDING) {
            QByteArray buf(100, ' ');
            qint32 progress = 0;
            r = hcom.HCOMGetResult(ch, progress, buf);
            if (r == HCOM_DONE)
                lines << buf;
        }
        if (end)
            *end = r;
        return lines;
    }
};

}  // namespace

TEST(FolderHcom, ChannelAndConnectionByPortAndDeviceState) {
    const struct {
        const char *port;
        qint32 open;
        qint32 connect;  // after polling; -1: not tried
    } rows[] = {
        {"COM3", HCOM_DONE, HCOM_DONE},     // device folder there
        {"com3", HCOM_DONE, HCOM_DONE},     // port names in any case
        {"COM1", HCOM_DONE, HCOM_FAILED},   // port, but the folder is missing: no device
        {"COM2", HCOM_FAILED, -1},          // no folder configured: no such port
        {"COM5", HCOM_FAILED, -1},
        {"LPT1", HCOM_FAILED, -1},
    };
    // Opening depends on the port, connecting on the folder behind it: COM1 opens, and its missing
    // folder shows only when the check is polled.
    for (const auto &r : rows) {
        Device d;
        ASSERT_EQ(d.hcom.HCOMGetFreeChannel(d.ch), HCOM_DONE);
        EXPECT_EQ(d.hcom.HCOMOpenChannel(d.ch, r.port), r.open) << r.port;
        if (r.connect >= 0) {
            EXPECT_EQ(d.hcom.HCOMCheckConnect(d.ch, 0), HCOM_PENDING) << r.port;
            EXPECT_EQ(d.finish(HCOM_PENDING), r.connect) << r.port;
        }
        // Closing succeeds in the rows whose open failed, too.
        EXPECT_EQ(d.hcom.HCOMCloseChannel(d.ch), HCOM_DONE);
        EXPECT_EQ(d.hcom.HCOMCloseChannel(d.ch), HCOM_DONE) << "closing twice does no harm";
    }
}

TEST(FolderHcom, OperationsByFault) {
    using Op = std::function<qint32(Device &)>;
    const Op freeSpace = [](Device &d) { return d.hcom.HCOMGetFreeSpace(d.ch, 1); };
    const Op setDir = [](Device &d) { return d.hcom.HCOMSetDirectory(d.ch, "C:\\ovin\\NEU"); };
    // The poll count includes the one that brings the result, so 3 pending polls make 4; 50 is the
    // limit in finish(). The text starts with the number right-aligned in 7 columns and a blank:
    // 1024 gives three blanks, four digits, one blank. "C:\OVIN\.." would still be on the drive,
    // at its root, but a ".." part is refused anyway.
    const struct {
        const char *name;
        std::function<void(HcomFaults &)> fault;
        Op op;
        qint32 result;
        int polls;         // HCOMGetResult calls to the result
        const char *text;  // start of the result text; null: not looked at
    } rows[] = {
        {"free space", [](HcomFaults &f) { f.freeSpace = 1024; }, freeSpace, HCOM_DONE, 1,
         "   1024 "},
        {"free space after 3 pending polls",
         [](HcomFaults &f) {
             f.freeSpace = 1;
             f.pendingPolls = 3;
         },
         freeSpace, HCOM_DONE, 4, "      1 "},
        {"free space fails", [](HcomFaults &f) { f.failing << HcomOp::GetFreeSpace; }, freeSpace,
         HCOM_FAILED, 1, nullptr},
        {"free space silent", [](HcomFaults &f) { f.silentFrom = HcomOp::GetFreeSpace; },
         freeSpace, HCOM_PENDING, 50, nullptr},
        {"folder case-blind", [](HcomFaults &) {}, setDir, HCOM_DONE, 1, nullptr},
        {"folder missing", [](HcomFaults &) {},
         [](Device &d) { return d.hcom.HCOMSetDirectory(d.ch, "C:\\OVIN\\NIX"); }, HCOM_FAILED, 1,
         nullptr},
        {"folder above the drive",
         [](HcomFaults &) {},
         [](Device &d) { return d.hcom.HCOMSetDirectory(d.ch, "C:\\OVIN\\.."); }, HCOM_FAILED, 1,
         nullptr},
        {"delete missing file", [](HcomFaults &) {},
         [](Device &d) { return d.hcom.HCOMDeleteFile(d.ch, "C:\\OVIN\\NEU\\X.OVD"); },
         HCOM_FAILED, 1, nullptr},
    };
    for (const auto &r : rows) {
        Device d;
        // Set before connecting, so the faults also have to let connect() through: silence from
        // GetFreeSpace on must not touch the connection check.
        r.fault(d.hcom.faults);
        d.connect();
        QByteArray text;
        int polls = 0;
        EXPECT_EQ(d.finish(r.op(d), &text, &polls), r.result) << r.name;
        EXPECT_EQ(polls, r.polls) << r.name;
        if (r.text) {
            EXPECT_EQ(text.left(8), QByteArray(r.text)) << r.name;
        }
    }
}

TEST(FolderHcom, FreeSpaceOfTheFolderFitsSevenDigits) {
    Device d;
    d.connect();
    QByteArray text;
    ASSERT_EQ(d.finish(d.hcom.HCOMGetFreeSpace(d.ch, 1), &text), HCOM_DONE);
    // No fault sets the value here, so it comes from the real disk and has to be capped to fit the
    // column. Text that is no number would become 0 and fail the next check.
    const qint64 free = text.left(7).trimmed().toLongLong();
    EXPECT_GT(free, 0);
    EXPECT_LE(free, FolderHcom::kMaxFreeSpace);
}

TEST(FolderHcom, ListingLinesByteForByte) {
    Device d;
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 42));
    writeFile(d.dev("OVIN/NEU/MESS1.OVD"), QByteArray(1234, 'x'), t);
    writeFile(d.dev(QStringLiteral("OVIN/NEU/Müller.ovd")), "ab", t);
    writeFile(d.dev("OVIN/NEU/MASKE.BEZ"), "m", t);
    writeFile(d.dev("OVIN/NEU/LANGERNAME1.OVD"), "l", t);  // 15 characters: no DOS name
    QDir().mkpath(d.dev("OVIN/NEU/SUB.OVD"));
    // Unlike the files, the folder has no fixed time, so the expected text is taken from the disk
    // in the format of the listing.
    const QByteArray subTime = QFileInfo(d.dev("OVIN/NEU/SUB.OVD"))
                                   .lastModified()
                                   .toString(QStringLiteral("dd.MM.yy HH:mm"))
                                   .toLatin1();
    d.connect();

    qint32 end = 0;
    // Three of the five entries remain: MASKE.BEZ does not match the pattern, and the long name is
    // left out.
    const QList<QByteArray> lines = d.list("C:\\OVIN\\NEU\\*.ovd", &end);
    EXPECT_EQ(end, HCOM_FAILED) << "a listing ends with 210";
    // Name, size, mark, date and time with their blanks take 45 columns, and 55 more fill the line
    // to 100.
    const QByteArray pad(55, ' ');
    ASSERT_EQ(lines.size(), 3);
    // The size ends in column 23 whatever its length, column 24 holds the D of a folder, and the
    // date starts in column 31. The 42 seconds of the file time are dropped.
    EXPECT_EQ(lines[0], "MESS1.OVD          1234       05.03.24 14:07 " + pad);
    // The name goes out in code page 437, where 0x81 is the small u umlaut.
    EXPECT_EQ(lines[1], "M\x81ller.ovd            2       05.03.24 14:07 " + pad);
    EXPECT_EQ(lines[2], "SUB.OVD               0D      " + subTime + " " + pad);
    for (const QByteArray &l : lines)
        EXPECT_EQ(l.size(), 100);

    EXPECT_EQ(d.list("C:\\OVIN\\NEU\\*.BEZ").size(), 1);
    EXPECT_EQ(d.list("C:\\OVIN\\NEU\\M?ller.OVD").size(), 1) << "umlaut matched case-blind";
    EXPECT_EQ(d.list("C:\\OVIN\\ALT\\*.ovd").size(), 0);
    // A missing folder ends with the same result as a listing that ran to its end, so `end` does
    // not tell them apart.
    d.list("C:\\OVIN\\NIX\\*.ovd", &end);
    EXPECT_EQ(end, HCOM_FAILED);
}

TEST(FolderHcom, ListingPollsAndSilence) {
    Device d;
    for (const char *n : {"A.OVD", "B.OVD", "C.OVD"})
        writeFile(d.dev(QStringLiteral("OVIN/NEU/") + QLatin1String(n)), "x");
    d.hcom.faults.pendingPolls = 2;
    d.hcom.faults.silentFrom = HcomOp::GetDirectory;
    d.hcom.faults.linesBeforeSilence = 2;
    d.connect();
    QList<qint32> results;
    qint32 r = d.hcom.HCOMGetDirectory(d.ch, "C:\\OVIN\\NEU\\*.OVD");
    QByteArray buf(100, ' ');
    qint32 progress = 0;
    // Polled by hand because list() would not come back from the silence. Two lines take 2 pending
    // polls and 1 result each, which makes 6; the other 6 stay pending, more than the 2 a third
    // line would need.
    for (int i = 0; i < 12; ++i)
        results << d.hcom.HCOMGetResult(d.ch, progress, buf);
    EXPECT_EQ(r, HCOM_PENDING);
    const QList<qint32> want = {213, 213, 0, 213, 213, 0, 213, 213, 213, 213, 213, 213};
    EXPECT_EQ(results, want);
}

TEST(FolderHcom, TransfersKeepTheDeviceTimeToTheMinuteAndHonourFaults) {
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 42));
    // A broken link leaves the first half at the target: 5 of 10 bytes received, 3 of 6
    // transmitted. When space is short nothing is left, as with 6 bytes for 5 free.
    const struct {
        const char *name;
        std::function<void(HcomFaults &)> fault;
        bool transmit;
        qint32 result;
        QByteArray target;  // what the target file holds afterwards
    } rows[] = {
        {"receive", [](HcomFaults &) {}, false, HCOM_DONE, "0123456789"},
        {"receive broken", [](HcomFaults &f) { f.disconnectMidTransfer = true; }, false,
         HCOM_FAILED, "01234"},
        {"transmit", [](HcomFaults &) {}, true, HCOM_DONE, "abcdef"},
        {"transmit disk full", [](HcomFaults &f) { f.diskFull = true; }, true, HCOM_FAILED,
         "<missing>"},
        {"transmit larger than free space", [](HcomFaults &f) { f.freeSpace = 5; }, true,
         HCOM_FAILED, "<missing>"},
        {"transmit broken", [](HcomFaults &f) { f.disconnectMidTransfer = true; }, true,
         HCOM_FAILED, "abc"},
    };
    for (const auto &r : rows) {
        Device d;
        writeFile(d.dev(QStringLiteral("OVIN/NEU/Müller.ovd")), "0123456789", t);
        writeFile(d.pc("NEU.OVD"), "abcdef");
        r.fault(d.hcom.faults);
        d.hcom.faults.pendingPolls = 1;
        d.connect();
        // Transfers are given just a PC path; the device file is the one of that name in the
        // current folder, so the folder must be set first.
        ASSERT_EQ(d.finish(d.hcom.HCOMSetDirectory(d.ch, "C:\\OVIN\\NEU")), HCOM_DONE);
        // The name asked for differs in case from the device file, umlaut included, and still has
        // to find it.
        const QString target = r.transmit ? d.dev("OVIN/NEU/NEU.OVD") : d.pc(QStringLiteral("MÜLLER.OVD"));
        const qint32 started = r.transmit ? d.hcom.HCOMTransmitFile(d.ch, d.pc("NEU.OVD"))
                                          : d.hcom.HCOMReceiveFile(d.ch, target);
        EXPECT_EQ(d.finish(started), r.result) << r.name;
        EXPECT_EQ(readFile(target), r.target) << r.name;
        if (!r.transmit && r.result == HCOM_DONE) {
            // The device time carries no seconds: 14:07:42 arrives as 14:07:00.
            EXPECT_EQ(QFileInfo(target).lastModified(), QDateTime(t.date(), QTime(14, 7)));
        }
        // Rows are picked by the end of their name, so renaming one adds or drops this check.
        if (QByteArray(r.name).endsWith("broken")) {
            EXPECT_EQ(d.finish(d.hcom.HCOMGetFreeSpace(d.ch, 1)), HCOM_FAILED)
                << "the device is gone";
        }
    }
}

TEST(FolderHcom, DeleteAndTransmitOverAFileOfAnotherCase) {
    Device d;
    writeFile(d.dev("OVIN/NEU/alt.ovd"), "old");
    writeFile(d.pc("ALT.OVD"), "new");
    d.connect();
    ASSERT_EQ(d.finish(d.hcom.HCOMSetDirectory(d.ch, "C:\\OVIN\\NEU")), HCOM_DONE);
    EXPECT_EQ(d.finish(d.hcom.HCOMTransmitFile(d.ch, d.pc("ALT.OVD"))), HCOM_DONE);
    // The content is replaced, but the file keeps the spelling it had on the device.
    EXPECT_EQ(readFile(d.dev("OVIN/NEU/alt.ovd")), "new");
    EXPECT_FALSE(QFileInfo::exists(d.dev("OVIN/NEU/ALT.OVD")));
    EXPECT_EQ(d.finish(d.hcom.HCOMDeleteFile(d.ch, "ALT.OVD")), HCOM_DONE);
    EXPECT_FALSE(QFileInfo::exists(d.dev("OVIN/NEU/alt.ovd")));
    // A device path from the drive's root deletes there, not in the current folder.
    writeFile(d.dev("TYPEN.TXT"), "t");
    EXPECT_EQ(d.finish(d.hcom.HCOMDeleteFile(d.ch, "C:\\TYPEN.TXT")), HCOM_DONE);
    EXPECT_FALSE(QFileInfo::exists(d.dev("TYPEN.TXT")));
}

TEST(FolderHcom, DevicePathsStayOnTheDrive) {
    Device d;
    writeFile(d.tmp.filePath("outside.ovd"), "keep");
    d.connect();
    // The drive is <tmp>/dev, so "C:\..\outside.ovd" would reach the file beside it. The last path
    // stays on the drive and is refused for its empty part.
    for (const char *p : {"..\\outside.ovd", "C:\\..\\outside.ovd", "C:\\OVIN\\..\\..\\outside.ovd",
                          "C:/../outside.ovd", "C:\\OVIN\\\\NEU"}) {
        EXPECT_EQ(d.finish(d.hcom.HCOMDeleteFile(d.ch, p)), HCOM_FAILED) << p;
        EXPECT_EQ(d.finish(d.hcom.HCOMSetDirectory(d.ch, p)), HCOM_FAILED) << p;
    }
    EXPECT_EQ(readFile(d.tmp.filePath("outside.ovd")), "keep");
}

namespace {

// The first 12 columns hold a DOS name of 8 characters, a dot and 3 more. Blanks are cut at the
// end only, so "MESS 1.OVD" keeps its inner one.
QByteArray nameOfLine(const QByteArray &line) {
    QByteArray n = line.left(12);
    while (n.endsWith(' '))
        n.chop(1);
    return n;
}

// Device files as a user's device or a DOS copy of it holds them: local
// name, content, the name the device lists (null: left out) and why not.
struct NamedFile {
    // Raw bytes rather than a QString, since not every local name is valid UTF-8.
    QByteArray local;
    QByteArray content;
    const char *listed;
    // Counts only where `listed` is null; the other entries leave it at its default.
    NameProblem problem;
};

const QList<NamedFile> &namedFiles() {
    // The literal with 0xE1, the sharp s of code page 437, is split because E is a hex digit and
    // would be read as part of the escape. ABCDEFGHI has 9 characters before the dot, one too
    // many. A blank inside a name is allowed, one at its start is not.
    static const QList<NamedFile> files = {
        {"DUP.OVD", "gross", "DUP.OVD", {}},
        {"dup.ovd", "klein", "dup.ovd", {}},  // a twin in another case
        {QStringLiteral("STRAßE.OVD").toUtf8(), "strasse", "STRA\xe1" "E.OVD", {}},
        {"ABCDE.OVD", "neun", "ABCDE.OVD", {}},
        {"ABCDEFGHI.OVD", "dreizehn", nullptr, NameProblem::TooLong},
        {"M\x9aHLE.OVD", "muehle", "M\x9aHLE.OVD", {}},  // code page 437 bytes
        {"MESS 1.OVD", "blank", "MESS 1.OVD", {}},
        {" ANFANG.OVD", "vorn", nullptr, NameProblem::Blanks},
        {QStringLiteral("Łódź.ovd").toUtf8(), "lodz", nullptr, NameProblem::ForeignCharacters},
    };
    return files;
}

}  // namespace

TEST(FolderHcom, RealWorldNamesAreListedReceivedAndDeletedAsThemselves) {
    const auto fill = [](Device &d) {
        for (const NamedFile &f : namedFiles())
            writeRaw(d.dev("OVIN/NEU"), f.local, f.content);
    };
    Device d;
    fill(d);
    d.connect();
    QList<QByteArray> listed;
    for (const QByteArray &line : d.list("C:\\OVIN\\NEU\\*.ovd"))
        listed << nameOfLine(line);
    QList<QByteArray> expected;
    QStringList left;
    for (const NamedFile &f : namedFiles()) {
        if (f.listed)
            expected << QByteArray(f.listed);
        else
            left << QString::fromUtf8(f.local) + QStringLiteral(" %1").arg(int(f.problem));
    }
    // Both sides are sorted because the order of the listing is not the point here.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    QStringList unlisted;
    // Filled by the listing above; the number of the problem is appended so that name and reason
    // are compared together.
    for (const UnlistedFile &u : d.hcom.unlistedFiles())
        unlisted << u.name + QStringLiteral(" %1").arg(int(u.problem));
    unlisted.sort();
    left.sort();
    EXPECT_EQ(unlisted, left);

    ASSERT_EQ(d.finish(d.hcom.HCOMSetDirectory(d.ch, "C:\\OVIN\\NEU")), HCOM_DONE);
    for (const NamedFile &f : namedFiles()) {
        if (!f.listed)
            continue;
        // The PC asks for a file by a PC name whose DOS form is the listed name.
        const QString pc = d.pc(fromDosName(f.listed));
        // A file left from an earlier round must not pass for the one received now.
        QFile::remove(pc);
        EXPECT_EQ(d.finish(d.hcom.HCOMReceiveFile(d.ch, pc)), HCOM_DONE) << f.listed;
        EXPECT_EQ(readFile(pc), f.content) << f.listed;
    }
    for (const NamedFile &f : namedFiles()) {
        if (!f.listed)
            continue;
        // A new device for each name, so that exactly one file may be gone when the local names
        // are compared. The rest includes the files that are not listed; they have to survive as
        // well.
        Device one;
        fill(one);
        one.connect();
        EXPECT_EQ(one.finish(one.hcom.HCOMDeleteFile(one.ch, QByteArray("C:\\OVIN\\NEU\\") + f.listed)),
                  HCOM_DONE)
            << f.listed;
        QList<QByteArray> rest;
        for (const NamedFile &g : namedFiles()) {
            if (g.local != f.local)
                rest << g.local;
        }
        std::sort(rest.begin(), rest.end());
        EXPECT_EQ(localNames(one.dev("OVIN/NEU")), rest) << "only " << f.listed << " goes";
    }
}

TEST(FolderHcom, ADosNameIsOneWithOrWithoutItsTrailingDotAndKeepsItsLocalBytes) {
    Device d;
    writeFile(d.dev("TALVIN"), "alt");
    writeRaw(d.dev("OVIN/NEU"), "M\x9aHLE.OVD", "alt");
    writeFile(d.pc("TALVIN."), "neu");
    writeFile(d.pc(QStringLiteral("MÜHLE.OVD")), "neu");
    writeFile(d.pc("NEU."), "ganz neu");
    d.connect();
    // No folder has been set yet, so the files go to the root of the drive.
    EXPECT_EQ(d.finish(d.hcom.HCOMTransmitFile(d.ch, d.pc("TALVIN."))), HCOM_DONE);
    EXPECT_EQ(d.finish(d.hcom.HCOMTransmitFile(d.ch, d.pc("NEU."))), HCOM_DONE);
    EXPECT_EQ(localNames(d.dev("")), QList<QByteArray>({"NEU", "OVIN", "TALVIN"}))
        << "one TALVIN; a new file without the dot, as DOS names it";
    EXPECT_EQ(readFile(d.dev("TALVIN")), "neu");
    QList<QByteArray> names;
    for (const QByteArray &line : d.list("C:\\*"))
        names << nameOfLine(line);
    EXPECT_EQ(names, QList<QByteArray>({"NEU", "OVIN", "TALVIN"}));

    ASSERT_EQ(d.finish(d.hcom.HCOMSetDirectory(d.ch, "C:\\OVIN\\NEU")), HCOM_DONE);
    // The capital U umlaut is 0x9A in code page 437, so the PC name and the raw local name are the
    // same DOS name, and the existing file is overwritten.
    EXPECT_EQ(d.finish(d.hcom.HCOMTransmitFile(d.ch, d.pc(QStringLiteral("MÜHLE.OVD")))), HCOM_DONE);
    EXPECT_EQ(localNames(d.dev("OVIN/NEU")), QList<QByteArray>({"M\x9aHLE.OVD"}))
        << "the file sent over keeps its code page 437 name";
    EXPECT_EQ(readRaw(d.dev("OVIN/NEU"), "M\x9aHLE.OVD"), "neu");

    EXPECT_EQ(d.finish(d.hcom.HCOMDeleteFile(d.ch, "C:\\TALVIN.")), HCOM_DONE);
    EXPECT_FALSE(QFileInfo::exists(d.dev("TALVIN")));
}

TEST(FolderHcom, AFolderThatCannotBeReadFailsAtOnceAndAVanishedDeviceFallsSilent) {
    Device d;
    writeFile(d.dev("OVIN/NEU/A.OVD"), "a");
    d.connect();
    {
        testsupport::ScopedFolderAccess none(d.dev("OVIN/NEU"), testsupport::ScopedFolderAccess::None);
        ASSERT_TRUE(none.wirksam());
        // The refusal comes from the starting call itself, without a poll.
        EXPECT_EQ(d.hcom.HCOMGetDirectory(d.ch, "C:\\OVIN\\NEU\\*.ovd"), HCOM_FAILED)
            << "not the start of an empty listing";
    }
    qint32 end = 0;
    EXPECT_TRUE(d.list("C:\\OVIN\\LEER\\*.ovd", &end).isEmpty()) << "a folder that is not there";
    EXPECT_EQ(end, HCOM_FAILED);

    // The folder goes after connecting. That is a device that no longer answers, so calls stay
    // pending, while a link broken in mid-transfer gives HCOM_FAILED.
    QDir(d.dev("")).removeRecursively();
    int polls = 0;
    EXPECT_EQ(d.finish(d.hcom.HCOMGetFreeSpace(d.ch, 1), nullptr, &polls), HCOM_PENDING);
    EXPECT_EQ(polls, 50) << "no answer at all, not an empty device";
    // Pending, not failed as for a file that is missing on a device still there.
    EXPECT_EQ(d.finish(d.hcom.HCOMDeleteFile(d.ch, "C:\\OVIN\\NEU\\A.OVD")), HCOM_PENDING);
}
