// The controls of the target-number and mobile-number tabs.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "programming/Dlg_Pgmieren.h"
#include "programming/PgmBau.h"

using namespace pgmbau;

// Only creates and places the controls; verbindeNummern wires them and Load_GSM fills the lists,
// which hold no numbers until then.
void Dlg_Pgmieren::bauSeiteGSM(QWidget *page) {
    chkGSMEnabled = check("Programmierung freigeben", QStringLiteral("chkGSMEnabled"),
                          "Gibt die Programmierung der Sende-Nummern frei");
    chkGSMInformOffice = check("Hole Daten vom Sensor", QStringLiteral("chkGSMInformOffice"),
                               "Holt die Einstellungen der Zielnummern direkt vom Sensor");
    // This box and its twin on the mobile tab both start ticked, so the mirroring set up in
    // verbindeNummern begins with equal states.
    chkGSMInformOffice->setChecked(true);
    fraGSM = frame("Sende- / Empfangsnummern", QStringLiteral("fraGSM_0"));
    const char *texte[4] = {"Nr. 1 :", "Nr. 2 :", "Nr. 3 :", "SMSC :"};
    for (int i = 0; i < 4; ++i)
        lblGSM[i] = label(texte[i], name("lblGSM", i));
    cboGSMCenter = combo(QStringLiteral("cboGSMCenter"),
                         "GSM-Nummer des Service-Center, notwendig für das Senden von "
                         "SMS-Nachrichten",
                         true);
    const char *tips[3] = {"1. GSM-Nummer für Datenempfang und -senden",
                           "2. GSM-Nummer für Datenempfang und -senden",
                           "3. GSM-Nummer für Datenempfang und -senden"};
    for (int i = 0; i < 3; ++i)
        cboGSMZiel[i] = combo(name("cboGSMZiel", i), tips[i], false);
    // Box i belongs to number i + 2: box 0 stands beside "Nr. 2" in row 1, box 1 beside "Nr. 3" in
    // row 2. The first number has none.
    for (int i = 0; i < 2; ++i)
        chkGSM[i] = check("Sendefreigabe", name("chkGSM", i),
                          "Erlaubt das Freischalten des Sendebetriebes zu dieser Nummer, sonst "
                          "nur Empfang möglich");
    chkGSMAll = check("Sensor reagiert nur auf programmierte Nummern", QStringLiteral("chkGSMAll"),
                      "Wenn aktiviert, nimmt der Sensor nur Befehl von den programmierten "
                      "Nummern an");
    auto *g = new QGridLayout(fraGSM);
    for (int i = 0; i < 3; ++i) {
        g->addWidget(lblGSM[i], i, 0);
        g->addWidget(cboGSMZiel[i], i, 1);
    }
    g->addWidget(chkGSM[0], 1, 2);
    g->addWidget(chkGSM[1], 2, 2);
    g->addWidget(lblGSM[3], 3, 0);
    g->addWidget(cboGSMCenter, 3, 1);
    // Spans the three columns, so that its long text does not set the width of a single one.
    g->addWidget(chkGSMAll, 4, 0, 1, 3);
    g->setColumnStretch(1, 1);
    auto *v = new QVBoxLayout(page);
    auto *oben = new QHBoxLayout;
    oben->addWidget(chkGSMEnabled);
    // The stretch between them pushes the two boxes to opposite ends of the row.
    oben->addStretch(1);
    oben->addWidget(chkGSMInformOffice);
    v->addLayout(oben);
    v->addWidget(fraGSM);
    v->addStretch(1);
}

void Dlg_Pgmieren::bauSeiteHandy(QWidget *page) {
    chkMobilEnabled = check("Programmierung freigeben", QStringLiteral("chkMobilEnabled"),
                            "Erlaubt die Programmierung der Handy-Nummern");
    chkMobilInformOffice =
        check("Hole Daten vom Sensor", QStringLiteral("chkMobilInformOffice"),
              "Holt die Einstellungen der Handy-Nummern direkt vom Sensor");
    chkMobilInformOffice->setChecked(true);
    // No option is checked here; Load_Handy makes the first choice.
    optMobil[0] = option("Beliebige Nummern", name("optMobil", 0),
                         "Der Sensor nimmt Befehle von beliebigen Handy-Nummern an");
    optMobil[1] = option("Spezielle Nummen", name("optMobil", 1),
                         "Nur bestimmte Handy-Nummern für der Sensor freigeben");
    gruppe(this, optMobil);
    fraMobil = frame("", QStringLiteral("fraMobil"));
    auto *g = new QGridLayout(fraMobil);
    for (int i = 0; i < 5; ++i) {
        // Built directly instead of with label(), as the number is worked into the text: i = 0
        // gives "Nr. 1 :".
        lblMobil[i] = named(new QLabel(QStringLiteral("Nr. %1 :").arg(i + 1)), name("lblMobil", i));
        cboGSMMobil[i] = combo(name("cboGSMMobil", i), "", false);
        g->addWidget(lblMobil[i], i, 0);
        g->addWidget(cboGSMMobil[i], i, 1);
    }
    // The fifth row is hidden but not left out: Load_Handy walks through five lists and needs a
    // real widget behind each.
    lblMobil[4]->hide();
    cboGSMMobil[4]->hide();
    g->setColumnStretch(1, 1);
    auto *v = new QVBoxLayout(page);
    auto *oben = new QHBoxLayout;
    oben->addWidget(chkMobilEnabled);
    oben->addStretch(1);
    oben->addWidget(chkMobilInformOffice);
    v->addLayout(oben);
    v->addWidget(optMobil[0]);
    v->addWidget(optMobil[1]);
    v->addWidget(fraMobil);
    v->addStretch(1);
}
