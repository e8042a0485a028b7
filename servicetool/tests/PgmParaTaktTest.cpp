// The relay cycle and the averaging on the parameter dialog over cells in
// memory: cycles as the main program writes them, with and without its
// shift, are shown as the main program shows them and written back
// unchanged; every averaging with every cycle is either written as what
// Sentune shows again or refused.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <set>
#include <utility>

#include "programming/records/Sensorzellen.h"
#include "programming/records/Takt.h"
#include "programming/records/Zeiten.h"
#include "programming/records/tests/Mittelung.h"
#include "programming/records/tests/SatzTeile.h"
#include "servicetool/Dlg_PgmPara.h"
#include "servicetool/tests/PgmParaFixture.h"
#include "testsupport/Artifacts.h"

namespace {

using namespace pgmparatest;
using mittelungtest::mittelung;
using mittelungtest::Mittelung;

const QDate k2008(2008, 3, 1);

QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b)
        out.append(static_cast<char>(v));
    return out;
}

// The cells that the main program's records write: each record's data from
// its address on.
void schreibeSaetze(MemorySensorCells &c, const QString &saetze) {
    for (const auto &[adresseTyp, daten] : satzteile::zerlege(saetze)) {
        int a = adresseTyp.left(4).toInt(nullptr, 16);
        for (int i = 0; i < daten.size(); i += 2)
            c.setEeprom(a++, static_cast<quint8>(daten.mid(i, 2).toInt(nullptr, 16)));
    }
}

void schreibeListe(MemorySensorCells &c, int adresse, const QByteArray &liste) {
    for (int i = 0; i < liste.size(); ++i)
        c.setEeprom(adresse + i, static_cast<quint8>(liste.at(i)));
}

QByteArray eeprom(const MemorySensorCells &c) {
    QByteArray b;
    for (int a = 0; a < MemorySensorCells::EepromSize; ++a)
        b.append(char(c.eeprom(a)));
    return b;
}

QByteArray liste(const MemorySensorCells &c, int adresse) {
    QByteArray b;
    for (int a = adresse; a < adresse + 32; ++a) {
        b.append(char(c.eeprom(a)));
        if (c.eeprom(a) == 0xFF)
            break;
    }
    return b;
}

// The first cell that differs, or -1.
int ersteAbweichung(const QByteArray &a, const QByteArray &b) {
    for (int i = 0; i < qMin(a.size(), b.size()); ++i)
        if (a.at(i) != b.at(i))
            return i;
    return a.size() == b.size() ? -1 : int(qMin(a.size(), b.size()));
}

void uebertrage(Dlg_PgmPara &d) {
    d.show();
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
}

// --- the sensor's cells worked out apart from the code ---------------------------

quint8 bcd(int v) {
    return quint8(((v / 10) << 4) | (v % 10));
}

// The seconds start, start + period, ... below 60.
QList<int> sekunden(int start, int periode) {
    QList<int> s;
    for (int t = start; t < 60; t += periode)
        s << t;
    return s;
}

QByteArray alsListe(const QList<int> &sekunden) {
    QByteArray b;
    for (int t : sekunden)
        b.append(char(bcd(t)));
    return b.append(char(0xFF));
}

// A sensor holding the cycle an / aus shifted by `verschiebung`: its
// switch-off seconds from the shift on, its switch-on seconds the off time
// later, one period apart.
struct Lage {
    int an, aus, verschiebung;
    QList<int> ab() const { return sekunden(verschiebung, an + aus); }
    QList<int> ein() const { return sekunden(verschiebung + aus, an + aus); }
    void schreibe(MemorySensorCells &c) const {
        schreibeListe(c, 0x200, alsListe(ab()));
        schreibeListe(c, 0x220, alsListe(ein()));
    }
    // What the cycle box shows for these lists: within the minute the relay
    // switches at these seconds only, so a single switch-off comes round
    // once a minute; lists without a switch-on show as they are.
    QString gezeigt() const {
        const QList<int> a = ab(), e = ein();
        if (e.isEmpty()) {
            QStringList t;
            for (int s : a)
                t << QString::number(s);
            return QStringLiteral("aus %1 s / ein nie").arg(t.join(QStringLiteral(", ")));
        }
        const int aus2 = e.first() - a.first();
        const int an2 = (a.size() > 1 ? a.at(1) - a.first() : 60) - aus2;
        return QString::asprintf("%2d / %d", an2, aus2);
    }
};

