#pragma once
#include "platform/ui/Ui.h"

namespace platform {

// Shows real Qt dialogs over `owner()`.
class QtUi : public Ui {
public:
    explicit QtUi(QWidget *owner = nullptr);
    int msgBox(const QString &text, int style, const QString &title) override;
    void notice(const QString &text, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;
    QString openFile(const QString &title, const QString &filter, const QString &start) override;
    QString saveFile(const QString &title, const QString &filter, const QString &start) override;
    QString browseFolder(const QString &title, const QString &start) override;
    void about(const QString &title, const QString &appText, const QString &notice) override;
    QWidget *owner() const override { return m_owner; }
    void setOwner(QWidget *w) { m_owner = w; }

private:
    QWidget *m_owner;
};

// Turns a filter of the form "Text (*.txt)|*.txt|Alle (*.*)|*.*" into Qt's
// "Text (*.txt) (*.[tT][xX][tT]);;Alle (*)": each pattern matches names in
// any letter case (the dialogs show the description without the added group).
QString qtFileFilter(const QString &vbFilter);

}  // namespace platform
