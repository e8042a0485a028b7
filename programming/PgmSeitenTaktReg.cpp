// The controls of the relay-cycling tab (with the Dualix steps) and of the
// registration tab.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "programming/Dlg_Pgmieren.h"
#include "programming/PgmBau.h"
#include "programming/records/Sensorzellen.h"

using namespace pgmbau;

namespace {

// The cycle modes: name, blanks and at the right edge the letter of the text
// SMS that switches the sensor into the same mode.
struct Modus {
    const char *text;
    const char *tip;
};
// The position is the mode number: Load_Takt uses the stored TaktMode 0 to 3 as index into the
// options made from this table, so the order must stay. The blanks are part of the text and decide
// where the letter stands, so a changed name needs a new count.
const Modus kModi[4] = {
    {"Kein Takt                                      A", "Relaiskontakt immer geschlossen"},
    {"Messtakt                                       B",
     "Relais taktet nur für die Messungen, sonst immer geschlossen"},
    {"Dauertakt                                     C", "Relais taktet ständig"},
    {"Schutzanlage abschalten             D", "Relais ist immer offen"},
};

// zeichen sets the width in both cases, but the length limit only for an editable box. setText is
// cut to the maximum length as well, so a read-only box gets Qt's default of 32767 and keeps its
// results whole.
QLineEdit *feld(const QString &name, bool nurLesen, int zeichen) {
    auto *e = named(new QLineEdit, name);
    e->setReadOnly(nurLesen);
    e->setMaxLength(nurLesen ? 32767 : zeichen);
    // Room for two digits more than asked, plus 12 pixels: with 5 characters and a digit 8 pixels
    // wide, 7 * 8 + 12 = 68 pixels.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (zeichen + 2) + 12);
    return e;
}

}  // namespace

// --- relay cycling ------------------------------------------------------------------

QGroupBox *Dlg_Pgmieren::bauTaktRahmen() {
    fraTakt = frame("Schutzanlage takten", QStringLiteral("fraTakt"));
    lblTakt = label("Takt :", QStringLiteral("lblTakt"));
    cboTakt = combo(QStringLiteral("cboTakt"), "Takt für Ein- Ausschaltmessung", false);
    chkTakt7s = check("+ 7s", QStringLiteral("chkTakt7s"),
                      "Ein- und Ausschaltzeit um 7 Sekunden nach hinten verschieben");
    // Stays hidden until Load_Takt shows it.
    chkTakt7s->hide();
    lblTakt2 = label("per SMS", QStringLiteral("lblTakt2"));
    for (int i = 0; i < 4; ++i)
        optTakt[i] = option(kModi[i].text, name("optTakt", i), kModi[i].tip);
    gruppe(this, optTakt);
    chkNachtabschaltung = check("nur Mo. bis Fr. von 07 - 20 Uhr",
                                QStringLiteral("chkNachtabschaltung"),
                                "Nachtabschaltung während der Nacht jeweils von Montag bis "
                                "Freitag und am Wochenende");
    // Starts locked; optTakt_Click opens it for the permanent cycle if the sensor's software is
    // new enough.
    chkNachtabschaltung->setEnabled(false);

    auto *g = new QGridLayout(fraTakt);
    g->addWidget(lblTakt, 0, 0);
    g->addWidget(cboTakt, 0, 1);
    g->addWidget(chkTakt7s, 0, 2);
    g->addWidget(bild(QStyle::SP_MessageBoxInformation, QStringLiteral("imgTakt")), 1, 3,
                 Qt::AlignRight);
    g->addWidget(lblTakt2, 1, 4);
    // Leaves row 5 free for the night box right under the permanent cycle: options 0, 1 and 2 go
    // to rows 2, 3 and 4, option 3 to row 6.
    for (int i = 0; i < 4; ++i)
        g->addWidget(optTakt[i], 2 + i + (i == 3 ? 1 : 0), 0, 1, 5);
    g->addWidget(chkNachtabschaltung, 5, 0, 1, 5, Qt::AlignRight);
    g->setColumnStretch(2, 1);
    return fraTakt;
}

QGroupBox *Dlg_Pgmieren::bauDualixRahmen() {
    fraLADX = frame("Dualix", QStringLiteral("fraLADX"));
    lblDX[0] = label("Schutzanlagensteuerung", name("lblDX", 0));
    lblDX[1] = label("Höher :", name("lblDX", 1));
    lblDX[2] = label("Niedriger :", name("lblDX", 2));
    const char *tips[2] = {"Anzahl der \"Plus\"-Schritte", "Anzahl der \"Minus\"-Schritte"};
    for (int i = 0; i < 2; ++i) {
        udLA[i] = named(new QSpinBox, name("udLA", i), u(tips[i]));
        // One digit per direction; QSpinBox pulls other values into 0 to 9.
        udLA[i]->setRange(0, 9);
    }
    // Number 3 is skipped in this frame because lblDX[3] sits on the measuring-range page.
    lblDX[4] = label("HUV-SPS:", name("lblDX", 4));
    cboDX = combo(QStringLiteral("cboDX"), "", false);
    // The blank stands first, so index 0, which zeigeDualix selects, means no letter.
    cboDX->addItems({QString(), "R", "L", "S", "T", "U", "V", "W", "X", "Y", "Z"});
    auto *g = new QGridLayout(fraLADX);
    g->addWidget(lblDX[0], 0, 0, 1, 2);
    g->addWidget(lblDX[1], 1, 0);
    g->addWidget(udLA[0], 1, 1);
    g->addWidget(lblDX[2], 2, 0);
    g->addWidget(udLA[1], 2, 1);
    g->addWidget(lblDX[4], 3, 0);
    g->addWidget(cboDX, 3, 1);
    g->setRowStretch(4, 1);
    return fraLADX;
}

