// The parameter dialog's pages "Registrierung", "GSM" and "Handy" over cells
// in memory: what they show for stored cells, their interlocks, and the
// cells a transfer writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "programming/records/tests/RegistrierungsFaelle.h"
#include "servicetool/Dlg_PgmPara.h"
#include "servicetool/Registrierung.h"
#include "servicetool/tests/PgmParaFixture.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedZeitzone.h"

namespace {

using namespace pgmparatest;
using namespace param;

// Sizes are formatted with the default locale, so "1,2" needs the German decimal comma. The
// destructor sets the C locale, not the one found before, so two of these must not be nested.
struct ScopedLocale {
    explicit ScopedLocale(const char *name) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    ~ScopedLocale() { QLocale::setDefault(QLocale::c()); }
};

// The writes from the first one to `von` up to (not including) `bis`.
QStringList abschnitt(const QStringList &w, const QString &von, const QString &bis) {
    // Gives the index of the first write starting with the text, or -1.
    const auto erste = [&w](const QString &anfang) {
        for (int i = 0; i < w.size(); ++i)
            if (w.at(i).startsWith(anfang))
                return i;
        return -1;
    };
    // Both searches begin at the front of the list, so `bis` has to name a write that comes after
    // `von`. A missing `von` gives an empty list, and a missing `bis` gives everything to the end.
    const int a = erste(von);
    const int b = erste(bis);
    return a < 0 ? QStringList() : w.mid(a, b < 0 ? -1 : b - a);
}

// The cut follows the order of writing, not the addresses: 0x117 is written between 0x2C2 and
// 0x118 and so belongs to the block.
QStringList registrierung(const QStringList &w) {
    return abschnitt(w, QStringLiteral("EW02C2"), QStringLiteral("EW0118"));
}

// A day of a common year before every start of these tests.
const QDate kHeute(2026, 1, 10);

// The code counts half seconds between samples: 10 minutes at code 2 are 600 samples, 2880 minutes
// at code 60 are 5760. Samples times bytes per sample give the size, and dividing by 1024 gives
// the text, so 1200 bytes read "1,2". The 168,8 KByte of the third case are over the limit and set
// the warning flag.
TEST(Registrierung, FiguresOfARegistration) {
    ScopedLocale de("de_DE");
    const struct {
        int minuten, code;
        float bytes;
        qint64 samples, byteZahl;
        const char *kbyte;
        bool rot;
        qint64 mAh;
    } faelle[] = {{10, 2, 2.0f, 600, 1200, "1,2", false, 16},
                  {30, 4, 3.3f, 900, 2970, "2,9", false, 24},
                  {360, 2, 8.0f, 21600, 172800, "168,8", true, 187},
                  {2880, 60, 2.0f, 5760, 11520, "11,3", false, 1118}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.minuten);
        const RegUmfang u = regUmfang(f.minuten, f.code, f.bytes);
        EXPECT_EQ(u.samples, f.samples);
        EXPECT_EQ(u.bytes, f.byteZahl);
        EXPECT_EQ(u.kbyte, QString::fromLatin1(f.kbyte));
        EXPECT_EQ(u.zuGross, f.rot);
        EXPECT_EQ(u.mAh, f.mAh);
    }
}

// The four bytes are day, month, hour and minute in BCD. The year is not stored, so it has to be
// worked out wherever a date is needed.
TEST(Registrierung, StoredTimesAndLengthTexts) {
    // One minute early: 31.12 23:59 is 01.01 00:00.
    const QDateTime neujahr = regZeitAusBytes(0x31, 0x12, 0x23, 0x59).addSecs(60);
    EXPECT_EQ(regDatumText(neujahr), QStringLiteral("01.01"));
    EXPECT_EQ(regZeitText(neujahr), QStringLiteral("00:00"));
    EXPECT_EQ(regZeitBytes(regZeit(1, 1, 0, 0).addSecs(-60)).toHex(' '),
              QByteArray("31 12 23 59"));
    const QDateTime s = regZeit(20, 2, 20, 0);
    const struct {
        int minuten;
        const char *text;
    } laengen[] = {{10, "10 min"}, {5, "5 min"},   {60, "1 h"},      {360, "6 h"},
                   {720, "12 h"},  {2880, "48 h"}, {450, "450 min"}, {90, "90 min"}};
    // Whole hours are written in h and everything else in min, so 90 minutes stay "90 min".
    // regLaengeMinuten must read both forms back.
    for (const auto &l : laengen) {
        const QString t = regLaengeText(s, s.addSecs(l.minuten * 60), kHeute);
        EXPECT_EQ(t, QString::fromLatin1(l.text));
        EXPECT_EQ(regLaengeMinuten(t), l.minuten) << l.text;
    }
    // Over New Year the end lies in the next year; an end one minute before
    // the start (erased cells) stays one minute.
    EXPECT_EQ(regLaengeText(regZeit(31, 12, 23, 55), regZeit(1, 1, 0, 5), kHeute),
              QStringLiteral("10 min"));
    EXPECT_EQ(regLaengeText(regZeit(0, 0, 0, 1), regZeit(0, 0, 0, 0), kHeute),
              QStringLiteral("1 min"));
}

