// Random, damaged, cut and wrongly sized sensor messages: the decoder never
// crashes, never leaves a transaction open, and a block it reports as failed
// leaves nothing of itself in the database.
#include "SduTestUtil.h"

#include <QSqlDriver>

#include <random>

#include "sitedb/Meldungen.h"

using namespace sdutest;

namespace {

// Builds messages from random fields and damages them. The tests then check the decoder by its
// effects: row counts before and after, the messages shown, and whether a transaction is still
// open.
class SduFuzzTest : public SduTest {
protected:
    void SetUp() override {
        SduTest::SetUp();
        // These are the four purely numeric serials in the list of serial(), so blocks carrying
        // them have calibration constants to work with.
        for (qint32 s : {1234, 19999, 20000, 40000})
            ASSERT_TRUE(schreibeKonsFak(s));
        ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
        // Of the four, only 1234 also gets a sensor row and a Messpunkt here, so blocks meet both
        // a prepared sensor and serials without this setup.
        const qint32 id = db.addSensor(1234, sender());
        const qint32 mp = db.addMesspunkt(
            db.addSchutzobjekt(db.addBereich(QStringLiteral("N")), QStringLiteral("L")),
            QStringLiteral("1"));
        ASSERT_TRUE(db.addZuordnung(id, mp));
        ui.setDefaultAnswer(platform::ID_OK);
    }

    // The upper bound is included: zahl(5) yields 0 to 5, so an index into a list needs its size
    // minus 1.
    quint32 zahl(quint32 bis) { return std::uniform_int_distribution<quint32>(0, bis)(rng); }
    // True for draws below prozent out of 0 to 99: ja(15) accepts 0 to 14, ja(0) none and ja(100)
    // all of them.
    bool ja(int prozent) { return int(zahl(99)) < prozent; }

    QString serial() {
        // The last two are no decimal numbers: one holds a letter, the other a blank.
        static const char *const serials[] = {"001234", "019999", "020000",
                                              "040000", "00A234", "12 456"};
        if (ja(15))
            return QStringLiteral("%1").arg(zahl(999999), 6, 10, QLatin1Char('0'));
        return QLatin1String(serials[zahl(5)]);
    }

    // Each entry takes exactly four characters, which officeInfoblock() relies on when it cuts the
    // string apart. Hours run to 25 and minutes to 60, so entries that are no time of day, such as
    // 2560, occur as well.
    QString zeiten(int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += ja(20) ? QStringLiteral("FFFF")
                        : QStringLiteral("%1%2")
                              .arg(zahl(25), 2, 10, QLatin1Char('0'))
                              .arg(zahl(60), 2, 10, QLatin1Char('0'));
        return s;
    }

    QString messblock() {
        Messblock m;
        m.serial = serial();
        m.mwIndex = int(zahl(0xFFFF));
        // The ranges are powers of two less one and go past the calendar and the clock: month 13,
        // hour 31 or minute 63 can come up, and so can day 0.
        m.tag = int(zahl(31)), m.monat = int(zahl(15)), m.jahrCode = int(zahl(63));
        m.stunde = int(zahl(31)), m.minute = int(zahl(63));
        if (ja(5))
            m.tag = 0, m.monat = 0, m.jahrCode = 10;
        m.flags = int(zahl(255));
        m.dc1E = quint16(zahl(0xFFFF)), m.ac1 = quint16(zahl(0xFFFF)),
        m.dc2E = quint16(zahl(0xFFFF));
        m.ac2 = quint16(zahl(0xFFFF)), m.dc1A = quint16(zahl(0xFFFF)),
        m.dc2A = quint16(zahl(0xFFFF));
        m.mikE = zahl(0xFFFFF), m.mikZ = zahl(0xFFFFF), m.mikA = zahl(0xFFFFF);
        return m.text();
    }

