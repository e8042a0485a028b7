#include "dialogs/Watch.h"

#include <QCloseEvent>
#include <QFont>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// How far back a new chunk may complete a PIN command that began in an
// earlier chunk ("AT+CPIN=" plus quotes, blanks and the PIN itself).
constexpr int kMaskOverlap = 64;

}  // namespace

Watch::Watch(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Modem Überwachung"));

    m_inWatch = new QPlainTextEdit(this);
    m_inWatch->setObjectName(QStringLiteral("In_Watch"));
    m_inWatch->setReadOnly(true);
    m_inWatch->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_inWatch->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont font(QStringLiteral("Small Fonts"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(6.75);
    m_inWatch->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inWatch);
    setFixedSize(420, 300);
}

void Watch::Form_Topmost() {
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        // Changing the flags hides the window; keep where it was.
        const QRect geometry = this->geometry();
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        setGeometry(geometry);
    }
    show();
    raise();
}

void Watch::pullTraffic() {
    if (!m_source)
        return;
    const QString taken = m_source();
    if (isVisible())
        appendTraffic(taken);
}

void Watch::appendTraffic(const QString &text) {
    if (text.isEmpty())
        return;
    const int from = qMax(0, int(m_text.size()) - kMaskOverlap);
    m_text += text;
    maskFrom(from);
    if (m_text.size() > kTrimAbove)
        m_text = m_text.right(kKeep);

    m_inWatch->setPlainText(m_text);
    m_inWatch->moveCursor(QTextCursor::End);
    m_inWatch->ensureCursorVisible();
}

// Replaces the PIN by as many '*' so the box keeps the length of the traffic:
// the argument of every "+CPIN=" (as far as it has arrived) and, when the PIN
// is known, every quoted occurrence of it.
void Watch::maskFrom(int from) {
    static const QRegularExpression cpin(QStringLiteral("\\+CPIN\\s*=\\s*([^\\r\\n]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    auto starOut = [this](qsizetype pos, qsizetype len) {
        for (qsizetype i = pos; i < pos + len; ++i)
            if (m_text[i] != QLatin1Char('"') && m_text[i] != QLatin1Char(','))
                m_text[i] = QLatin1Char('*');
    };

    auto it = cpin.globalMatch(m_text, from);
    while (it.hasNext()) {
        const auto m = it.next();
        starOut(m.capturedStart(1), m.capturedLength(1));
    }

    if (!m_simPin.isEmpty()) {
        const QString quoted = QLatin1Char('"') + m_simPin + QLatin1Char('"');
        qsizetype pos = m_text.indexOf(quoted, from);
        while (pos >= 0) {
            starOut(pos + 1, m_simPin.size());
            pos = m_text.indexOf(quoted, pos + quoted.size());
        }
    }
}

void Watch::closeEvent(QCloseEvent *event) {
    // Closing unloads the window: the next showing starts with an empty box.
    m_text.clear();
    m_inWatch->clear();
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
