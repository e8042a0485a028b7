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

}  // namespace