    QString statistikblock() {
        Statistikblock s;
        s.serial = serial();
        s.index = int(zahl(255));
        // Any six digits, whether or not they form a date; one block in ten gets all zeros.
        s.datum = ja(10) ? QStringLiteral("000000")
                         : QStringLiteral("%1").arg(zahl(999999), 6, 10, QLatin1Char('0'));
        s.rstPwr = int(zahl(15)), s.rstWd = int(zahl(15)), s.rstClk = int(zahl(15)),
        s.rstRam = int(zahl(15));
        s.pwrFunk = quint16(zahl(0xFFFF)), s.pwrBase = quint16(zahl(0xFFFF)),
        s.pwrMess = quint16(zahl(0xFFFF));
        s.dcfDiffMax = QStringLiteral("%1").arg(zahl(99), 2, 10, QLatin1Char('0'));
        s.batterie = quint16(zahl(0xFFFF));
        s.temperatur = int(zahl(255));
        s.modus = int(zahl(255));
        return s.text();
    }

    QString officeInfoblock() {
        // Several entries are direct neighbours, such as 010427 and 010428, so both sides of such
        // a step are drawn. FFFFFF is no decimal number.
        static const char *const firmware[] = {"991031", "991101", "991102", "010427", "010428",
                                               "011205", "011206", "020315", "FFFFFF"};
        OfficeInfoblock o;
        o.serial = serial();
        o.firmware = QLatin1String(firmware[zahl(8)]);
        for (auto &n : o.ziele)
            n = {QStringLiteral("%1").arg(zahl(999999999)), ja(30) ? int(zahl(255)) : -1};
        for (auto &n : o.mobile)
            n = {QStringLiteral("%1").arg(zahl(999999999)), ja(30) ? int(zahl(255)) : -1};
        o.flags1 = int(zahl(255)), o.diagnose = int(zahl(255)), o.bereiche = int(zahl(255));
        o.takt = int(zahl(255)), o.mittel = int(zahl(255)), o.flags2 = int(zahl(255));
        o.a1 = QStringLiteral("%1").arg(zahl(99), 2, 10, QLatin1Char('0'));
        o.a2 = ja(10) ? QStringLiteral("FF")
                      : QStringLiteral("%1").arg(zahl(99), 2, 10, QLatin1Char('0'));
        o.b1 = QStringLiteral("%1").arg(zahl(99), 2, 10, QLatin1Char('0'));
        // One string per group, cut into fours below: entry 2 is made of characters 8 to 11.
        const QString mz = zeiten(7), fz = zeiten(7), sz = zeiten(3);
        for (int i = 0; i < 7; ++i) {
            o.messzeiten << mz.mid(4 * i, 4);
            o.funkzeiten << fz.mid(4 * i, 4);
        }
        for (int i = 0; i < 3; ++i)
            o.sendezeiten << sz.mid(4 * i, 4);
        o.r0 = QStringLiteral("%1").arg(zahl(12), 2, 10, QLatin1Char('0'));
        o.r1 = QStringLiteral("%1").arg(zahl(2), 2, 10, QLatin1Char('0'));
        o.r2 = int(zahl(2));
        o.regStart = QStringLiteral("%1").arg(zahl(99999999), 8, 10, QLatin1Char('0'));
        o.regEnd = QStringLiteral("%1").arg(zahl(99999999), 8, 10, QLatin1Char('0'));
        o.batterieWechsel = QStringLiteral("%1").arg(zahl(999999), 6, 10, QLatin1Char('0'));
        return o.text();
    }

