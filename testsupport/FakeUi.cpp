/*
 * Answers the program's dialogs from queues a test fills beforehand, and records each call before
 * answering it. Message boxes draw on msgAnswers and fall back to a default for their button set;
 * the input box and the file and folder dialogs share textAnswers, so their texts must be queued
 * in the order the dialogs come.
 */
#include "testsupport/FakeUi.h"

namespace testsupport {

using namespace platform;

FakeUi::FakeUi() {
    m_defaults = {{MB_OK, ID_OK},           {MB_OKCANCEL, ID_OK}, {MB_ABORTRETRYIGNORE, ID_ABORT},
                  {MB_YESNOCANCEL, ID_YES}, {MB_YESNO, ID_YES},   {MB_RETRYCANCEL, ID_RETRY}};
}

// 0 to 15 covers every value style & 0x0F can have, so no button set keeps its earlier default.
void FakeUi::setDefaultAnswer(int msgResult) {
    for (int b = 0; b < 16; ++b)
        m_defaults[b] = msgResult;
}

std::vector<UiCall> FakeUi::messages() const {
    std::vector<UiCall> out;
    for (const auto &c : calls)
        if (c.kind == UiCall::MsgBox)
            out.push_back(c);
    return out;
}

QStringList FakeUi::messageTexts() const {
    QStringList out;
    for (const auto &c : calls)
        if (c.kind == UiCall::MsgBox)
            out << c.text;
    return out;
}

int FakeUi::count(UiCall::Kind kind) const {
    int n = 0;
    for (const auto &c : calls)
        if (c.kind == kind)
            ++n;
    return n;
}

// Uses up no queued answer, as nothing waits for the user.
void FakeUi::notice(const QString &text, int style, const QString &title) {
    calls.push_back({UiCall::Notice, text, style, title, {}, {}});
}

int FakeUi::msgBox(const QString &text, int style, const QString &title) {
    calls.push_back({UiCall::MsgBox, text, style, title, {}, {}});
    // Open, as a real box, until it answers.
    const platform::OpenDialog offen;
    // What runs while a real box waits for the user (timer ticks).
    if (whileOpen)
        whileOpen();
    // Looked at only after whileOpen has run, so an answer queued there still counts for this box.
    if (!msgAnswers.empty()) {
        const int a = msgAnswers.front();
        msgAnswers.pop_front();
        return a;
    }
    // The low four bits select the button set; icon and other higher style bits don't affect the
    // default. A set without an entry gets ID_OK.
    const auto it = m_defaults.find(style & 0x0F);
    return it != m_defaults.end() ? it->second : ID_OK;
}

// An empty queue gives an empty text, which stands for cancel.
QString FakeUi::nextText() {
    if (textAnswers.empty())
        return QString();
    QString s = textAnswers.front();
    textAnswers.pop_front();
    return s;
}

QString FakeUi::inputBox(const QString &prompt, const QString &title, const QString &defaultText) {
    calls.push_back({UiCall::InputBox, prompt, 0, title, defaultText, {}});
    const platform::OpenDialog offen;
    // A queued text goes before the proposal; defaultText is returned only once the queue is
    // empty.
    if (takesProposals && textAnswers.empty())
        return defaultText;
    return nextText();
}

QString FakeUi::openFile(const QString &title, const QString &filter, const QString &start) {
    calls.push_back({UiCall::OpenFile, {}, 0, title, filter, start});
    return nextText();
}

QString FakeUi::saveFile(const QString &title, const QString &filter, const QString &start) {
    calls.push_back({UiCall::SaveFile, {}, 0, title, filter, start});
    return nextText();
}

QString FakeUi::browseFolder(const QString &title, const QString &start) {
    calls.push_back({UiCall::BrowseFolder, {}, 0, title, {}, start});
    return nextText();
}

void FakeUi::about(const QString &title, const QString &appText, const QString &notice) {
    calls.push_back({UiCall::About, appText, 0, title, notice, {}});
}

}  // namespace testsupport