// Adds the common starting point of these tests, a dialog loaded from image2008.
class PgmParaSeitenTest : public PgmParaTest {
protected:
    // image2008 sets only the cells it names; others keep what an earlier round of a loop or a
    // transfer left in them. The load is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<Dlg_PgmPara> laden2008() {
        image2008(cells);
        auto d = open(QDate(2008, 3, 1));
        EXPECT_TRUE(loaded);
        return d;
    }
};

TEST_F(PgmParaSeitenTest, RegistrationWrittenFromTheTab) {
    ScopedLocale de("de_DE");
    auto d = laden2008();
    d->show();
    d->TabStrip1->setCurrentIndex(4);
    // Sending again is offered only while the registration is off, so ticking chkReg hides the
    // box.
    EXPECT_FALSE(d->chkRegSendAgain->isHidden());
    d->chkReg->click();
    EXPECT_TRUE(d->chkRegSendAgain->isHidden());
    d->txtRegStart[0]->setText(QStringLiteral("20.02"));
    d->txtRegStart[1]->setText(QStringLiteral("20:00"));
    d->cboRegLength->setCurrentIndex(d->cboRegLength->findText(QStringLiteral("10 min")));
    // setChecked() does not emit clicked(), whereas click() acts like the user. The channels are
    // first cleared, then "DC 1" and the rate are chosen by real clicks.
    for (QCheckBox *k : d->chkRegK)
        k->setChecked(false);
    d->chkRegK[0]->click();
    d->optRZ[1]->click();
    // 20:00 plus 10 minutes. One channel at one sample a second gives 600 samples of 2 bytes, the
    // 1,2 KByte and 16 mAh of the first case in FiguresOfARegistration.
    EXPECT_EQ(d->txtRegEnd[0]->text(), QStringLiteral("20.02"));
    EXPECT_EQ(d->txtRegEnd[1]->text(), QStringLiteral("20:10"));
    EXPECT_EQ(d->txtRegLength->text(), QStringLiteral("1,2"));
    EXPECT_EQ(d->txtRegCurrent->text(), QStringLiteral("16"));
    // At one sample a second no difference can be entered, and 0x2C3 is written as 00.
    EXPECT_FALSE(d->txtRegDiff->isEnabled());
    testsupport::saveWidgetPng(d.get(), QStringLiteral("pgmpara_registrierung"));
    transfer(*d);
    // Only the start goes out a minute early, as 19:59; the end stays 20:10. 0x2CD is the rate
    // code and 0x2CE the channel mask, in which bit 0 is "DC 1".
    EXPECT_EQ(registrierung(writes(cells)),
              (QStringList{"EW02C2:01", "EW0117:00", "EW02C3:00", "EW02C5:20", "EW02C6:02",
                           "EW02C7:19", "EW02C8:59", "EW02C9:20", "EW02CA:02", "EW02CB:20",
                           "EW02CC:10", "EW02CD:02", "EW02CE:01"}));
}

// The registrations the main program's tests run (shared cases): the end
// the tab shows is start plus length in the calendar of the year the
// registration runs in, the start goes to the sensor a minute early in that
// calendar, and the cells read back show the start, length and end typed.
TEST_F(PgmParaSeitenTest, RegistrationCountedInTheCalendarOfItsYear) {
    ScopedLocale de("de_DE");
    for (const regfaelle::Fall &f : regfaelle::kFaelle) {
        SCOPED_TRACE(regfaelle::name(f));
        // The year of a start is derived from the current date, so the clock stays fixed until the
        // cells have been read back as well.
        const testsupport::ScopedNow jetzt(QDateTime(f.heute, QTime(10, 0)));
        // The text is looked up by its minutes because entries of the list can be padded, as "  2
        // h" is, and findText() needs the exact text.
        const QString laenge = regfaelle::laengeAus(regLaengen(), f.minuten, regLaengeMinuten);
        ASSERT_FALSE(laenge.isEmpty());
        {
            // The block destroys this dialog before the next one opens, so what the second shows
            // can come only from the cells.
            auto d = laden2008();
            d->chkReg->click();
            d->txtRegStart[0]->setText(QLatin1String(f.startDatum));
            d->txtRegStart[1]->setText(QLatin1String(f.startZeit));
            d->cboRegLength->setCurrentIndex(d->cboRegLength->findText(laenge));
            EXPECT_EQ(d->txtRegEnd[0]->text(), QLatin1String(f.endDatum));
            EXPECT_EQ(d->txtRegEnd[1]->text(), QLatin1String(f.endZeit));
            transfer(*d);
        }
        EXPECT_EQ(regZellen(cells), regfaelle::gesendet(f));

        auto d = open(QDate(2008, 3, 1));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(d->txtRegStart[0]->text(), QLatin1String(f.startDatum));
        EXPECT_EQ(d->txtRegStart[1]->text(), QLatin1String(f.startZeit));
        // Minutes are compared because the text may be padded.
        EXPECT_EQ(regLaengeMinuten(d->cboRegLength->currentText()), f.minuten);
        EXPECT_EQ(d->txtRegEnd[0]->text(), QLatin1String(f.endDatum));
        EXPECT_EQ(d->txtRegEnd[1]->text(), QLatin1String(f.endZeit));
    }
}