// The cells of an office number with its digits and end mark.
QByteArray officeZellen(const QString &ziffern) {
    QByteArray b(1, char(ziffern.size()));
    for (int i = 0; i < ziffern.size(); i += 2) {
        const int hoch = ziffern.at(i).digitValue();
        const int tief = i + 1 < ziffern.size() ? ziffern.at(i + 1).digitValue() : 0xF;
        b.append(char((hoch << 4) | tief));
    }
    return b.append(char(0xFF));
}

// The averaging entry for a held count: the first list row that sends that
// count and stands for its minutes again, else its length in seconds.
QString gezeigtesMittel(int zahl, const QString &zeile) {
    for (const QString &mittel : programmierung::mittelwertZeilen()) {
        const Mittelung m = mittelung(zeile, mittel);
        if (m.bedeutet == m.minuten && m.zahl == zahl)
            return mittel;
    }
    return QStringLiteral("%1 s").arg(zahl * mittelung(zeile, QStringLiteral("( ohne )")).periode);
}

const QString kNeueNummer = QStringLiteral("01711234567");

// The image of 2008 with a service centre (an erased one offers the first
// network) and the office informed, as every transfer tells the sensor.
void bild(MemorySensorCells &c) {
    image2008(c);
    put(c, 0x118, {1});
    put(c, 0x340, {0x0C, 0x49, 0x17, 0x70, 0x61, 0x00, 0x00, 0xFF});
}

// "Übertragen" with nothing changed or with office 1 given a new number:
// the cells afterwards are the cells before, the new number's cells aside.
void pruefeUnberuehrt(MemorySensorCells &c, Dlg_PgmPara &d, bool nummer,
                      const testsupport::ScopedFakeUi &ui) {
    QByteArray erwartet = eeprom(c);
    if (nummer) {
        d.chkGSMEnabled->click();
        d.cboGSMZiel[0]->setEditText(kNeueNummer);
        erwartet.replace(0x310, officeZellen(kNeueNummer).size(), officeZellen(kNeueNummer));
    }
    d.setResult(0);
    d.btnOK->click();
    ASSERT_EQ(d.result(), QDialog::Accepted) << ui.messageTexts().join('|').toStdString();
    const int a = ersteAbweichung(eeprom(c), erwartet);
    EXPECT_EQ(a, -1) << "cell " << std::hex << a;
}

// Every cycle row of the main program, with and without "+ 7s", with every
// averaging the main program sends for it, written into the cells by the
// main program's own records and count: Sentune shows the row, the shift
// and the averaging as the main program's dialog shows them, and
// "Übertragen" with nothing changed leaves every byte as it was.
TEST_F(PgmParaTest, CyclesOfTheMainProgramAreShownAndWrittenBackUnchanged) {
    int gezeigt = 0;
    for (const QString &zeile : programmierung::taktZeilen()) {
        for (const bool plus7 : {false, true}) {
            const programmierung::Takt t = programmierung::Kombiniere_Takt(zeile, plus7);
            for (const QString &mittel : programmierung::mittelwertZeilen()) {
                SCOPED_TRACE((zeile + (plus7 ? " + 7s, " : ", ") + mittel).toStdString());
                const Mittelung m = mittelung(zeile, mittel);
                if (m.bedeutet != m.minuten)
                    continue;  // the main program sends no such programming
                MemorySensorCells c;
                image2008(c);
                put(c, 0x118, {1});  // the transfer tells the sensor to inform the office
                schreibeSaetze(c, t.saetze);
                c.setEeprom(0x123, sensorzeit::mittelwertCount(m.minuten, {t.ein, t.aus}));
                const QByteArray vorher = eeprom(c);

                Dlg_PgmPara d(c, k2008);
                ASSERT_TRUE(d.laden());
                EXPECT_EQ(d.cboTakt->currentText(), zeile);
                EXPECT_EQ(d.chkTakt7s->isChecked(), plus7);
                EXPECT_EQ(d.chkTakt7s->text(), QStringLiteral("+ 7s"));
                EXPECT_TRUE(d.chkTakt7s->isEnabled());
                EXPECT_EQ(d.cboMessMW->currentText(), mittel);
                if (zeile == QLatin1String("12 / 3") && plus7 && m.minuten == 4) {
                    d.show();
                    d.TabStrip1->setCurrentIndex(3);
                    EXPECT_FALSE(
                        testsupport::saveWidgetPng(&d, QStringLiteral("pgmpara_taktmodus_plus7"))
                            .isEmpty());
                }
                c.log.clear();
                uebertrage(d);
                EXPECT_EQ(d.result(), QDialog::Accepted)
                    << ui.messageTexts().join('|').toStdString();
                EXPECT_TRUE(writes(c).contains(
                    QStringLiteral("EW0220:%1").arg(cellByteHex(quint8(liste(c, 0x220).at(0))))));
                const int a = ersteAbweichung(eeprom(c), vorher);
                EXPECT_EQ(a, -1) << "cell " << std::hex << a;
                ++gezeigt;
            }
        }
    }
    // 13 rows, twice, five lengths; "1 Minute" with the three 60 s rows is
    // never sent.
    EXPECT_EQ(gezeigt, 13 * 2 * 5 - 3 * 2);
}

