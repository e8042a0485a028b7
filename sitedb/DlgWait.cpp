/*
 * Keeps one small wait window with a text line and a progress bar, built on first request and
 * shared by later callers. Showing it places it once, and closing it sets a cancel flag and lets
 * the next show place it again.
 */
#include "sitedb/DlgWait.h"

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

// Becomes null by itself when the owner deletes the window as its child, so the next dlgWait()
// builds a new one instead of using a dangling pointer.
QPointer<Dlg_Wait> g_wait;

}  // namespace

Dlg_Wait::Dlg_Wait(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Dlg_Wait"));
    setWindowTitle(QStringLiteral("Corvane"));
    // The children span 3135 from 240, which leaves 240 at the right as well (3615 in all).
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

void Dlg_Wait::setRange(int min, int max) {
    ProgressBar->setRange(min, max);
}

void Dlg_Wait::setValue(int value) {
    ProgressBar->setValue(value);
}

void Dlg_Wait::showEvent(QShowEvent *e) {
    // Spontaneous shows come from the window system, such as a restore, and must not move the
    // window.
    if (!m_geladen && !e->spontaneous()) {
        m_geladen = true;
        setWindowTitle(QStringLiteral("Corvane"));
        // Centre on the owner, or on the screen when there is none.
        QRect bezug;
        if (QWidget *owner = parentWidget())
            bezug = owner->frameGeometry();
        else if (QScreen *screen = QGuiApplication::primaryScreen())
            bezug = screen->availableGeometry();
        if (bezug.isValid())
            move(bezug.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(e);
}

void Dlg_Wait::closeEvent(QCloseEvent *e) {
    bIsCancel = true;
    // A plain hide() leaves this set, so the window then reappears where it was.
    m_geladen = false;
    e->accept();
}

Dlg_Wait &dlgWait() {
    if (!g_wait) {
        QWidget *owner = nullptr;
        if (MainServices *ms = mainServices())
            owner = ms->window();
        if (!owner)
            owner = platform::ui().owner();
        g_wait = new Dlg_Wait(owner);
    }
    return *g_wait;
}

// Null until dlgWait() has run; asking here never creates the window.
Dlg_Wait *dlgWaitIfCreated() {
    return g_wait.data();
}