void Dlg_Pgmieren::bauSeiteTakt(QWidget *page) {
    auto *h = new QHBoxLayout(page);
    // Widths go 3 to 1; while the Dualix frame is hidden, the relay frame has the whole width.
    h->addWidget(bauTaktRahmen(), 3);
    h->addWidget(bauDualixRahmen(), 1, Qt::AlignTop);
}

// --- registration ------------------------------------------------------------------

QGroupBox *Dlg_Pgmieren::bauRegKanaele() {
    fraReg[2] = frame("Kanäle", name("fraReg", 2));
    auto *v = new QVBoxLayout(fraReg[2]);
    // The captions come from the channel table, so box i is channel i there; chkRegK_Click relies
    // on this when it asks for kRegMikro.
    for (int i = 0; i < sensorzeit::kRegKanaele; ++i) {
        chkRegK[i] = check(sensorzeit::kRegKanal[i].caption, name("chkRegK", i));
        v->addWidget(chkRegK[i]);
    }
    return fraReg[2];
}

QGroupBox *Dlg_Pgmieren::bauRegRate() {
    fraReg[0] = frame("Abtastrate", name("fraReg", 0));
    auto *g = new QGridLayout(fraReg[0]);
    for (int i = 0; i < sensorzeit::kRegRates; ++i) {
        optRZ[i] = option(sensorzeit::kRegRate[i].caption, name("optRZ", i));
        g->addWidget(optRZ[i], i, 0, 1, 2);
    }
    gruppe(this, optRZ);
    // Row 6 is fixed, so the rates may fill rows 0 to 5 at most. lblReg[2] must exist by now;
    // bauSeiteRegistrierung creates the labels before it calls this method.
    g->addWidget(lblReg[2], 6, 0);
    // Two characters at most, so a difference typed here stays below 100.
    txtRegDiff = feld(QStringLiteral("txtRegDiff"), false, 2);
    g->addWidget(txtRegDiff, 6, 1);
    return fraReg[0];
}

QGroupBox *Dlg_Pgmieren::bauRegRahmen() {
    fraReg[1] = frame("Registrierungsumfang", name("fraReg", 1));
    // Five characters fit a day such as 26.03 or a time such as 02:30; for the start boxes this
    // sets only the width, as the limit is lifted below.
    txtRegStart[0] = feld(name("txtRegStart", 0), false, 5);
    txtRegStart[1] = feld(name("txtRegStart", 1), false, 5);
    // A start box keeps all that is typed, as Sentune's does: a blank around
    // the day or the time costs no digit (the start is read without it), and
    // a text that is no start is refused on "Senden" with its field named.
    for (QLineEdit *e : txtRegStart)
        e->setMaxLength(32767);
    // Read-only, because the end is written by Berechne_Registrierung and zeigeRegZeiten; the user
    // changes it through start and length.
    txtRegEnd[0] = feld(name("txtRegEnd", 0), true, 5);
    txtRegEnd[1] = feld(name("txtRegEnd", 1), true, 5);
    cboRegLength = combo(QStringLiteral("cboRegLength"), "Zeitumfang der Registrierung", false);
    txtRegLength = feld(QStringLiteral("txtRegLength"), true, 6);
    txtRegCurrent = feld(QStringLiteral("txtRegCurrent"), true, 6);
    for (QLineEdit *e : {txtRegLength, txtRegCurrent})
        e->setAutoFillBackground(true);
    auto *g = new QGridLayout(fraReg[1]);
    umfangAnordnen(g);
    g->setRowStretch(5, 1);
    g->setColumnStretch(3, 1);
    return fraReg[1];
}

void Dlg_Pgmieren::bauSeiteRegistrierung(QWidget *page) {
    const char *texte[6] = {"Startzeit :",      "Endzeit :",         "Diff [s] :",
                            "Umfang [KByte] :", "Verbrauch [mAh] :", "Länge :"};
    // The labels must come before the frames, which place them in their own grids; bauRegRate
    // takes number 2.
    for (int i = 0; i < 6; ++i)
        lblReg[i] = label(texte[i], name("lblReg", i));
    chkReg = check("Registrierung aktivieren", QStringLiteral("chkReg"));
    chkRegSendAgain = check("Letzte Registrierung erneut senden",
                            QStringLiteral("chkRegSendAgain"));
    auto *g = new QGridLayout(page);
    g->addWidget(bild(QStyle::SP_DriveHDIcon, QStringLiteral("imgReg")), 0, 0, 2, 1,
                 Qt::AlignTop);
    g->addWidget(chkReg, 0, 1, 1, 2);
    g->addWidget(chkRegSendAgain, 1, 1, 1, 2);
    g->addWidget(bauRegKanaele(), 2, 0, 1, 2);
    g->addWidget(bauRegRate(), 2, 2);
    g->addWidget(bauRegRahmen(), 2, 3);
    // The extent frame in column 3 takes the spare width, and the empty row 3 the spare height.
    g->setColumnStretch(3, 1);
    g->setRowStretch(3, 1);
}