// Shifts the lists may hold and what the box does with them: a shift other
// than 7 s shows as itself and goes back as it was, a cleared box writes the
// lists unshifted, a box ticked on an unshifted sensor writes what the main
// program writes for "+ 7s", and a shift that would put the end of the off
// time past the minute is refused.
TEST_F(PgmParaTest, TheShiftBoxKeepsAndChangesTheShift) {
    const QByteArray ab123 = bytes({0x00, 0x15, 0x30, 0x45, 0xFF});
    const QByteArray ein123 = bytes({0x03, 0x18, 0x33, 0x48, 0xFF});
    const QByteArray ab123p3 = bytes({0x03, 0x18, 0x33, 0x48, 0xFF});
    const QByteArray ein123p3 = bytes({0x06, 0x21, 0x36, 0x51, 0xFF});
    const struct {
        const char *name;
        QByteArray ab, ein;  // stored
        const char *takt, *box;
        bool tick;
        void (*aendere)(Dlg_PgmPara &);
        QByteArray abDanach, einDanach;  // empty: refused, nothing written
    } faelle[] = {
        {"shift 3 s kept", ab123p3, ein123p3, "12 / 3", "+ 3s", true, [](Dlg_PgmPara &) {}, ab123p3,
         ein123p3},
        {"shift 3 s cleared", ab123p3, ein123p3, "12 / 3", "+ 3s", true,
         [](Dlg_PgmPara &d) { d.chkTakt7s->setChecked(false); }, ab123, ein123},
        {"+ 7s ticked", ab123, ein123, "12 / 3", "+ 7s", false,
         [](Dlg_PgmPara &d) { d.chkTakt7s->setChecked(true); },
         bytes({0x07, 0x22, 0x37, 0x52, 0xFF}), bytes({0x10, 0x25, 0x40, 0x55, 0xFF})},
        {"57 / 3 + 7s kept", bytes({0x07, 0xFF}), bytes({0x10, 0xFF}), "57 / 3", "+ 7s", true,
         [](Dlg_PgmPara &) {}, bytes({0x07, 0xFF}), bytes({0x10, 0xFF})},
        {"+ 7s on a cycle of another row", ab123, ein123, "12 / 3", "+ 7s", false,
         [](Dlg_PgmPara &d) {
             d.chkTakt7s->setChecked(true);
             d.cboTakt->setCurrentIndex(d.cboTakt->findText(QStringLiteral("24 / 6")));
         },
         bytes({0x07, 0x37, 0xFF}), bytes({0x13, 0x43, 0xFF})},
        {"off time to the second 59", ab123, ein123, "12 / 3", "+ 7s", false,
         [](Dlg_PgmPara &d) {
             d.chkTakt7s->setChecked(true);
             d.cboTakt->setEditText(QStringLiteral(" 1 / 52"));
         },
         bytes({0x07, 0xFF}), bytes({0x59, 0xFF})},
        {"off time past the minute",
         ab123,
         ein123,
         "12 / 3",
         "+ 7s",
         false,
         [](Dlg_PgmPara &d) {
             d.chkTakt7s->setChecked(true);
             d.cboTakt->setEditText(QStringLiteral(" 1 / 53"));
         },
         {},
         {}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        MemorySensorCells c;
        image2008(c);
        schreibeListe(c, 0x200, f.ab);
        schreibeListe(c, 0x220, f.ein);
        Dlg_PgmPara d(c, k2008);
        ASSERT_TRUE(d.laden());
        EXPECT_EQ(d.cboTakt->currentText(), QLatin1String(f.takt));
        EXPECT_EQ(d.chkTakt7s->text(), QLatin1String(f.box));
        EXPECT_EQ(d.chkTakt7s->isChecked(), f.tick);
        f.aendere(d);
        const int meldungen = int(ui.messages().size());
        c.log.clear();
        uebertrage(d);
        if (f.abDanach.isEmpty()) {
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_TRUE(writes(c).isEmpty());
            ASSERT_EQ(int(ui.messages().size()), meldungen + 1);
            EXPECT_EQ(ui.messageTexts().last(),
                      QStringLiteral("Der Takt \"1 / 53\" lässt sich nicht um 7 s verschieben: das "
                                     "Ende der Ausschaltzeit fiele hinter das Ende der Minute."));
            continue;
        }
        EXPECT_EQ(d.result(), QDialog::Accepted) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(liste(c, 0x200), f.abDanach);
        EXPECT_EQ(liste(c, 0x220), f.einDanach);
    }
}

// "Schutzanlage abschalten" locks the cycle and its shift together.
TEST_F(PgmParaTest, TheShiftBoxFollowsTheCycleList) {
    image2008(cells);
    auto d = open(k2008);
    ASSERT_TRUE(loaded);
    for (int i : {3, 0, 1, 2, 3}) {
        d->optTakt[i]->click();
        EXPECT_EQ(d->chkTakt7s->isEnabled(), i != 3) << i;
        EXPECT_EQ(d->cboTakt->isEnabled(), i != 3) << i;
    }
}

// Every averaging with every cycle of the main program's list and cycles
// typed in Sentune: "Übertragen" writes the count that stands for the
// averaging chosen, and reading the sensor again shows that averaging; or
// it refuses with a message naming both and what the cycle can carry, and
// writes nothing. Never is one length shown and another sent.
TEST_F(PgmParaTest, TheAveragingWrittenIsTheAveragingShownAgain) {
    QStringList zeilen = programmierung::taktZeilen();
    zeilen << QStringLiteral(" 2 / 2") << QStringLiteral("30 / 10") << QStringLiteral("45 / 15")
           << QStringLiteral("35 / 15");
    // Worked out by hand: a 60 s, 50 s or 40 s period holds no even count in
    // one minute; two 40 s periods are 80 s, read as one minute; with 50 s, 4
    // and 8 minutes lose a period to evenness (200 s and 400 s, read as 3
    // and 7), while 2 minutes give 100 s, read as 2.
    const std::set<std::pair<QString, QString>> abzulehnen = {
        {"40 / 20", "1 Minute"}, {"54 / 6", "1 Minute"},   {"57 / 3", "1 Minute"},
        {"30 / 10", "1 Minute"}, {"30 / 10", "2 Minuten"}, {"45 / 15", "1 Minute"},
        {"35 / 15", "1 Minute"}, {"35 / 15", "4 Minuten"}, {"35 / 15", "8 Minuten"}};
    std::set<std::pair<QString, QString>> abgelehnt;
    for (const QString &zeile : std::as_const(zeilen)) {
        for (const QString &mittel : programmierung::mittelwertZeilen()) {
            SCOPED_TRACE((zeile + ", " + mittel).toStdString());
            const Mittelung m = mittelung(zeile, mittel);
            MemorySensorCells c;
            image2008(c);
            Dlg_PgmPara d(c, k2008);
            ASSERT_TRUE(d.laden());
            d.cboTakt->setEditText(zeile);
            d.cboMessMW->setCurrentIndex(d.cboMessMW->findText(mittel));
            ASSERT_EQ(d.cboMessMW->currentText(), mittel);
            const int meldungen = int(ui.messages().size());
            c.log.clear();
            uebertrage(d);
            if (m.bedeutet != m.minuten) {
                abgelehnt.insert({zeile.trimmed(), mittel});
                EXPECT_NE(d.result(), QDialog::Accepted);
                EXPECT_TRUE(writes(c).isEmpty());
                ASSERT_EQ(int(ui.messages().size()), meldungen + 1);
                const QString text = ui.messageTexts().last();
                EXPECT_TRUE(text.startsWith(
                    QStringLiteral("Die Programmierung wurde nicht gesendet:\nDer Mittelwert "
                                   "\"%1\" passt nicht zum Takt \"%2\": ")
                        .arg(mittel, zeile.trimmed())))
                    << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("zu je %1 s").arg(m.periode)))
                    << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("Mit diesem Takt möglich: \"( ohne )\"")))
                    << text.toStdString();
                continue;
            }
            EXPECT_EQ(d.result(), QDialog::Accepted) << ui.messageTexts().join('|').toStdString();
            EXPECT_EQ(c.eeprom(0x123), m.zahl);
            Dlg_PgmPara wieder(c, k2008);
            ASSERT_TRUE(wieder.laden());
            EXPECT_EQ(wieder.cboTakt->currentText(), zeile);
            EXPECT_EQ(wieder.cboMessMW->currentText(), mittel);
        }
    }
    EXPECT_EQ(abgelehnt, abzulehnen);
}

