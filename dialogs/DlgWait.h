#pragma once
// The shared progress window of the main program: a small tool window with
// the text of the running operation and a progress bar. It is always shown
// modeless; long operations set its text and bar and let events run.
#include <QWidget>

#include "platform/Progress.h"

class QLabel;
class QProgressBar;

class Dlg_Wait : public QWidget {
    Q_OBJECT
public:
    explicit Dlg_Wait(QWidget *owner = nullptr);

    // Text of the running operation (design text "Suche Duplikate").
    QLabel *txtWait;
    QProgressBar *ProgressBar;
    // Set whenever the window is closed, by the user or by code. The window
    // never clears it: an operation that honours it clears it before it
    // starts and polls it between its steps.
    bool bIsCancel = false;
    // The caption the window shows; kept over hide and show.
    QString caption = QStringLiteral("Corvane");

    void setText(const QString &text);
    void setRange(int min, int max);
    void setValue(int value);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // False until shown, and again after each close: the next show sets the
    // title again and centres the window on its owner.
    bool m_geladen = false;
};

// The one progress window of the program, created on first use over the
// main window.
Dlg_Wait &dlgWait();
// The progress window when it has been created, else null (creates nothing).
Dlg_Wait *dlgWaitIfCreated();

// Makes the progress window the program's progress display
// (platform::progress()); the programs call it at start.
void installDlgWaitProgress();