    // Damage: characters replaced by others (hex, letters, blanks, commas,
    // control and non-Latin characters), the text cut or lengthened.
    QString beschaedige(QString s) {
        // QStringLiteral takes its length from the literal, so the null character at the end
        // counts as one that can be drawn. The hex digits must stay the first sixteen, because the
        // lengthening below picks from indexes 0 to 15.
        static const QString vorrat =
            QStringLiteral("0123456789ABCDEFabcdefGZ ,.-+#\t\r\näß\u20AC\u0000");
        if (ja(40)) {
            const int n = int(zahl(4)) + 1;
            // The check for an empty text matters: size() - 1 would be -1 and become a huge bound
            // as quint32. One to five places are replaced, and the same place may be hit twice.
            for (int i = 0; i < n && !s.isEmpty(); ++i)
                s[int(zahl(quint32(s.size() - 1)))] = vorrat[int(zahl(quint32(vorrat.size() - 1)))];
        }
        // The new length lies between 0 and the present one, both included, so the block may
        // vanish or stay whole.
        if (ja(20))
            s.truncate(int(zahl(quint32(s.size()))));
        if (ja(10))
            for (int i = int(zahl(6)); i > 0; --i)
                s += vorrat[int(zahl(15))];
        return s;
    }

    // Row counts of the five tables the blocks may write to. Equality means that no table grew or
    // shrank; changed contents of an existing row do not show here.
    struct Stand {
        int sensoren, messwerte, statistiken, programmierungen, punktwerte;
        bool operator==(const Stand &o) const {
            return sensoren == o.sensoren && messwerte == o.messwerte &&
                   statistiken == o.statistiken && programmierungen == o.programmierungen &&
                   punktwerte == o.punktwerte;
        }
    };
    Stand stand() const {
        return {anzahl("Sensoren"), anzahl("SensorMW"), anzahl("SensorStat"), anzahl("VL_PGM"),
                anzahl("MP_MW")};
    }

    // Whether the last block was reported as failed (message 21 or 23).
    bool fehlerGemeldet() const {
        const QString t21 = Meldung_Bauen(21, QString()).title;
        const QString t23 = Meldung_Bauen(23, QString()).title;
        for (const testsupport::UiCall &c : ui.messages())
            if (c.title == t21 || c.title == t23)
                return true;
        return false;
    }

    // SQLite refuses BEGIN inside a transaction, so a failing BEGIN means one was left open. The
    // ROLLBACK ends the probe's own transaction.
    static bool keineTransaktionOffen() {
        QSqlQuery q(dbMain());
        if (!q.exec(QStringLiteral("BEGIN")))
            return false;
        return q.exec(QStringLiteral("ROLLBACK"));
    }

