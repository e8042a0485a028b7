#pragma once
// The small modal displays of the two reception tests: "DCF-Kontrolle"
// shows time, date, state and quality of the DCF77 reception and lets the
// technician set the sensor clock from it; "Funk-Kontrolle" shows how far
// the sensor's modem got and its signal. The main window starts the tests,
// runs the decoders (servicetool/Empfangstest) after every received group
// and hands the results to zeige(). Closing a display ends its test.
#include <QDialog>

#include "servicetool/Empfangstest.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SentuneMain;

class DCFDisplay : public QDialog {
    Q_OBJECT
public:
    // StoreParent: the main window, whose link and state it uses.
    explicit DCFDisplay(SentuneMain *parentForm);

    // Shows a decoded status line: time, date, state colours, the sync
    // button and the quality bar.
    void zeige(const DcfZeile &zeile);
    // The closing routine: "Z" ends the test, the clock is read again.
    void Form_Unload();
    void done(int r) override;
    bool entladen() const { return m_entladen; }

private:
    void buildUi();
    void setzeFarbe(const QColor &farbe);
    void btnSync_Click();
    void btnCancel_Click();

    SentuneMain *m_main;
    bool m_entladen = false;
    QLabel *txtStatus = nullptr;
    QLineEdit *txtDate = nullptr;
    QLineEdit *txtTime = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *btnSync = nullptr;
    QPushButton *btnCancel = nullptr;
};

class FunkDisplay : public QDialog {
    Q_OBJECT
public:
    explicit FunkDisplay(SentuneMain *parentForm);

    // Shows what a call of the GSM decoder changed.
    void zeige(const FunkErgebnis &e);
    QString zustandText() const;
    // The closing routine: the test is over; the main window sends "Z" nine
    // times from its timer.
    void Form_Unload();
    void done(int r) override;
    bool entladen() const { return m_entladen; }

private:
    SentuneMain *m_main;
    bool m_entladen = false;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
};
