/*
 * Shows the update on screen and leads the user through it. runUpdater() puts up a full-screen
 * background, asks for consent, runs the engine with the progress dialog as its listener, prints
 * the result list and waits until the dialog is closed. The engine works in the same thread as the
 * windows, so they react only while it calls letEventsRun() or a message box is open. The dialog
 * copies what it shows from the engine's state in stateChanged() and sends back nothing but
 * cancel().
 */
#include "updater/UpdateWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QVBoxLayout>

#include "platform/ScreenMetrics.h"
#include "platform/ui/Ui.h"
#include "updater/FileOps.h"

namespace updater {

namespace {

// A check box with its text left of the box, set by the update only.
QCheckBox *makeBox(const QString &text, QWidget *parent) {
    auto *box = new QCheckBox(text, parent);
    box->setLayoutDirection(Qt::RightToLeft);
    box->setEnabled(false);
    box->setChecked(false);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Hands the two boxes back through the pointers so that the dialog can update them later; the
// frame is their parent and deletes them.
QGroupBox *makeFrame(const QString &title, QCheckBox **program, QCheckBox **calibration,
                     QWidget *parent) {
    auto *frame = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(frame);
    *program = makeBox(QStringLiteral("Programm"), frame);
    *calibration = makeBox(QStringLiteral("Kalibrierungsdateien"), frame);
    layout->addWidget(*program);
    layout->addWidget(*calibration);
    return frame;
}

void showBox(QCheckBox *box, const CheckBoxState &s) {
    box->setEnabled(s.enabled);
    box->setChecked(s.ticked);
}

}  // namespace

QString welcomeMessage() {
    return QStringLiteral(
        "Willkommen zum Corvane-Update !\r\rMöchten Sie das Update jetzt durchführen ? ");
}

FrmBack::FrmBack(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
    setWindowTitle(QStringLiteral("Form1"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(pal);
    setAutoFillBackground(true);
}

void FrmBack::showOverScreen() {
    // Without a primary screen the window keeps its default geometry but is still shown.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    show();
}

// CustomizeWindowHint switches off the default window decoration, so the title and the close
// button have to be asked for by name.
FrmPrompt::FrmPrompt(FrmBack *back, QWidget *parent)
    : QDialog(parent ? parent : back, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowCloseButtonHint |
                                          Qt::MSWindowsFixedSizeDialogHint),
      m_back(back) {
    setWindowTitle(QStringLiteral("Fernüberwachung/Nachmessung"));
    setModal(false);

    // The controls in their fixed order and proportions; the
    // layout gives them the room the system font needs.
    lblPrompt = new QLabel(this);
    // Makes room for the text of a partial update: the code 8 passed here is neither 0 nor 15, so
    // resultLine() gives that line. The label then need not grow at the end.
    lblPrompt->setMinimumWidth(
        qMax(platform::twipsToPixels(2895),
             lblPrompt->fontMetrics().horizontalAdvance(resultLine(kBitCorvaneProgramm)) + 8));
    fraPara = makeFrame(QStringLiteral("Sentune-Update"), &chkPara, &chkParaKF, this);
    fraCV = makeFrame(QStringLiteral("Corvane-Update"), &chkCV, &chkCVKF, this);
    fraPara->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setMinimumSize(platform::twipsToPixels(975), platform::twipsToPixels(375));
    btnCancel->setCursor(Qt::ArrowCursor);
    connect(btnCancel, &QPushButton::clicked, this, &FrmPrompt::btnCancel_Click);

    // Right of the controls: every file the update replaced, skipped or
    // could not copy, and why.
    txtDateien = new QPlainTextEdit(this);
    txtDateien->setReadOnly(true);
    txtDateien->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtDateien->setMinimumWidth(platform::twipsToPixels(7200));

    auto *left = new QVBoxLayout;
    left->addWidget(lblPrompt);
    left->addSpacing(platform::twipsToPixels(120));
    left->addWidget(fraPara);
    left->addWidget(fraCV);
    left->addStretch(1);
    left->addWidget(btnCancel, 0, Qt::AlignHCenter);
    auto *all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addWidget(txtDateien, 1);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // However the dialog ends, by accept() or by reject(), the background goes with it.
    if (m_back)
        connect(this, &QDialog::finished, m_back, &QWidget::close);
}

void FrmPrompt::stateChanged(const UpdateState &s) {
    lblPrompt->setText(s.lblPrompt);
    showBox(chkPara, s.chkPara);
    showBox(chkParaKF, s.chkParaKF);
    showBox(chkCV, s.chkCV);
    showBox(chkCVKF, s.chkCVKF);
    fraPara->setEnabled(s.fraParaEnabled);
    btnCancel->setText(s.btnCancel);
    const QStringList lines = s.reportLines();
    // Replaced only when it differs, because setPlainText() puts the cursor and the scroll
    // position back to the start.
    if (txtDateien->toPlainText() != lines.join(QLatin1Char('\n')))
        txtDateien->setPlainText(lines.join(QLatin1Char('\n')));
    m_finished = s.finished;
    if (m_finished)
        btnCancel->setFocus();
    // Paints the label at once, without waiting for events, so that the file name moves on between
    // two calls of letEventsRun().
    lblPrompt->repaint();
}

void FrmPrompt::letEventsRun() {
    // A click on the button is delivered in here, in the middle of UpdateEngine::run(); cancel()
    // therefore only sets a flag.
    QCoreApplication::processEvents();
}

void FrmPrompt::btnCancel_Click() {
    if (!m_finished && m_engine)
        m_engine->cancel();
    if (m_finished)
        accept();
    else
        QDialog::reject();
}

void FrmPrompt::reject() {
    // Escape and the close box act as the button does.
    btnCancel_Click();
}

int runUpdater(const QString &appFolder, FileOps &ops, QTextStream &out) {
    FrmBack back;
    back.showOverScreen();
    const int answer =
        platform::ui().msgBox(welcomeMessage(), platform::MB_YESNO | platform::MB_ICONQUESTION,
                              QString::fromLatin1(kUpdateTitle));
    if (answer != platform::ID_YES) {
        back.close();
        return 0;
    }

    FrmPrompt prompt(&back);
    // Declared after the dialog, the engine is destroyed before it, which is why the dialog's
    // pointer is cleared once the run is over.
    UpdateEngine engine(appFolder, ops, &prompt);
    prompt.setEngine(&engine);
    prompt.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    engine.run();
    QApplication::restoreOverrideCursor();
    prompt.setEngine(nullptr);

    for (const QString &line : engine.state().reportLines())
        out << line << '\n';
    out.flush();

    // Waits only while the dialog is open. If it had already been closed, its finished signal
    // would be past and the loop would not end. After a cancelled update there is no wait.
    if (engine.state().finished && prompt.isVisible()) {
        QEventLoop wait;
        QObject::connect(&prompt, &QDialog::finished, &wait, &QEventLoop::quit);
        wait.exec();
    }
    prompt.close();
    back.close();
    return 0;
}

}  // namespace updater