// Start texts typed with blanks (shared cases) are read without them: the
// end shown is counted from the start read, and the cells are written from
// both; with blanks inside they are refused with the main program's message,
// no end shown and nothing written. The same in every zone.
TEST_F(PgmParaSeitenTest, BlanksAroundTheStartTextsDoNotCount) {
    ScopedLocale de("de_DE");
    for (const char *zone : regfaelle::kZonen) {
        // Has to stand before the clock is set: QDateTime(date, time) means local time, so 10:00
        // is taken in this zone.
        const testsupport::ScopedZeitzone tz(zone);
        for (const regfaelle::Getippt &g : regfaelle::kGetippt) {
            SCOPED_TRACE(std::string(zone) + " " + regfaelle::name(g));
            const testsupport::ScopedNow jetzt(QDateTime(g.heute, QTime(10, 0)));
            const QString laenge = regfaelle::laengeAus(regLaengen(), g.minuten, regLaengeMinuten);
            ASSERT_FALSE(laenge.isEmpty());
            auto d = laden2008();
            d->chkReg->click();
            // Here the length is chosen before the start is typed, the other way round from the
            // test above, and the end must appear all the same.
            d->cboRegLength->setCurrentIndex(d->cboRegLength->findText(laenge));
            d->txtRegStart[0]->setText(QLatin1String(g.startDatum));
            d->txtRegStart[1]->setText(QLatin1String(g.startZeit));
            // Messages pile up over the rounds, so only the increase counts. Taking the number
            // after the typing makes sure that the message comes from the transfer.
            const size_t gezeigt = ui.messages().size();
            if (!g.gesendet) {
                EXPECT_EQ(d->txtRegEnd[0]->text(), "");
                EXPECT_EQ(d->txtRegEnd[1]->text(), "");
                transfer(*d);
                ASSERT_EQ(ui.messages().size(), gezeigt + 1);
                EXPECT_EQ(ui.messages().back().text,
                          QString::fromUtf8(regfaelle::kStartAbgelehnt));
                // transfer() empties the log first and writes() drops the reads, so an empty list
                // means that this transfer changed no cell.
                EXPECT_EQ(writes(cells), QStringList());
                continue;
            }
            EXPECT_EQ(d->txtRegEnd[0]->text(), QLatin1String(g.endDatum));
            EXPECT_EQ(d->txtRegEnd[1]->text(), QLatin1String(g.endZeit));
            transfer(*d);
            EXPECT_EQ(ui.messages().size(), gezeigt);
            EXPECT_EQ(regZellen(cells), QLatin1String(g.gesendet));
        }
    }
}

// The end is checked as the main program checks it: one shown for a start
// on 28.02 of a leap year, transferred once that start runs in the common
// year after (the dialog left open over 29.02), is a day of neither year.
// The main program's message; nothing is written.
TEST_F(PgmParaSeitenTest, AnEndTheYearOfTheStartLacksIsRefused) {
    // Not const, unlike in the tests above, because the clock is moved while the dialog is open.
    testsupport::ScopedNow jetzt(QDateTime(QDate(2028, 1, 10), QTime(10, 0)));
    auto d = laden2008();
    d->chkReg->click();
    d->cboRegLength->setCurrentIndex(d->cboRegLength->findText(QStringLiteral("  2 h")));
    d->txtRegStart[0]->setText(QStringLiteral("28.02"));
    d->txtRegStart[1]->setText(QStringLiteral("23:00"));
    // 2028 is a leap year, so 28.02 23:00 plus 2 hours is 29.02 01:00.
    EXPECT_EQ(d->txtRegEnd[0]->text(), "29.02");
    EXPECT_EQ(d->txtRegEnd[1]->text(), "01:00");
    // On 1 March 2028 the next 28.02 lies in 2029, which has no 29.02, yet the end still shown is
    // that day.
    jetzt.set(QDateTime(QDate(2028, 3, 1), QTime(10, 0)));
    const size_t gezeigt = ui.messages().size();
    transfer(*d);
    // A refused transfer leaves the dialog open with the entries in it.
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(ui.messages().size(), gezeigt + 1);
    EXPECT_EQ(ui.messages().back().text, QString::fromUtf8(regfaelle::kEndeAbgelehnt));
    EXPECT_EQ(writes(cells), QStringList());
}

