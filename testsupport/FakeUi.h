#pragma once
// A scripted stand-in for the program's dialogs: records every call and
// answers from queues, so code that asks the user runs headless.
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/Ui.h"

namespace testsupport {

struct UiCall {
    enum Kind {
        MsgBox,
        InputBox,
        OpenFile,
        SaveFile,
        BrowseFolder,
        Notice,  // a message that did not wait for the user
        About    // the About box: text the application text, arg the notice
    };
    Kind kind = MsgBox;
    QString text;   // message text, input prompt; empty for the file and folder dialogs
    int style = 0;  // message-box style bits
    QString title;
    QString arg;    // input box: default text; file dialogs: filter
    QString start;  // file and folder dialogs: start folder or file
};

class FakeUi : public platform::Ui {
public:
    FakeUi();

    // Every call in order.
    std::vector<UiCall> calls;

    // Answers for message boxes, taken front first. With the queue empty a
    // message box answers with the default of its button set (see below).
    std::deque<int> msgAnswers;
    // Answers for the input box and the file and folder dialogs, taken front
    // first. With the queue empty they answer with an empty text (cancel),
    // an input box with the text it proposes while `takesProposals` is set
    // (a user who takes every proposal).
    std::deque<QString> textAnswers;
    bool takesProposals = false;
    // A message or input box counts as open (platform::openDialogs) until
    // it answers.
    // Runs while a message box is open, before it answers:
    // what the program's event loop does meanwhile, such as timer ticks.
    std::function<void()> whileOpen;

    FakeUi &answer(int msgResult) {
        msgAnswers.push_back(msgResult);
        return *this;
    }
    FakeUi &answerText(const QString &s) {
        textAnswers.push_back(s);
        return *this;
    }

    // Default answer of a button set (style & 15): MB_OK and MB_OKCANCEL -> ID_OK,
    // MB_ABORTRETRYIGNORE -> ID_ABORT, MB_YESNOCANCEL and MB_YESNO -> ID_YES,
    // MB_RETRYCANCEL -> ID_RETRY, until changed here.
    void setDefaultAnswer(int buttons, int msgResult) { m_defaults[buttons & 0x0F] = msgResult; }
    // The same default for every button set.
    void setDefaultAnswer(int msgResult);

    // Convenience views on `calls`.
    std::vector<UiCall> messages() const;  // message boxes only
    QStringList messageTexts() const;      // their texts
    int count(UiCall::Kind kind) const;
    const UiCall &last() const { return calls.back(); }
    void clear() {
        calls.clear();
        msgAnswers.clear();
        textAnswers.clear();
    }

    int msgBox(const QString &text, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;
    QString openFile(const QString &title, const QString &filter, const QString &start) override;
    QString saveFile(const QString &title, const QString &filter, const QString &start) override;
    QString browseFolder(const QString &title, const QString &start) override;
    void notice(const QString &text, int style, const QString &title) override;
    void about(const QString &title, const QString &appText, const QString &notice) override;

private:
    QString nextText();
    std::map<int, int> m_defaults;
};

// A FakeUi installed as the program-wide dialogs for its lifetime; the
// instance installed before comes back on destruction.
class ScopedFakeUi : public FakeUi {
public:
    ScopedFakeUi() { m_previous = platform::setUi(this); }
    ~ScopedFakeUi() override { platform::setUi(m_previous); }
    ScopedFakeUi(const ScopedFakeUi &) = delete;
    ScopedFakeUi &operator=(const ScopedFakeUi &) = delete;

private:
    platform::Ui *m_previous = nullptr;
};

}  // namespace testsupport