// The message names what the cycle can carry.
TEST_F(PgmParaTest, TheRefusalNamesTheLengthsTheCycleCarries) {
    image2008(cells);
    auto d = open(k2008);
    ASSERT_TRUE(loaded);
    d->cboTakt->setEditText(QStringLiteral("30 / 10"));
    d->cboMessMW->setCurrentIndex(d->cboMessMW->findText(QStringLiteral("2 Minuten")));
    transfer(*d);
    EXPECT_TRUE(writes(cells).isEmpty());
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Die Programmierung wurde nicht gesendet:\nDer Mittelwert \"2 Minuten\" passt "
                  "nicht zum Takt \"30 / 10\": Der Sensor mittelt über eine gerade Zahl von "
                  "Perioden zu je 40 s, für \"2 Minuten\" wären das 2 Perioden, also 80 s.\nMit "
                  "diesem Takt möglich: \"( ohne )\", \"4 Minuten\", \"8 Minuten\".")});
}

// Every averaging count a sensor may hold with every cycle row and cycles
// typed in Sentune: the averaging box shows the list row that stands for the
// count, or the count's length in seconds as an entry of its own; and
// "Übertragen" with nothing changed, or with only a new number for office 1,
// leaves every other cell as it was.
TEST_F(PgmParaTest, HeldAveragingCountsAreShownAndKept) {
    QStringList zeilen = programmierung::taktZeilen();
    zeilen << QStringLiteral(" 1 / 1") << QStringLiteral(" 2 / 2") << QStringLiteral(" 3 / 4")
           << QStringLiteral("20 / 20") << QStringLiteral("30 / 10") << QStringLiteral("35 / 15")
           << QStringLiteral("45 / 15") << QStringLiteral("50 / 10");
    QList<int> zahlen;
    for (int z = 0; z <= 40; ++z)
        zahlen << z;
    zahlen << 64 << 100 << 128 << 200 << 255;
    // One dialog loaded again for every sensor: building one costs more than
    // the rest of a case.
    MemorySensorCells c;
    Dlg_PgmPara d(c, k2008);
    int eigene = 0;
    for (const QString &zeile : std::as_const(zeilen)) {
        const QStringList teile = zeile.split(QLatin1Char('/'));
        const Lage lage{teile.at(0).trimmed().toInt(), teile.at(1).trimmed().toInt(), 0};
        for (const int zahl : std::as_const(zahlen)) {
            for (const bool nummer : {false, true}) {
                SCOPED_TRACE((zeile + QStringLiteral(", count %1").arg(zahl) +
                              (nummer ? ", new number" : ""))
                                 .toStdString());
                c = MemorySensorCells();
                bild(c);
                lage.schreibe(c);
                c.setEeprom(0x123, quint8(zahl));
                ASSERT_TRUE(d.laden());
                EXPECT_EQ(d.cboTakt->currentText(), zeile);
                const QString mittel = gezeigtesMittel(zahl, zeile);
                EXPECT_EQ(d.cboMessMW->currentText(), mittel);
                eigene += !nummer && mittel.endsWith(QLatin1String(" s"));
                if (zeile == QLatin1String("35 / 15") && zahl == 4 && !nummer) {
                    d.show();
                    d.TabStrip1->setCurrentIndex(1);
                    EXPECT_FALSE(
                        testsupport::saveWidgetPng(&d, QStringLiteral("pgmpara_mittelwert_200s"))
                            .isEmpty());
                }
                pruefeUnberuehrt(c, d, nummer, ui);
            }
        }
    }
    // Worked out by hand for two of them: "30 / 10" holding 2 (80 s) and
    // "35 / 15" holding 4 (200 s) are entries of their own.
    EXPECT_GT(eigene, 0);
}

