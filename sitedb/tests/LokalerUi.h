#pragma once
// A small scripted dialog layer for the tests of this folder: records every
// message box and file dialog and answers from queues.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/Ui.h"

class LokalerUi : public platform::Ui {
public:
    struct Box {
        QString text;
        int style;
        QString title;
    };
    std::vector<Box> boxes;
    std::deque<int> msgAntworten;        // default ID_OK when empty
    std::deque<QString> dateiAntworten;  // openFile answers; empty text when none left
    std::deque<QString> ordnerAntworten; // browseFolder answers; empty text when none left
    QStringList aufrufe;                 // "openFile(title|filter|start)", "browseFolder(title)"
    std::function<void()> beiMsgBox;     // runs while a message box is "up"

    int msgBox(const QString &text, int style, const QString &title) override
    {
        boxes.push_back({text, style, title});
        if (beiMsgBox)
            beiMsgBox();
        if (msgAntworten.empty())
            return platform::ID_OK;
        int a = msgAntworten.front();
        msgAntworten.pop_front();
        return a;
    }
    QString inputBox(const QString &, const QString &, const QString &) override { return QString(); }
    QString openFile(const QString &title, const QString &filter, const QString &start) override
    {
        aufrufe << QStringLiteral("openFile(%1|%2|%3)").arg(title, filter, start);
        return pop(dateiAntworten);
    }
    QString saveFile(const QString &, const QString &, const QString &) override { return QString(); }
    QString browseFolder(const QString &title, const QString &) override
    {
        aufrufe << QStringLiteral("browseFolder(%1)").arg(title);
        return pop(ordnerAntworten);
    }

private:
    static QString pop(std::deque<QString> &q)
    {
        if (q.empty())
            return QString();
        QString s = q.front();
        q.pop_front();
        return s;
    }
};

// Installs a LokalerUi for the lifetime of the object.
class ScopedLokalerUi {
public:
    ScopedLokalerUi() { platform::setUi(&ui); }
    ~ScopedLokalerUi() { platform::setUi(nullptr); }
    LokalerUi ui;
};
