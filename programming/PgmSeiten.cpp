// The controls of the tab pages: measuring ranges, measuring times, radio
// times.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "programming/Dlg_Pgmieren.h"
#include "programming/PgmBau.h"

using namespace pgmbau;

namespace {

// A channel's range frame with its three options.
QGroupBox *bereichRahmen(const char *titel, const QString &name, const char *tip,
                         QRadioButton *(&opts)[3], const char *basis, bool mitTips,
                         QLabel *bildchen) {
    // Texts and tips run in parallel: entry i of each belongs to button opts[i], so their order
    // must be changed together.
    static const char *texte[3] = {"1000 mV", "10 V", "200 V"};
    static const char *tips[3] = {"Messbereich 1000 mV mit 0.1 mV Auflösung",
                                  "Messbereich 10 Volt mit 1 mV Auflösung",
                                  "Messbereich 200 Volt mit 10 mV Auflösung"};
    QGroupBox *f = frame(titel, name, tip);
    auto *h = new QHBoxLayout(f);
    auto *v = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        // opts refers to the dialog's own array, so the buttons created here land in its members.
        // pgmbau::name is written out because the parameter name hides the function.
        opts[i] = option(texte[i], pgmbau::name(basis, i), mitTips ? tips[i] : "");
        v->addWidget(opts[i]);
    }
    h->addLayout(v, 1);
    h->addWidget(bildchen, 0, Qt::AlignTop);
    return f;
}

}  // namespace

void Dlg_Pgmieren::bauSeiteMessbereich(QWidget *page) {
    // Only frames 4 and 5 are created below; the other entries are set to null so that they hold
    // no stray pointer.
    for (QGroupBox *&f : fraBereich)
        f = nullptr;
    // The frame index runs against the channel: channel 1 has frame 5, channel 2 has frame 4,
    // while their pictures count 0 and 1.
    fraBereich[5] = bereichRahmen("Kanal 1   DC + AC", name("fraBereich", 5),
                                  "Messbereich für den 1.Kanal", optBereich1, "optBereich1", true,
                                  bild(QStyle::SP_DriveHDIcon, name("imgBereich", 0)));
    fraBereich[4] = bereichRahmen("Kanal 2   DC + AC", name("fraBereich", 4),
                                  "Messbereich für den 2.Kanal", optBereich2, "optBereich2", false,
                                  bild(QStyle::SP_DriveHDIcon, name("imgBereich", 1)));
    gruppe(this, optBereich1);
    gruppe(this, optBereich2);
    chkDX = check("Dualix installiert", QStringLiteral("chkDX"),
                  "Markieren, wenn Dualix zur Kanalverdoppelung eingebaut ist");
    fraDX = frame("Kanalvorwahl", QStringLiteral("fraDX"));
    optDX[0] = option("Kanäle A", name("optDX", 0),
                      "Stellt bei Diagnose und Registrierung den Dualix fest auf Kanal A");
    optDX[1] = option("Kanäle B", name("optDX", 1),
                      "Stellt bei Diagnose und Registrierung den Dualix fest auf Kanal B");
    gruppe(this, optDX);
    // Clears the whole label array, of which only label 3 is made here. bauDualixRahmen fills 0,
    // 1, 2 and 4, so this page must be built before the relay page; in the other order those
    // pointers would be lost and zeigeDualix would reach for a null lblDX[4].
    for (int i = 0; i < 5; ++i)
        lblDX[i] = nullptr;
    lblDX[3] = label("Nur gültig für Diagnose und Registrierung", name("lblDX", 3));
    auto *dx = new QVBoxLayout(fraDX);
    dx->addWidget(optDX[0]);
    dx->addWidget(optDX[1]);
    dx->addWidget(lblDX[3]);

    auto *g = new QGridLayout(page);
    g->addWidget(fraBereich[5], 0, 0);
    g->addWidget(fraBereich[4], 0, 1);
    g->addWidget(chkDX, 1, 0);
    g->addWidget(fraDX, 2, 0);
    // Empty row 3 takes the spare height and keeps the controls at the top.
    g->setRowStretch(3, 1);
}

void Dlg_Pgmieren::bauSeiteMesszeiten(QWidget *page) {
    fraMesszeit = frame("Überwachungsmodus", name("fraMesszeit", 0));
    const char *texte[4] = {"Messmodus :", "Mittelwert :", "Messzeiten:",
                            "Diagnosebetrieb ist aktiv !"};
    // The label numbers do not follow the rows: label 1 goes to row 0 and label 0 to row 1, while
    // 2 and 3 sit in the rows of their number.
    for (int i = 0; i < 4; ++i)
        lblMesszeit[i] = label(texte[i], name("lblMesszeit", i));
    cboMessMW = combo(QStringLiteral("cboMessMW"), "Dauer der Mittelwertbildung", false);
    cboMessMode = combo(QStringLiteral("cboMessMode"), "Anzahl der Messzeiten / Tag", false);
    const char *tips[4] = {"1.Messzeit", "2. Messzeit", "3.Messzeit", "4.Messzeit"};
    auto *zeiten = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        cboMesszeit[i] = combo(name("cboMesszeit", i), tips[i], true);
        zeiten->addWidget(cboMesszeit[i]);
    }
    imgMesszeit[0] = bild(QStyle::SP_FileDialogDetailedView, name("imgMesszeit", 0));
    imgMesszeit[1] = bild(QStyle::SP_MessageBoxWarning, name("imgMesszeit", 1));
    // Picture and notice start hidden together; a layout gives hidden widgets no room, so row 3
    // collapses until they are shown.
    imgMesszeit[1]->hide();
    lblMesszeit[3]->hide();

    auto *g = new QGridLayout(fraMesszeit);
    g->addWidget(imgMesszeit[0], 0, 0, 2, 1, Qt::AlignTop);
    g->addWidget(lblMesszeit[1], 0, 1);
    g->addWidget(cboMessMW, 0, 2);
    g->addWidget(lblMesszeit[0], 1, 1);
    g->addWidget(cboMessMode, 1, 2);
    g->addWidget(lblMesszeit[2], 2, 1);
    // The four time lists share a block over columns 2 to 4, so that their joint width does not
    // fall on column 2 alone.
    g->addLayout(zeiten, 2, 2, 1, 3);
    g->addWidget(imgMesszeit[1], 3, 0);
    g->addWidget(lblMesszeit[3], 3, 1, 1, 3);
    g->setColumnStretch(4, 1);
    auto *v = new QVBoxLayout(page);
    v->addWidget(fraMesszeit);
    v->addStretch(1);
}