// Every cycle row shifted by every second of the minute: the cycle box shows
// what the lists hold within the minute, the shift box that shift; lists
// without a switch-on show as they are. "Übertragen" with nothing changed
// or with a new number for office 1 leaves the lists as they were.
TEST_F(PgmParaTest, EveryShiftIsShownAndKept) {
    MemorySensorCells c;
    Dlg_PgmPara d(c, k2008);
    for (const QString &zeile : programmierung::taktZeilen()) {
        const QStringList teile = zeile.split(QLatin1Char('/'));
        for (int s = 0; s < 60; ++s) {
            const Lage lage{teile.at(0).trimmed().toInt(), teile.at(1).trimmed().toInt(), s};
            for (const bool nummer : {false, true}) {
                SCOPED_TRACE(
                    (zeile + QStringLiteral(" + %1 s").arg(s) + (nummer ? ", new number" : ""))
                        .toStdString());
                c = MemorySensorCells();
                bild(c);
                lage.schreibe(c);
                ASSERT_TRUE(d.laden());
                EXPECT_EQ(d.cboTakt->currentText(), lage.gezeigt());
                const bool alsListen = lage.ein().isEmpty();
                EXPECT_EQ(d.chkTakt7s->isChecked(), s != 0 && !alsListen);
                EXPECT_EQ(d.chkTakt7s->isEnabled(), !alsListen);
                if (!alsListen)
                    EXPECT_EQ(d.chkTakt7s->text(), QStringLiteral("+ %1s").arg(s ? s : 7));
                if (zeile == QLatin1String("12 / 3") && (s == 45 || s == 58) && !nummer) {
                    d.show();
                    d.TabStrip1->setCurrentIndex(3);
                    EXPECT_FALSE(testsupport::saveWidgetPng(
                                     &d, QStringLiteral("pgmpara_takt_12_3_plus%1").arg(s))
                                     .isEmpty());
                }
                pruefeUnberuehrt(c, d, nummer, ui);
            }
        }
    }
}

