// The program-wide dialog interface without any widget: the programs install
// their QtUi at start (platform/ui/QtUi.h), tests a scripted one. Until then
// messages go to the log and every question is answered as the close box of
// the message box would answer it.
#include "platform/ui/Ui.h"

#include <QLoggingCategory>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcUi, "corvane.platform.ui")

class LogUi : public Ui {
public:
    int msgBox(const QString &text, int style, const QString &title) override {
        qCWarning(lcUi).noquote() << title << ":" << text;
        return closeBoxAnswer(style);
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &) override {
        qCWarning(lcUi).noquote() << title << ":" << prompt << "(no answer)";
        return QString();
    }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString browseFolder(const QString &, const QString &) override { return {}; }
};

Ui *g_ui = nullptr;
int g_offen = 0;
int g_gezeigt = 0;

}  // namespace

int closeBoxAnswer(int style) {
    switch (style & 0x0F) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return ID_CANCEL;
    case MB_ABORTRETRYIGNORE: return ID_IGNORE;
    case MB_YESNO: return ID_NO;
    default: return ID_OK;
    }
}

int openDialogs() {
    return g_offen;
}

int dialogsShown() {
    return g_gezeigt;
}

OpenDialog::OpenDialog() {
    ++g_offen;
    ++g_gezeigt;
}

OpenDialog::~OpenDialog() {
    --g_offen;
}

Ui &ui() {
    if (g_ui)
        return *g_ui;
    static LogUi fallback;
    return fallback;
}

Ui *setUi(Ui *u) {
    Ui *previous = g_ui;
    g_ui = u;
    return previous;
}

}  // namespace platform