// Sending again sets 0x2CF and 0x117 to 00; otherwise 0x117 becomes FF and 0x2CF is not touched.
// Either way the start, end, rate and channel cells are not written.
TEST_F(PgmParaSeitenTest, RegistrationOffWithAndWithoutResend) {
    for (bool erneut : {true, false}) {
        auto d = laden2008();
        ASSERT_FALSE(d->chkReg->isChecked());
        // Set in both rounds, since the state after loading depends on 0x117 and 0x2CF, which the
        // previous transfer has changed.
        d->chkRegSendAgain->setChecked(erneut);
        transfer(*d);
        EXPECT_EQ(registrierung(writes(cells)),
                  erneut ? QStringList({"EW02C2:00", "EW02CF:00", "EW0117:00"})
                         : QStringList({"EW02C2:00", "EW0117:FF"}));
    }
}

// The bytes are on, difference, an unused place in these cases, start, end, rate code and channel
// mask. In "midnight" the start 31.12 23:59 plus the minute is 01.01 00:00, and the end 01:00
// makes it 1 h. In "erased" month 0 counts as the December before and day 0 as the day before its
// first, which gives 30.11.
TEST_F(PgmParaSeitenTest, StoredRegistrationsReadBack) {
    const struct {
        const char *name;
        std::initializer_list<int> zellen;  // 0x2C2 onwards
        const char *start[2];
        const char *laenge;
        const char *ende[2];
        // True when the length is not among the 14 offered and had to be added at the end of the
        // list, as 1 h and 450 min are; 10 min and 12 h are offered.
        bool neuerEintrag;
    } faelle[] = {
        // Erased start and end: day 0 and month 0.
        {"erased",
         {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
         {"30.11", "00:01"},
         "1 min",
         {"30.11", "00:02"},
         true},
        {"new year",
         {1, 0, 0xFF, 0x31, 0x12, 0x23, 0x54, 0x01, 0x01, 0x00, 0x05, 0x02, 0x01},
         {"31.12", "23:55"},
         "10 min",
         {"01.01", "00:05"},
         false},
        {"midnight",
         {1, 0, 0xFF, 0x31, 0x12, 0x23, 0x59, 0x01, 0x01, 0x01, 0x00, 0x02, 0x01},
         {"01.01", "00:00"},
         "1 h",
         {"01.01", "01:00"},
         true},
        {"12 hours",
         {1, 0, 0xFF, 0x20, 0x02, 0x07, 0x59, 0x20, 0x02, 0x20, 0x00, 0x02, 0x01},
         {"20.02", "08:00"},
         "12 h",
         {"20.02", "20:00"},
         false},
        {"7.5 hours",
         {1, 0, 0xFF, 0x20, 0x02, 0x07, 0x59, 0x20, 0x02, 0x15, 0x30, 0x02, 0x01},
         {"20.02", "08:00"},
         "450 min",
         {"20.02", "15:30"},
         true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        image2008(cells);
        // Comes after image2008, which switches the registration off in 0x2C2.
        put(cells, 0x2C2, f.zellen);
        // Copied before the transfer, because the dialog writes into the same cells.
        QByteArray vorher;
        for (int a = 0x2C2; a <= 0x2CE; ++a)
            vorher.append(char(cells.eeprom(a)));
        auto d = open(QDate(2008, 3, 1));
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(d->chkReg->isChecked());
        EXPECT_EQ(d->txtRegStart[0]->text(), QString::fromLatin1(f.start[0]));
        EXPECT_EQ(d->txtRegStart[1]->text(), QString::fromLatin1(f.start[1]));
        EXPECT_EQ(d->cboRegLength->currentText(), QString::fromLatin1(f.laenge));
        // The position alone would not do, since the last offered length also sits at the end; the
        // list must have grown beyond 14 as well.
        EXPECT_EQ(d->cboRegLength->currentIndex() == d->cboRegLength->count() - 1 &&
                      d->cboRegLength->count() > 14,
                  f.neuerEintrag);
        EXPECT_EQ(d->txtRegEnd[0]->text(), QString::fromLatin1(f.ende[0]));
        EXPECT_EQ(d->txtRegEnd[1]->text(), QString::fromLatin1(f.ende[1]));
        // The erased bytes are shown as a real date, so a transfer would not write 0xFF back.
        if (QString::fromLatin1(f.name) == QLatin1String("erased"))
            continue;
        // The same cells go back.
        transfer(*d);
        for (int a = 0x2C2; a <= 0x2CE; ++a)
            if (a != 0x2C4)
                EXPECT_EQ(cells.eeprom(a), quint8(vorher.at(a - 0x2C2))) << std::hex << a;
    }
}

// The box is ticked only if 0x2D0 is 1, 0x2CF is 0 and the state in 0x117 is not yet finished: 5
// still counts as pending, 11 does not.
TEST_F(PgmParaSeitenTest, ResendIsOfferedForAPendingLastRegistration) {
    const struct {
        int letzte, marker, stand;
        bool erneut;
    } faelle[] = {{1, 0, 5, true}, {1, 0, 11, false}, {1, 1, 0, false}, {0, 0, 0, false}};
    for (const auto &f : faelle) {
        image2008(cells);
        put(cells, 0x117, {f.stand});
        put(cells, 0x2CF, {f.marker, f.letzte});
        auto d = open(QDate(2008, 3, 1));
        EXPECT_EQ(d->chkRegSendAgain->isChecked(), f.erneut) << f.letzte << f.marker << f.stand;
        EXPECT_FALSE(d->chkRegSendAgain->isHidden());
        // With the registration off its length cannot be changed.
        EXPECT_FALSE(d->cboRegLength->isEnabled());
    }
}

TEST_F(PgmParaSeitenTest, ChannelAndRateInterlocks) {
    image2008(cells);
    // Registration on, "Mikro" alone at rate code 2, difference 4 at code 10.
    put(cells, 0x2C2, {1, 4});
    // Mask 0x10 is bit 4, which belongs to chkRegK[4], "Mikro"; rate code 2 is one second,
    // optRZ[1].
    put(cells, 0x2CD, {2, 0x10});
    auto d = open(QDate(2008, 3, 1));
    // A stored "Mikro" at 1 s keeps its rate, disabled.
    EXPECT_TRUE(d->optRZ[1]->isChecked());
    EXPECT_FALSE(d->optRZ[1]->isEnabled());
    d->show();
    d->TabStrip1->setCurrentIndex(4);
    // The last channel unticked ticks "DC 1" again.
    d->chkRegK[4]->click();
    // A registration never stays without a channel. With "Mikro" off the fast rates can be chosen
    // again.
    EXPECT_TRUE(d->chkRegK[0]->isChecked());
    EXPECT_TRUE(d->optRZ[0]->isEnabled());
    // "Mikro" at 1 s moves to 2 s.
    d->chkRegK[4]->click();
    // Ticking "Mikro" locks the two fastest rates, so a rate chosen there has to move to the first
    // one allowed. This differs from loading, where the stored rate is kept.
    EXPECT_TRUE(d->optRZ[2]->isChecked());
    EXPECT_FALSE(d->optRZ[0]->isEnabled());
    EXPECT_FALSE(d->optRZ[1]->isEnabled());
    EXPECT_TRUE(d->txtRegDiff->isEnabled());
    // A difference survives a slower rate and is cleared by a faster one.
    d->optRZ[4]->click();
    d->txtRegDiff->setText(QStringLiteral("5"));
    d->optRZ[5]->click();
    EXPECT_EQ(d->txtRegDiff->text(), QStringLiteral("5"));
    d->optRZ[3]->click();
    EXPECT_EQ(d->txtRegDiff->text(), QStringLiteral("0"));
    // Above 93 KByte the size turns red, and back.
    d->cboRegLength->setCurrentIndex(d->cboRegLength->findText(QStringLiteral("48 h")));
    // The four DC channels are ticked before "Mikro" is taken off, so the rule about the last
    // channel does not come into play. "Mikro" has to go because it locks optRZ[0].
    for (int i = 0; i < 4; ++i)
        d->chkRegK[i]->setChecked(true);
    d->chkRegK[4]->click();  // off
    d->optRZ[0]->click();
    EXPECT_EQ(d->txtRegLength->palette().color(QPalette::Base), QColor(Qt::red));
    d->cboRegLength->setCurrentIndex(0);
    d->optRZ[5]->click();
    EXPECT_NE(d->txtRegLength->palette().color(QPalette::Base), QColor(Qt::red));

    // Codes count half seconds, so 10 is an interval of 5 s and 20 one of 10 s. A stored
    // difference of 5 is not below 5 s and loads as 0, but fits the longer interval.
    for (int code : {10, 20}) {
        image2008(cells);
        put(cells, 0x2C2, {1, 5});
        put(cells, 0x2CD, {code, 0x01});
        auto e = open(QDate(2008, 3, 1));
        EXPECT_EQ(e->txtRegDiff->text(), code == 10 ? QStringLiteral("0") : QStringLiteral("5"));
    }
}

// The difference must be from 0 to one less than the interval: 4 passes and 5 fails at 5 s, 29
// passes and 30 fails at 30 s. At the two fastest rates the field is not evaluated, so "300" does
// no harm.
TEST_F(PgmParaSeitenTest, DifferenceOutsideTheIntervalIsRefused) {
    const struct {
        int rate;
        const char *text;
        bool ok;
    } faelle[] = {{3, "4", true},   {3, "5", false},   {5, "29", true}, {5, "30", false},
                  {2, "-1", false}, {4, "abc", false}, {4, "", false},  {0, "300", true}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.text);
        image2008(cells);
        put(cells, 0x2C2, {1});
        // Mask 0x01 is "DC 1" alone; with "Mikro" the rates 0 and 1 would be locked and could not
        // be clicked.
        put(cells, 0x2CD, {2, 0x01});
        auto d = open(QDate(2008, 3, 1));
        d->show();
        d->TabStrip1->setCurrentIndex(4);
        d->optRZ[f.rate]->click();
        // A click on a disabled button does nothing, so this catches a case that would otherwise
        // test another rate.
        ASSERT_TRUE(d->optRZ[f.rate]->isChecked());
        d->txtRegDiff->setText(QString::fromLatin1(f.text));
        const size_t shown = ui.messages().size();
        transfer(*d);
        EXPECT_EQ(writes(cells).isEmpty(), !f.ok);
        EXPECT_EQ(ui.messages().size(), shown + (f.ok ? 0 : 1));
        // The cell holds the number in plain binary, not BCD: 29 is written as 1D. For rates 0 and
        // 1 it is 00 whatever the field says.
        if (f.ok)
            EXPECT_TRUE(writes(cells).contains(
                QStringLiteral("EW02C3:%1")
                    .arg(f.rate < 2 ? 0 : QString::fromLatin1(f.text).toInt(), 2, 16,
                         QLatin1Char('0'))
                    .toUpper()));
    }
}

TEST_F(PgmParaSeitenTest, NumbersReadAndWrittenBack) {
    image2008(cells);
    nummern(cells);
    auto d = open(QDate(2008, 3, 1));
    ASSERT_TRUE(loaded);
    // Office number n is in cboGSMZiel[n - 1], but the release boxes begin with office 2, so
    // chkGSM[0] belongs to cboGSMZiel[1]. A high nibble of 0 in the first byte, as in 0x0A, means
    // released; 1, as in 0x1B, not released.
    EXPECT_EQ(d->cboGSMZiel[0]->currentText(), QString());
    EXPECT_EQ(d->cboGSMZiel[1]->currentText(), QStringLiteral("0171234567"));
    EXPECT_TRUE(d->chkGSM[0]->isChecked());
    EXPECT_EQ(d->cboGSMZiel[2]->currentText(), QStringLiteral("01712345678"));
    EXPECT_FALSE(d->chkGSM[1]->isChecked());
    EXPECT_EQ(d->cboGSMCenter->currentText(), QStringLiteral("5"));
    EXPECT_FALSE(d->chkGSMAll->isChecked());
    EXPECT_EQ(d->cboGSMMobil[0]->currentText(), QStringLiteral("01712345678"));
    EXPECT_EQ(d->cboGSMMobil[1]->currentText(), QString());  // count 0x15: empty
    EXPECT_EQ(d->cboGSMMobil[4]->currentText(), QStringLiteral("12"));
    // The fifth mobile number has no visible field, but it is loaded all the same so that a
    // transfer can write it back.
    EXPECT_TRUE(d->cboGSMMobil[4]->isHidden());
    EXPECT_TRUE(d->optMobil[0]->isChecked());
    // After loading only "Programmierung freigeben" can be used.
    for (QWidget *w :
         std::initializer_list<QWidget *>{d->cboGSMZiel[1], d->cboGSMCenter, d->chkGSM[0],
                                          d->chkGSMAll, d->cboGSMMobil[0], d->optMobil[1]})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d->chkGSMEnabled->isEnabled());
    EXPECT_TRUE(d->chkMobilEnabled->isEnabled());

    d->show();
    d->TabStrip1->setCurrentIndex(5);
    // Without this click the transfer would leave out the office numbers and the service centre.
    d->chkGSMEnabled->click();
    testsupport::saveWidgetPng(d.get(), QStringLiteral("pgmpara_gsm"));
    d->TabStrip1->setCurrentIndex(6);
    d->chkMobilEnabled->click();
    d->optMobil[1]->click();
    testsupport::saveWidgetPng(d.get(), QStringLiteral("pgmpara_handy"));
    // Back to the stored choice, so that 0x119 is written as 01 again.
    d->optMobil[0]->click();
    transfer(*d);
    const QStringList w = writes(cells);
    // The office numbers and the service centre come back byte for byte, and their block goes out
    // before the registration.
    EXPECT_EQ(
        abschnitt(w, QStringLiteral("EW011A"), QStringLiteral("EW02C2")),
        (QStringList{"EW011A:01", "EW0310:FF", "EW0311:FF", "EW0312:FF", "EW0320:0A", "EW0321:01",
                     "EW0322:71", "EW0323:23", "EW0324:45", "EW0325:67", "EW0326:FF", "EW0330:1B",
                     "EW0331:01", "EW0332:71", "EW0333:23", "EW0334:45", "EW0335:67", "EW0336:8F",
                     "EW0337:FF", "EW0340:01", "EW0341:5F", "EW0342:FF"}));
    const QStringList handy = abschnitt(w, QStringLiteral("EW0360"), QStringLiteral("EW0119"));
    EXPECT_EQ(handy.mid(0, 9),
              (QStringList{"EW0360:0B", "EW0361:01", "EW0362:71", "EW0363:23", "EW0364:45",
                           "EW0365:67", "EW0366:8F", "EW0367:FF", "EW0368:FF"}));
    // The unusable cell at 0x370 was loaded as empty and is now written as an empty mobile number,
    // four times FF.
    EXPECT_EQ(handy.mid(9, 4), (QStringList{"EW0370:FF", "EW0371:FF", "EW0372:FF", "EW0373:FF"}));
    EXPECT_EQ(handy.mid(handy.size() - 4),
              (QStringList{"EW03A0:02", "EW03A1:12", "EW03A2:FF", "EW03A3:FF"}));
    EXPECT_EQ(w.last(), QStringLiteral("EW0119:01"));
}