// Lists no cycle stands for (one list cut short, uneven steps, a switch-off
// without a switch-on) show as they are, without the shift box, and go back
// unchanged; so does the averaging held with them, told in periods.
TEST_F(PgmParaTest, ListsNoCycleStandsForAreShownAndKept) {
    const struct {
        QList<int> ab, ein;
        const char *gezeigt;
    } faelle[] = {
        {{0, 15, 30}, {3, 18, 33, 48}, "aus 0, 15, 30 s / ein 3, 18, 33, 48 s"},
        {{0, 15, 30, 45}, {3, 18}, "aus 0, 15, 30, 45 s / ein 3, 18 s"},
        {{0, 20}, {5}, "aus 0, 20 s / ein 5 s"},
        {{10}, {}, "aus 10 s / ein nie"},
    };
    for (const auto &f : faelle) {
        for (const bool nummer : {false, true}) {
            SCOPED_TRACE(std::string(f.gezeigt) + (nummer ? ", new number" : ""));
            MemorySensorCells c;
            bild(c);
            schreibeListe(c, 0x200, alsListe(f.ab));
            schreibeListe(c, 0x220, alsListe(f.ein));
            Dlg_PgmPara d(c, k2008);
            ASSERT_TRUE(d.laden());
            EXPECT_EQ(d.cboTakt->currentText(), QString::fromUtf8(f.gezeigt));
            EXPECT_FALSE(d.chkTakt7s->isEnabled());
            EXPECT_FALSE(d.chkTakt7s->isChecked());
            EXPECT_EQ(d.cboMessMW->currentText(), QStringLiteral("16 Perioden"));
            pruefeUnberuehrt(c, d, nummer, ui);
        }
    }
}