QGroupBox *Dlg_Pgmieren::bauFunkzeitenRahmen() {
    // The frame is kept in fraFunk[0] and also returned, because bauSeiteFunkzeiten places it.
    QGroupBox *f = fraFunk[0] = frame("Funkzeiten", name("fraFunk", 0));
    chkFunk = check("Funkbetrieb nur Montags - Freitags", QStringLiteral("chkFunk"),
                    "Kein Funkbetrieb am Samstag und Sonntag, Messwerte vom Wochenende werden "
                    "erst am Montag gesendet");
    chkFunk->setChecked(true);
    chkSMSSpare = check("SMS senden nur Mo / Mi / Fr", QStringLiteral("chkSMSSpare"));
    const char *texte[3] = {"Zusätzlicher Empfang :", "Sende- und Empfangszeit :",
                            "Zusätzliche Empfangszeiten :"};
    for (int i = 0; i < 3; ++i)
        lblFunk[i] = label(texte[i], name("lblFunk", i));
    const char *tips[4] = {"Funkzeit für Senden und(!) Empfang", "1. Empfangszeit",
                           "2.Empfangszeit", "3.Empfangszeit"};
    // List 0 is the time for sending and receiving, 1 to 3 are the extra receiving times.
    for (int i = 0; i < 4; ++i)
        cboFunk[i] = combo(name("cboFunk", i), tips[i], true);
    cboFunkMode = combo(QStringLiteral("cboFunkMode"), "Zahl der Empfangsversuche / Tag", false);
    lblGSMFixTimes = label("Bei Netzbetrieb automatischer Empfang um:  5:55, 7:55, 9:55, 11:55, "
                           "13:55, 15:55, 17:55",
                           QStringLiteral("lblGSMFixTimes"));
    // Changes a copy of the label's font, which takes effect with setFont: 10 points become 8.5.
    QFont klein = lblGSMFixTimes->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    lblGSMFixTimes->setFont(klein);
    lblGSMFixTimes->hide();

    auto *g = new QGridLayout(f);
    g->addWidget(chkFunk, 0, 0, 1, 5);
    g->addWidget(chkSMSSpare, 1, 0, 1, 5);
    // The two boxes fill rows 0 and 1, so the times begin at row 2; rows 2 to 4 lie free before
    // the fixed times in row 5.
    funkzeitenAnordnen(g, 2);
    g->addWidget(lblGSMFixTimes, 5, 0, 1, 5);
    g->setColumnStretch(4, 1);
    return f;
}

QGroupBox *Dlg_Pgmieren::bauDiagnoseRahmen() {
    QGroupBox *f = fraFunk[1] = frame("Diagnosemodus", name("fraFunk", 1));
    // Index i ties text, tip and button together. Option 1 is the one that measures and sends at
    // different intervals: 5 and 60 minutes gather 12 measurements into one transmission.
    const char *texte[5] = {"alle     5 Min messen/senden", "alle 5/60 Min messen/senden",
                            "alle   10 Min messen/senden", "alle   60 Min messen/senden",
                            "alle 120 Min messen/senden"};
    const char *tips[5] = {
        "Sensor misst und sendet alle 5 Minuten",
        "Sensor misst alle 5 Minuten, und sendet die Daten alle 60 Minuten gesammelt",
        "Sensor misst und sendet alle 10 Minuten", "Sensor misst und sendet alle 60 Minuten",
        "Sensor misst und sendet alle 120 Minuten"};
    auto *v = new QVBoxLayout(f);
    for (int i = 0; i < 5; ++i) {
        optDiag[i] = option(texte[i], name("optDiag", i), tips[i]);
        v->addWidget(optDiag[i]);
    }
    // Stands after the loop, because the whole array is handed over and must be filled.
    gruppe(this, optDiag);
    return f;
}

void Dlg_Pgmieren::bauSeiteFunkzeiten(QWidget *page) {
    optFunk[0] = option("Normalbetrieb", name("optFunk", 0), "Standard Fernüberwachung");
    optFunk[1] = option("Diagnosebetrieb", name("optFunk", 1),
                        "Sensor mißt und empfängt häufig, um alle Funktionen zu testen");
    gruppe(this, optFunk);
    auto *g = new QGridLayout(page);
    // Each operating mode heads a column, with the frame of its settings below it: normal on the
    // left, diagnosis on the right.
    g->addWidget(optFunk[0], 0, 0);
    g->addWidget(bauFunkzeitenRahmen(), 1, 0);
    g->addWidget(optFunk[1], 0, 1);
    g->addWidget(bauDiagnoseRahmen(), 1, 1);
    // No member keeps this picture; once in the layout it belongs to the page.
    g->addWidget(bild(QStyle::SP_ComputerIcon, QStringLiteral("Image1")), 2, 1,
                 Qt::AlignRight | Qt::AlignBottom);
    // Spare width is shared 3 to 2: of 500 pixels the radio times get about 300.
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    g->setRowStretch(2, 1);
}