// Loading leaves chkGSMEnabled unticked, and a transfer then leaves 0x11A and the cells 0x310 to
// 0x34F alone. The mobile numbers are written even without their own release box.
TEST_F(PgmParaSeitenTest, OfficeNumbersOnlyWithProgrammingReleased) {
    image2008(cells);
    nummern(cells);
    auto d = open(QDate(2008, 3, 1));
    transfer(*d);
    for (const QString &e : writes(cells)) {
        // A log entry is two letters, four hex digits of address, a colon and the value, so
        // "EW0320:0A" gives 0x320.
        const int a = e.mid(2, 4).toInt(nullptr, 16);
        EXPECT_FALSE(a == 0x11A || (a >= 0x310 && a < 0x350)) << e.toStdString();
    }
    EXPECT_TRUE(writes(cells).contains(QStringLiteral("EW0360:0B")));
}

TEST_F(PgmParaSeitenTest, BadNumbersAreRefused) {
    const struct {
        int box;  // 0-2 office, 3 service centre, 4 mobile 1
        const char *text;
    } faelle[] = {{1, "1234567890123456"},
                  {0, "0171-23"},
                  {3, "+49171"},
                  {4, "0171 23"},
                  {4, "1234567890123456"}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.text);
        auto d = laden2008();
        // Needed for boxes 0 to 3, whose numbers are transferred only when programming is
        // released.
        d->chkGSMEnabled->click();
        QComboBox *box = f.box < 3    ? d->cboGSMZiel[f.box]
                         : f.box == 3 ? d->cboGSMCenter
                                      : d->cboGSMMobil[0];
        box->setEditText(QString::fromLatin1(f.text));
        const size_t shown = ui.messages().size();
        transfer(*d);
        // One bad number stops the transfer before its first write, so the sensor is never left
        // half programmed.
        EXPECT_TRUE(writes(cells).isEmpty());
        EXPECT_EQ(ui.messages().size(), shown + 1);
    }
}