// What the user changes of a held averaging, cycle or shift is written as
// chosen, or refused with the reason and nothing written.
TEST_F(PgmParaTest, ChangesToHeldValuesAreWrittenOrRefused) {
    const struct {
        const char *name;
        Lage lage;
        int zahl;
        void (*aendere)(Dlg_PgmPara &);
        int zahlDanach;  // -1: refused
        Lage danach;
        const char *meldung;
    } faelle[] = {
        {"80 s kept with a cycle of the same period",
         {30, 10, 0},
         2,
         [](Dlg_PgmPara &d) { d.cboTakt->setEditText(QStringLiteral("20 / 20")); },
         2,
         {20, 20, 0},
         ""},
        {"80 s is no whole number of 15 s periods",
         {30, 10, 0},
         2,
         [](Dlg_PgmPara &d) { d.cboTakt->setEditText(QStringLiteral("12 / 3")); },
         -1,
         {},
         "Die Programmierung wurde nicht gesendet:\nDer Mittelwert \"80 s\" passt nicht zum "
         "Takt \"12 / 3\": Der Sensor mittelt über ganze Perioden zu je 15 s, höchstens 255; 80 "
         "s sind keine solche Zahl von Perioden.\nMit diesem Takt möglich: \"( ohne )\", \"1 "
         "Minute\", \"2 Minuten\", \"4 Minuten\", \"8 Minuten\"."},
        {"200 s changed to 2 minutes",
         {35, 15, 0},
         4,
         [](Dlg_PgmPara &d) { d.cboMessMW->setCurrentText(QStringLiteral("2 Minuten")); },
         2,
         {35, 15, 0},
         ""},
        {"200 s changed to 4 minutes the cycle cannot carry",
         {35, 15, 0},
         4,
         [](Dlg_PgmPara &d) { d.cboMessMW->setCurrentText(QStringLiteral("4 Minuten")); },
         -1,
         {},
         "Die Programmierung wurde nicht gesendet:\nDer Mittelwert \"4 Minuten\" passt nicht "
         "zum Takt \"35 / 15\": Der Sensor mittelt über eine gerade Zahl von Perioden zu je 50 "
         "s, für \"4 Minuten\" wären das 4 Perioden, also 200 s.\nMit diesem Takt möglich: \"( "
         "ohne )\", \"2 Minuten\"."},
        {"3825 s (255 periods of 15 s) with a 10 s period",
         {12, 3, 0},
         255,
         [](Dlg_PgmPara &d) { d.cboTakt->setEditText(QStringLiteral(" 3 / 2")); },
         -1,
         {},
         "Die Programmierung wurde nicht gesendet:\nDer Mittelwert \"3825 s\" passt nicht zum "
         "Takt \"3 / 2\": Der Sensor mittelt über ganze Perioden zu je 10 s, höchstens 255; "
         "3825 s sind keine solche Zahl von Perioden.\nMit diesem Takt möglich: \"( ohne )\", "
         "\"1 Minute\", \"2 Minuten\", \"4 Minuten\", \"8 Minuten\"."},
        {"shift 50 cleared",
         {57, 3, 50},
         16,
         [](Dlg_PgmPara &d) { d.chkTakt7s->click(); },
         16,
         {57, 3, 0},
         ""},
        {"shift 45 kept with another cycle",
         {12, 3, 45},
         0,
         [](Dlg_PgmPara &d) { d.cboTakt->setEditText(QStringLiteral("10 / 5")); },
         0,
         {10, 5, 45},
         ""},
        {"lists without a switch-on replaced by a row",
         {12, 3, 58},
         0,
         [](Dlg_PgmPara &d) {
             d.cboTakt->setCurrentIndex(d.cboTakt->findText(QStringLiteral("24 / 6")));
             d.chkTakt7s->click();
         },
         0,
         {24, 6, 7},
         ""},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        MemorySensorCells c;
        image2008(c);
        put(c, 0x118, {1});
        f.lage.schreibe(c);
        c.setEeprom(0x123, quint8(f.zahl));
        Dlg_PgmPara d(c, k2008);
        ASSERT_TRUE(d.laden());
        const QByteArray vorher = eeprom(c);
        f.aendere(d);
        const int meldungen = int(ui.messages().size());
        c.log.clear();
        uebertrage(d);
        if (f.zahlDanach < 0) {
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_TRUE(writes(c).isEmpty());
            ASSERT_EQ(int(ui.messages().size()), meldungen + 1);
            EXPECT_EQ(ui.messageTexts().last(), QString::fromUtf8(f.meldung));
            EXPECT_EQ(eeprom(c), vorher);
            continue;
        }
        EXPECT_EQ(d.result(), QDialog::Accepted) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(c.eeprom(0x123), f.zahlDanach);
        EXPECT_EQ(liste(c, 0x200), alsListe(f.danach.ab()));
        EXPECT_EQ(liste(c, 0x220), alsListe(f.danach.ein()));
    }
}

}  // namespace
