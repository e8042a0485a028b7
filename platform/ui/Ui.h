#pragma once
// The program's dialogs as one interface: the Qt implementation shows real
// dialogs, tests install a scripted one that records what would have been shown.
#include <QString>

class QWidget;

namespace platform {

// Message-box style bits and results, with the values the message catalogue uses.
enum MsgStyle : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_ABORTRETRYIGNORE = 2,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_RETRYCANCEL = 5,
    MB_ICONSTOP = 16,
    MB_ICONQUESTION = 32,
    MB_ICONEXCLAMATION = 48,
    MB_ICONINFORMATION = 64,
    MB_DEFBUTTON2 = 256,
    MB_DEFBUTTON3 = 512
};
enum MsgResult : int {
    ID_OK = 1,
    ID_CANCEL = 2,
    ID_ABORT = 3,
    ID_RETRY = 4,
    ID_IGNORE = 5,
    ID_YES = 6,
    ID_NO = 7
};

class Ui {
public:
    virtual ~Ui() = default;
    // Modal message box; returns one of MsgResult.
    virtual int msgBox(const QString &text, int style, const QString &title) = 0;
    // A message that does not wait for the user: the box stays open while
    // the program goes on. Without an own way to show one, a modal box.
    virtual void notice(const QString &text, int style, const QString &title) {
        msgBox(text, style, title);
    }
    // Input box; returns the entered text, or an empty text on cancel.
    virtual QString inputBox(const QString &prompt, const QString &title,
                             const QString &defaultText) = 0;
    // File dialogs. `filter` uses the "Text (*.txt)|*.txt|Alle Dateien (*.*)|*.*" form.
    // Each returns the chosen path, or an empty text on cancel.
    virtual QString openFile(const QString &title, const QString &filter, const QString &start) = 0;
    virtual QString saveFile(const QString &title, const QString &filter, const QString &start) = 0;
    // Folder browser; returns the chosen folder, or an empty text on cancel.
    virtual QString browseFolder(const QString &title, const QString &start) = 0;
    // The program's About box: `appText` as its heading and `notice` below
    // it, with the icon of the window it is placed over. Without an own way
    // to show one, a message box.
    virtual void about(const QString &title, const QString &appText, const QString &notice) {
        msgBox(appText + QStringLiteral("\n\n") + notice, MB_OK | MB_ICONINFORMATION, title);
    }
    // The window that dialogs are placed over (may be null).
    virtual QWidget *owner() const { return nullptr; }
};

// What a message box of `style` answers when it is closed without a choice:
// Cancel where it has one, else its last button.
int closeBoxAnswer(int style);

// Message and input boxes the program waits in right now (their own event
// loop runs timers meanwhile).
int openDialogs();
// Such boxes opened so far, a running count: whether the user was asked
// while something ran (the box then took the mouse button's release of the
// click that started it).
int dialogsShown();
// Counts one such box as open for its lifetime; implementations of Ui hold
// one while a box waits for the user.
class OpenDialog {
public:
    OpenDialog();
    ~OpenDialog();
    OpenDialog(const OpenDialog &) = delete;
    OpenDialog &operator=(const OpenDialog &) = delete;
};

// The program-wide instance. Until a program or a test installs one (the
// programs install a QtUi at start), messages only go to the log and each
// question gets closeBoxAnswer().
Ui &ui();
// Installs `u` (not owned) as the program-wide instance; nullptr restores the
// default. Returns the instance installed before (nullptr for the default).
Ui *setUi(Ui *u);

}  // namespace platform