// The box has one entry ahead of the 37 of the list, so the first network is at index 1 and the
// box counts 38. An unknown number is appended at index 38 and makes it 39.
TEST_F(PgmParaSeitenTest, ServiceCentrePickList) {
    const QStringList liste = Dlg_PgmPara::serviceCenterAuswahl();
    ASSERT_EQ(liste.size(), 37);
    EXPECT_TRUE(liste.first().startsWith(QLatin1String("491710760000, D1-Telekom")));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(liste.at(i).endsWith(QLatin1String("Deutschland")));
    EXPECT_FALSE(liste.join(QLatin1Char(';')).contains(QLatin1String("debitel")));
    EXPECT_TRUE(liste.at(4).endsWith(QLatin1String("Belgien")));
    EXPECT_TRUE(liste.last().endsWith(QLatin1String("Weissrussland")));

    // Erased: the first network row; a known number its row; another number
    // is added. "Übertragen" writes the number only.
    const struct {
        std::initializer_list<int> zelle;
        const char *text;
        int index;
        const char *schreibt;
    } faelle[] = {
        {{0xFF, 0xFF}, "491710760000, D1-Telekom, Deutschland", 1, "EW0343:10"},
        {{0x0C, 0x49, 0x17, 0x70, 0x61, 0x00, 0x00, 0xFF}, "491770610000, E-Plus", 4, "EW0343:70"},
        {{0x04, 0x12, 0x34, 0xFF}, "1234", 38, "EW0340:04"}};
    for (const auto &f : faelle) {
        image2008(cells);
        put(cells, 0x340, f.zelle);
        auto d = open(QDate(2008, 3, 1));
        EXPECT_EQ(d->cboGSMCenter->count(), f.index == 38 ? 39 : 38);
        EXPECT_EQ(d->cboGSMCenter->currentIndex(), f.index);
        EXPECT_TRUE(d->cboGSMCenter->currentText().startsWith(QString::fromLatin1(f.text)));
        d->chkGSMEnabled->click();
        transfer(*d);
        // 0x340 holds the digit count and 0x343 the fifth and sixth digit: 10 and 70 tell the two
        // network numbers apart, and 04 is the length of "1234".
        EXPECT_TRUE(writes(cells).contains(QString::fromLatin1(f.schreibt))) << f.text;
    }
}

