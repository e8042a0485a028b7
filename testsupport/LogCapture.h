#pragma once
// Collects what is logged under one logging category, or several, while it
// lives (the lines of every other category go on to the handler before it).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <initializer_list>

namespace testsupport {

class LogCapture {
public:
    explicit LogCapture(const char *category) : LogCapture({category}) {}
    LogCapture(std::initializer_list<const char *> categories) {
        for (const char *c : categories)
            m_categories << QByteArray(c);
        s_active = this;
        m_before = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_before);
        s_active = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;

private:
    static void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &text) {
        LogCapture *c = s_active;
        if (c && ctx.category && c->m_categories.contains(QByteArray(ctx.category)))
            c->lines << text;
        else if (c && c->m_before)
            c->m_before(type, ctx, text);
    }
    static inline LogCapture *s_active = nullptr;
    QList<QByteArray> m_categories;
    QtMessageHandler m_before = nullptr;
};

}  // namespace testsupport