    // The fixed seed gives each test the same sequence on every run with the same standard
    // library, so a failing round can be repeated. An added, removed or moved draw changes all
    // rounds after it.
    std::mt19937 rng{20240320};
};

TEST_F(SduFuzzTest, DamagedBlocksStoreWholeOrNothing) {
    // Each entry makes one kind of write fail. The choice does not depend on the kind of block, so
    // in some rounds the trigger never fires.
    const char *const trigger[] = {"BEFORE INSERT ON Sensoren",   "BEFORE INSERT ON SensorMW",
                                   "BEFORE INSERT ON MP_MW",      "BEFORE UPDATE ON Sensoren",
                                   "BEFORE INSERT ON SensorStat", "BEFORE INSERT ON VL_PGM",
                                   "BEFORE UPDATE ON VL_PGM"};
    int gespeichert = 0;
    int gemeldet = 0;
    for (int runde = 0; runde < 4000; ++runde) {
        const int art = int(zahl(2));
        const QString block = beschaedige(art == 0   ? messblock()
                                          : art == 1 ? statistikblock()
                                                     : officeInfoblock());
        const bool abweisen = ja(10);
        if (abweisen) {
            // RAISE(ABORT) undoes only the failing statement and leaves the surrounding
            // transaction open, so rows written earlier for the same block disappear only if the
            // decoder rolls back.
            ASSERT_TRUE(ausfuehren(
                QStringLiteral("CREATE TRIGGER abweisen %1 BEGIN SELECT RAISE(ABORT, 'x'); END")
                    .arg(QLatin1String(trigger[zahl(6)]))));
        }
        const Stand vorher = stand();
        ui.clear();
        // Days stop at 28, so the date exists in every month.
        jetzt.set(QDateTime(QDate(2024, int(zahl(11)) + 1, int(zahl(27)) + 1), QTime(12, 0)));

        if (art == 0)
            DekodiereSDU_Typ1(sdu(block));
        else if (art == 1)
            Dekodiere_SDUStatistik(sdu(block));
        else
            Dekodiere_SDUOfficeInfo(sdu(block));

        const Stand nachher = stand();
        SCOPED_TRACE(block.toStdString());
        // Ends the test at once, since an open transaction would spill into the following rounds.
        ASSERT_TRUE(keineTransaktionOffen());
        if (fehlerGemeldet()) {
            ++gemeldet;
            EXPECT_TRUE(nachher == vorher);
        }
        // One block adds at most one row to its table, and a stored measurement must not come with
        // a failure message.
        if (art == 0) {
            EXPECT_LE(nachher.messwerte - vorher.messwerte, 1);
            if (nachher.messwerte > vorher.messwerte) {
                EXPECT_FALSE(fehlerGemeldet());
            }
            gespeichert += nachher.messwerte - vorher.messwerte;
        } else if (art == 1) {
            EXPECT_LE(nachher.statistiken - vorher.statistiken, 1);
            gespeichert += nachher.statistiken - vorher.statistiken;
        } else {
            EXPECT_LE(nachher.programmierungen - vorher.programmierungen, 1);
        }
        // Has to go before the next round: the trigger would reject further writes, and creating
        // another of the same name would fail.
        if (abweisen) {
            ASSERT_TRUE(ausfuehren(QStringLiteral("DROP TRIGGER abweisen")));
        }
    }
    // The run covered both outcomes.
    EXPECT_GT(gespeichert, 100);
    // Without these lower bounds the test could pass although damage stopped nearly every block
    // early, or no failure was ever reported.
    EXPECT_GT(gemeldet, 50);
}

TEST_F(SduFuzzTest, RandomMessagesNeverCrash) {
    static const QString hex = QStringLiteral("0123456789ABCDEF");
    for (int runde = 0; runde < 3000; ++runde) {
        QString nachricht = sender() + QLatin1Char(',');
        // One message in ten is plain hex, one in ten arbitrary characters; the other eight are
        // built from blocks.
        const int art = int(zahl(9));
        if (art == 0) {
            // Hex of any length.
            for (int i = int(zahl(700)); i > 0; --i)
                nachricht += hex[int(zahl(15))];
        } else if (art == 1) {
            // Any characters, commas and all.
            for (int i = int(zahl(300)); i > 0; --i)
                nachricht += QChar(char16_t(zahl(0x2FF)));
        } else {
            nachricht += ja(90) ? QStringLiteral("02") : QStringLiteral("01");
            // Counts down to 0 inclusive, so a message holds one to four blocks.
            for (int i = int(zahl(3)); i >= 0; --i) {
                const int typ = int(zahl(3));
                QString b = typ == 0   ? messblock()
                            : typ == 1 ? statistikblock() + QStringLiteral("0000")
                            : typ == 2 ? officeInfoblock()
                                       : QStringLiteral("0012340") + hex[int(zahl(15))];
                // Each block is damaged by itself; a cut or lengthened one shifts the start of
                // those behind it.
                nachricht += beschaedige(b);
            }
        }
        if (ja(5))
            nachricht.remove(0, nachricht.indexOf(QLatin1Char(',')) + 1);  // no sender
        // Reset each time, so the check below proves that this very call set the flag, even for a
        // message that cannot be decoded.
        MainFlags.bNeueDaten = false;
        Dekodiere_SDU(nachricht);
        EXPECT_TRUE(MainFlags.bNeueDaten);
        ASSERT_TRUE(keineTransaktionOffen()) << nachricht.toStdString();
    }
    // At least one measurement must have got through, or the run would have exercised rejection
    // alone.
    EXPECT_GT(anzahl("SensorMW"), 0);
}

}  // namespace