TEST_F(PgmParaSeitenTest, ReleaseBoxesFollowTheNumbers) {
    image2008(cells);
    nummern(cells);
    // Erases office 3, so that one release box starts with a number and the other without.
    put(cells, 0x330, {0xFF, 0xFF, 0xFF});
    auto d = open(QDate(2008, 3, 1));
    d->show();
    d->TabStrip1->setCurrentIndex(5);
    d->chkGSMEnabled->click();
    EXPECT_TRUE(d->chkGSM[0]->isEnabled());
    EXPECT_FALSE(d->chkGSM[1]->isEnabled());
    // Removing the number also takes the tick away, so an empty number cannot stay released.
    d->cboGSMZiel[1]->setEditText(QString());
    EXPECT_FALSE(d->chkGSM[0]->isEnabled());
    EXPECT_FALSE(d->chkGSM[0]->isChecked());
    d->cboGSMZiel[2]->setEditText(QStringLiteral("0815"));
    EXPECT_TRUE(d->chkGSM[1]->isEnabled());
    // The mobile numbers: any number disables them, the programmed ones
    // enable them.
    d->TabStrip1->setCurrentIndex(6);
    d->chkMobilEnabled->click();
    EXPECT_TRUE(d->optMobil[0]->isChecked());
    // Releasing the page enables the numbers although optMobil[0] is the stored choice; only
    // clicking that option disables them.
    EXPECT_TRUE(d->cboGSMMobil[0]->isEnabled());
    d->optMobil[1]->click();
    EXPECT_TRUE(d->cboGSMMobil[0]->isEnabled());
    d->optMobil[0]->click();
    EXPECT_FALSE(d->cboGSMMobil[0]->isEnabled());
}

// The two boxes show one setting, kept in 0x118. They follow each other on setChecked() too, which
// sends no clicked(), so the link must not rest on clicks alone.
TEST_F(PgmParaSeitenTest, InformOfficeBoxesMirrorEachOther) {
    auto d = laden2008();
    // The box is ticked after loading although image2008 has 0 in 0x118, which is why golden2008
    // ends with 01 there.
    EXPECT_TRUE(d->chkGSMInformOffice->isChecked());
    d->chkMobilInformOffice->setChecked(false);
    EXPECT_FALSE(d->chkGSMInformOffice->isChecked());
    d->chkGSMInformOffice->setChecked(true);
    EXPECT_TRUE(d->chkMobilInformOffice->isChecked());
    d->chkGSMInformOffice->setChecked(false);
    transfer(*d);
    EXPECT_TRUE(writes(cells).contains(QStringLiteral("EW0118:00")));
}

}  // namespace
