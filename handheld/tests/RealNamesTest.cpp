// Device folders holding the names users' devices hold: twins that differ
// only in case, ß, names of 9 and 13 characters, a code page 437 name as a
// DOS copy keeps it, blanks. Each listed row is received and deleted as the
// file it stands for, and nothing else.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>

#include "handheld/Kartex2Files.h"
#include "handheld/KartexFiles.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/device/tests/RawNames.h"
#include "handheld/tests/Devices.h"
#include "handheld/tests/SendFixture.h"
#include "sitedb/Meldungen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"

using namespace kartex;
using namespace handheld_test;
using namespace raw_names;

namespace {

const QDateTime kDeviceTime(QDate(2024, 3, 5), QTime(14, 7, 42));

// A device file: its local name, its content, the row that lists it (null:
// left out, then `why` ends the line that tells it).
struct NamedFile {
    // Bytes and not a QString, because the name with 0x9a is not valid UTF-8 and would not survive
    // the conversion.
    QByteArray local;
    QByteArray content;
    const char *row;
    const char *why;
};

// Twelve characters are the limit here: ABCDE.OVD has 9 and is listed, ABCDEFGHI.OVD has 13 and is
// not. A name without a twin is shown in capitals, as klein.ovd is. The contents differ from file
// to file, so a mix-up of twins shows in what was received.
const QList<NamedFile> kFirst = {
    {"DUP.OVD", "gross", "DUP.OVD", nullptr},  // twins: each its own spelling
    {"dup.ovd", "klein", "dup.ovd", nullptr},
    {"klein.ovd", "einzeln", "KLEIN.OVD", nullptr},
    {"STRAßE.OVD", "strasse", "STRAßE.OVD", nullptr},
    {"ABCDE.OVD", "neun", "ABCDE.OVD", nullptr},
    {"ABCDEFGHI.OVD", "dreizehn", nullptr, "(Name länger als 12 Zeichen)"},
    {"M\x9aHLE.OVD", "muehle", "MÜHLE.OVD", nullptr},  // code page 437, as DOS wrote it
    {"MESS 1.OVD", "blank", "MESS 1.OVD", nullptr},
    {" ANFANG.OVD", "vorn", nullptr, "(Leerzeichen am Anfang oder Ende)"},
};

// No limit of twelve characters here, so ABCDEFGHI.ovd has a row. The byte 0x9a, readable as Ü for
// the first generation, makes the name unreadable for this one.
const QList<NamedFile> kSecond = {
    {"DUP.ovd", "gross", "DUP.ovd", nullptr},
    {"dup.ovd", "klein", "dup.ovd", nullptr},
    {"STRAßE.ovd", "strasse", "STRAßE.ovd", nullptr},
    {"ABCDE.ovd", "neun", "ABCDE.ovd", nullptr},
    {"ABCDEFGHI.ovd", "dreizehn", "ABCDEFGHI.ovd", nullptr},
    {"M\x9aHLE.ovd", "muehle", nullptr, "(Name nicht lesbar)"},
    {"MESS 1.ovd", "blank", "MESS 1.ovd", nullptr},
};

// A program folder, a device of either generation holding `files` in its
// folder of new files, connected and listed.
struct Device {
    // The order matters: link refers to hcom and rapi to ce, which in turn needs the folder from
    // f.
    Folders f;
    Site site;
    FolderHcom hcom;
    KartexLink link{hcom};
    FolderCeRemote ce{f.kartex2(QString())};
    ModRapi rapi{ce};
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    bool second;
    DeviceListing listing;

