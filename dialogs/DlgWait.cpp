/*
 * Provides one shared progress window and connects it to the program's progress interface. The
 * window is created when something first needs to write to it or show it, while queries, hiding
 * and repainting leave it uncreated and fall back to fixed answers. Closing it only raises a
 * cancel flag and hides it, so the same window serves the next operation. A running operation has
 * to poll that flag and let events through, or the close is not noticed.
 */
#include "dialogs/DlgWait.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>

#include "platform/ScreenMetrics.h"
#include "platform/ui/Ui.h"
#include "sitedb/MainServices.h"

namespace {

// The window's layout is given in twips.
int px(int twips) {
    return platform::twipsToPixels(twips);
}

// Turns null by itself when the window is destroyed, for example together with its owner. The next
// dlgWait() call then builds a new one instead of using a dangling pointer.
QPointer<Dlg_Wait> g_wait;

}  // namespace

Dlg_Wait::Dlg_Wait(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Dlg_Wait"));
    setWindowTitle(QStringLiteral("Corvane"));
    setFixedSize(px(3615), px(1020));

    txtWait = new QLabel(QStringLiteral("Suche Duplikate"), this);
    txtWait->setObjectName(QStringLiteral("txtWait"));
    txtWait->setGeometry(px(240), px(90), px(3135), px(405));
    txtWait->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtWait->setWordWrap(true);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(px(240), px(600), px(3135), px(255));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
}

void Dlg_Wait::setText(const QString &text) {
    txtWait->setText(text);
}

// With min and max both 0, the bar turns into a busy indicator without a fixed end.
void Dlg_Wait::setRange(int min, int max) {
    ProgressBar->setRange(min, max);
}

// QProgressBar ignores a value outside its range, so the range has to be set first.
void Dlg_Wait::setValue(int value) {
    ProgressBar->setValue(value);
}

void Dlg_Wait::showEvent(QShowEvent *e) {
    // Only the first show after creation or a close gets in here. After a plain hide the flag
    // stays set, so the window reappears where the user left it.
    if (!m_geladen && !e->spontaneous()) {
        m_geladen = true;
        setWindowTitle(caption);
        // Centre on the owner, or on the screen when there is none.
        QRect bezug;
        if (QWidget *owner = parentWidget())
            bezug = owner->frameGeometry();
        else if (QScreen *screen = QGuiApplication::primaryScreen())
            bezug = screen->availableGeometry();
        // For an owner frame of 800 by 600 at (100, 100) the centre is (499, 399); a window of 240
        // by 68 moves to (379, 365).
        if (bezug.isValid())
            move(bezug.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(e);
}

void Dlg_Wait::closeEvent(QCloseEvent *e) {
    // hide() does not pass through here, so an operation that hides the window at its end does not
    // raise the cancel flag.
    bIsCancel = true;
    m_geladen = false;
    // Accepting hides the window without destroying it, so g_wait and the flag stay readable for
    // the operation that polls them.
    e->accept();
}

Dlg_Wait &dlgWait() {
    if (!g_wait) {
        // The owner is settled once, at creation: the main window if there is one, otherwise the
        // user interface's owner. A main window that appears later does not take over an existing
        // progress window.
        QWidget *owner = nullptr;
        if (MainServices *ms = mainServices())
            owner = ms->window();
        if (!owner)
            owner = platform::ui().owner();
        g_wait = new Dlg_Wait(owner);
    }
    return *g_wait;
}

Dlg_Wait *dlgWaitIfCreated() {
    return g_wait.data();
}

namespace {

// The progress window seen through the logic's progress interface; the window
// is created on first use.
class DlgWaitProgress : public platform::Progress {
public:
    void setText(const QString &text) override { dlgWait().setText(text); }
    QString text() const override {
        // The const readers go through the pointer that may be null, so asking for a state does
        // not bring a window into being.
        Dlg_Wait *w = dlgWaitIfCreated();
        return w ? w->txtWait->text() : QString();
    }
    void setRange(int min, int max) override { dlgWait().setRange(min, max); }
    void setValue(int value) override { dlgWait().setValue(value); }
    int value() const override {
        Dlg_Wait *w = dlgWaitIfCreated();
        return w ? w->ProgressBar->value() : 0;
    }
    // Affects only the bar; the window keeps its fixed size.
    void setBarVisible(bool visible) override { dlgWait().ProgressBar->setVisible(visible); }
    void setCaption(const QString &caption) override {
        // Both are needed: the field alone would not change a visible window, and the title alone
        // would be overwritten from the field in showEvent.
        dlgWait().caption = caption;
        dlgWait().setWindowTitle(caption);
    }
    QString caption() const override {
        Dlg_Wait *w = dlgWaitIfCreated();
        return w ? w->caption : QStringLiteral("Corvane");
    }
    void show() override { dlgWait().show(); }
    void hide() override {
        if (Dlg_Wait *w = dlgWaitIfCreated())
            w->hide();
    }
    int maximum() const override {
        Dlg_Wait *w = dlgWaitIfCreated();
        // 100 matches the range a newly created window starts with.
        return w ? w->ProgressBar->maximum() : 100;
    }
    bool isVisible() const override {
        Dlg_Wait *w = dlgWaitIfCreated();
        return w && w->isVisible();
    }
    void raise() override { dlgWait().raise(); }
    void repaint() override {
        if (Dlg_Wait *w = dlgWaitIfCreated()) {
            // Paints at once instead of waiting for the event loop, so new text and progress
            // appear even while a long step blocks events.
            w->txtWait->repaint();
            w->ProgressBar->repaint();
        }
    }
    bool cancelRequested() const override {
        Dlg_Wait *w = dlgWaitIfCreated();
        return w && w->bIsCancel;
    }
    void clearCancel() override {
        // The flag outlasts the operation that was cancelled; left set, it would make the next one
        // stop at its first poll.
        if (Dlg_Wait *w = dlgWaitIfCreated())
            w->bIsCancel = false;
    }
};

}  // namespace

void installDlgWaitProgress() {
    // Static because only its address is handed over, so it has to outlive this call. It holds no
    // state of its own, and installing it does not create the window.
    static DlgWaitProgress progress;
    platform::setProgress(&progress);
}
