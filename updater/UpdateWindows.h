#pragma once
// The updater's windows: the dark blue backdrop over the whole screen and the
// progress window with its check boxes, the list of files and the result line.
#include <QDialog>
#include <QWidget>

#include "updater/UpdateEngine.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextStream;

namespace updater {

// frmBack: borderless, dark blue, not in the task bar, over the whole screen.
class FrmBack : public QWidget {
    Q_OBJECT
public:
    explicit FrmBack(QWidget *parent = nullptr);
    // Shows it without waiting, stretched over the screen.
    void showOverScreen();
};

// frmPrompt: the fixed progress window. It shows the engine's state; its
// button cancels a running update ("Abbrechen") or ends the program
// ("Beenden"). Closing it in any way closes the backdrop too.
class FrmPrompt : public QDialog, public UpdateListener {
    Q_OBJECT
public:
    explicit FrmPrompt(FrmBack *back, QWidget *parent = nullptr);

    // The running update that the button cancels (null: none).
    void setEngine(UpdateEngine *engine) { m_engine = engine; }

    void stateChanged(const UpdateState &state) override;
    void letEventsRun() override;

    QLabel *lblPrompt;
    QGroupBox *fraPara;
    QCheckBox *chkPara;
    QCheckBox *chkParaKF;
    QGroupBox *fraCV;
    QCheckBox *chkCV;
    QCheckBox *chkCVKF;
    QPlainTextEdit *txtDateien;  // the files replaced, skipped or failed
    QPushButton *btnCancel;

protected:
    void reject() override;

private:
    void btnCancel_Click();

    FrmBack *m_back;
    UpdateEngine *m_engine = nullptr;
    bool m_finished = false;
};

// The whole program from its start: backdrop, welcome question, the update in
// the progress window, the result until the user presses "Beenden". The
// list of files goes to `out` as well. Returns the program's exit status.
int runUpdater(const QString &appFolder, FileOps &ops, QTextStream &out);

// Message 1, the welcome question.
QString welcomeMessage();

}  // namespace updater