    // The files are written before the listing, which is a snapshot: later changes to the device
    // do not reach it. Only the first generation is connected here; listKartex2Files needs no
    // connection made beforehand.
    Device(bool second, const QList<NamedFile> &files) : second(second) {
        for (const NamedFile &n : files)
            writeRaw(folder(), n.local, n.content);
        hcom.setPortFolder(1, f.kartex(QString()));
        if (!second) {
            EXPECT_TRUE(link.Connect_Kartex());
            link.sDevicePath = QStringLiteral("C:\\OVIN\\NEU\\*.ovd");
        } else {
            // The link serves only as the place that keeps the path for the second generation; the
            // transfer itself goes through rapi.
            link.sDevicePath = QStringLiteral("Program Files\\Wegmate\\Neu\\*.ovd");
        }
        listing = second ? listKartex2Files(rapi, link.sDevicePath, f.rcv(QString()))
                         : link.listFiles(f.rcv(QString()), true);
        // Drops what connecting and listing told, so the messages a test finds later come from its
        // own steps.
        ui.clear();
    }
    ~Device() {
        // Names that are no text stay out of QTemporaryDir's reach.
        removeTree(f.app.path());
    }
    QString folder() const {
        return second ? f.kartex2(QStringLiteral("Program Files/Wegmate/Neu"))
                      : f.kartex(QStringLiteral("OVIN/NEU"));
    }
    DeviceFileRow row(const QString &name) const {
        for (const DeviceFileRow &r : listing.rows) {
            if (r.name == name)
                return r;
        }
        // Marks the test as failed without ending it, since a function that returns a value cannot
        // use ASSERT. The empty row lets the caller go on.
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
    // Takes the row from the listing and not a name, because the row is what leads back to the
    // right file on the device. The first generation needs no device path here, as its link
    // already holds it.
    void receive(const DeviceFileRow &r) {
        if (second)
            Kartex2Files(rapi, QStringLiteral("Program Files\\Wegmate"))
                .receiveFiles({r}, link.sDevicePath, f.rcv(QString()));
        else
            KartexFiles(link).receiveFiles({r}, f.rcv(QString()));
    }
    void remove(const DeviceFileRow &r) {
        if (second)
            Kartex2Files(rapi, QStringLiteral("Program Files\\Wegmate"))
                .deleteFiles({r}, link.sDevicePath);
        else
            KartexFiles(link).deleteFiles({r});
    }
};

}  // namespace

TEST(RealNames, EachRowIsReceivedAndDeletedAsTheFileItStandsFor) {
    for (const bool second : {false, true}) {
        const QList<NamedFile> &files = second ? kSecond : kFirst;
        SCOPED_TRACE(second ? "second generation" : "first generation");
        QStringList rows;
        QStringList skipped;
        {
            Device d(second, files);
            for (const DeviceFileRow &r : d.listing.rows)
                rows << r.name;
            reportSkippedNames(d.listing.skipped);
            // The message starts with two lines before the list, so mid(2) leaves one line for
            // each file left out. Without a message the list stays empty.
            if (!d.ui.messages().empty())
                skipped = d.ui.last().text.split(QStringLiteral("\r\n")).mid(2);
        }
        QStringList wantRows;
        for (const NamedFile &n : files) {
            if (n.row)
                wantRows << QString::fromUtf8(n.row);
        }
        // Sorted on both sides, as this test asks which rows there are and not in what order.
        rows.sort();
        wantRows.sort();
        EXPECT_EQ(rows, wantRows);
        // Every file left out is told, with why.
        for (const NamedFile &n : files) {
            if (n.row)
                continue;
            const QString why = QString::fromUtf8(n.why);
            // Exactly one line must fit a file. Its end gives the reason, and where the name is
            // text the line must also begin with a quote and that name. For the name with byte
            // 0x9a only the reason can be compared.
            EXPECT_EQ(std::count_if(skipped.begin(), skipped.end(),
                                    [&](const QString &s) {
                                        return s.endsWith(why) &&
                                               (!textName(n.local) ||
                                                s.startsWith("'" + QString::fromUtf8(n.local)));
                                    }),
                      1)
                << n.local.constData() << " in " << skipped.join('|').toStdString();
        }
        // Rules out extra lines: of the nine files of the first generation seven have rows, so two
        // lines are due; for the second it is seven files, six rows and one line.
        EXPECT_EQ(skipped.size(), files.size() - wantRows.size());

        for (const NamedFile &n : files) {
            if (!n.row)
                continue;
            const QString name = QString::fromUtf8(n.row);
            {
                // A fresh device for every action, so that no earlier receive or deletion can hide
                // a wrong one.
                Device d(second, files);
                d.receive(d.row(name));
                // The local file takes the name of the row, not that of the device: klein.ovd
                // arrives as KLEIN.OVD. Hidden files are included so that a leftover temporary
                // file would show.
                EXPECT_EQ(QDir(d.f.rcv(QString())).entryList(QDir::Files | QDir::Hidden),
                          QStringList({name}))
                    << n.row;
                EXPECT_EQ(readFile(d.f.rcv(name)), n.content) << n.row;
            }
            {
                Device d(second, files);
                d.remove(d.row(name));
                QList<QByteArray> rest;
                for (const NamedFile &m : files) {
                    // Compares the raw device names, so deleting DUP.OVD must leave dup.ovd in
                    // place.
                    if (m.local != n.local)
                        rest << m.local;
                }
                std::sort(rest.begin(), rest.end());
                EXPECT_EQ(localNames(d.folder()), rest) << "only " << n.row << " goes";
                EXPECT_TRUE(d.ui.messages().empty()) << n.row;
            }
        }
    }
}

TEST(RealNames, AnObjectWithSharpSInItsFileNameGetsItsOwnFileBack) {
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        // Starts with an empty device, so the one file found after sending is the one sent.
        Device d(second, {});
        const qint32 o = d.site.object(d.site.area("Süd"), "Bahnhofstraße", "Straße");
        const qint32 p = d.site.point(o, "1");
        SendEntry e;
        e.objectId = o;
        e.objectName = QStringLiteral("Bahnhofstraße");
        // The capitals must keep the ß. The usual conversion would turn it into SS, and the file
        // would come back under a name that is not the object's.
        e.file = upperHandheldName(QStringLiteral("Straße"));
        e.seriesId = d.site.series("Frühjahr", "2025-04-14 00:00:00");
        e.title = QStringLiteral("Frühjahr");
        e.date = QStringLiteral("14.04.25");
        e.day = QDate(2025, 4, 14);
        d.site.value(e.seriesId, p, 1.5, "2025-04-14 00:00:00");
        if (second)
            Kartex2Files(d.rapi, QStringLiteral("Program Files\\Wegmate"))
                .sendFiles({e}, SendTab::Messreihen, 0);
        else
            KartexFiles(d.link).sendFiles({e}, SendTab::Messreihen, 0);
        // The generations differ in the case of the extension, while the name itself is the same
        // on both.
        const QByteArray sent = second ? QByteArray("STRAßE.ovd") : QByteArray("STRAßE.OVD");
        EXPECT_EQ(localNames(d.folder()), QList<QByteArray>({sent}));
        EXPECT_TRUE(d.ui.messages().empty()) << d.ui.messageTexts().join('|').toStdString();

        d.link.sDevicePath = second ? QStringLiteral("Program Files\\Wegmate\\Neu\\*.ovd")
                                    : QStringLiteral("C:\\OVIN\\NEU\\*.ovd");  // the list's tab
        // Listed again, because the listing made in the constructor dates from before the file was
        // sent.
        d.listing = second ? listKartex2Files(d.rapi, d.link.sDevicePath, d.f.rcv(QString()))
                           : d.link.listFiles(d.f.rcv(QString()), true);
        ASSERT_EQ(d.listing.rows.size(), 1);
        // Receiving asks twice, and the answers are used in this order: first the date, then the
        // title, by which the query below finds the new series.
        d.ui.answerText("15.04.2025").answerText("Zurück");
        d.receive(d.listing.rows[0]);
        EXPECT_TRUE(d.ui.messages().empty()) << "no message 12: the file is the object's";
        QSqlQuery q(d.site.db.db());
        q.exec("SELECT COUNT(*) FROM Messreihen WHERE Titel = 'Zurück'");
        q.next();
        // The proof that the file was not just copied but read into the database, and only once.
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
}
