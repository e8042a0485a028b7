/*
 * Carries out the program's dialogs with Qt widgets and translates between the numeric message-box
 * styles and results and Qt's buttons and icons. A style is taken apart by bit masks, and the
 * button clicked is mapped back to its result through the same list that built the box. Message
 * boxes, input boxes and the About box hold an OpenDialog while they wait; notices and the file
 * dialogs do not. Filters for the file dialogs pass through qtFileFilter() first.
 */
#include "platform/ui/QtUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "platform/ui/QtScreenMetrics.h"

namespace platform {

namespace {

// The icon sits in bits 4 to 6, so other style bits do not disturb it: 292 is 256 + 32 + 4, and
// 292 & 0x70 leaves 32, the question mark.
QMessageBox::Icon boxIcon(int style) {
    switch (style & 0x70) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Message texts are plain text ("<" and ">" included), their line breaks
// written as CR LF, lone LF or lone CR.
QString plainLines(QString text) {
    // CR LF has to go first; replacing lone CRs before it would turn each CR LF into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

QtUi::QtUi(QWidget *owner) : m_owner(owner) {
    installScreenMetrics();
}

int QtUi::msgBox(const QString &text, int style, const QString &title) {
    QMessageBox box(m_owner);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(plainLines(text));
    box.setIcon(boxIcon(style));
    // The order of the entries counts: the default-button bits index this list, and its last entry
    // answers a closed box that has no Cancel.
    QList<QPair<QMessageBox::StandardButton, int>> buttons;
    switch (style & 0x0F) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, ID_OK}, {QMessageBox::Cancel, ID_CANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, ID_ABORT},
                   {QMessageBox::Retry, ID_RETRY},
                   {QMessageBox::Ignore, ID_IGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {
            {QMessageBox::Yes, ID_YES}, {QMessageBox::No, ID_NO}, {QMessageBox::Cancel, ID_CANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, ID_YES}, {QMessageBox::No, ID_NO}}; break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, ID_RETRY}, {QMessageBox::Cancel, ID_CANCEL}};
        break;
    default: buttons = {{QMessageBox::Ok, ID_OK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const auto &b : buttons)
        all |= b.first;
    box.setStandardButtons(all);
    // Style 292 has the bit 256 set, so def is 1 and a Yes/No box starts on No. An index past the
    // list, such as MB_DEFBUTTON2 with a lone OK, sets no default here.
    int def = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].first);
    // The close box answers as Cancel where there is one, else as the only/first button.
    box.setEscapeButton(buttons.size() == 1                 ? buttons[0].first
                        : all.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                            : buttons.last().first);
    // Must exist before exec() and lives until the function returns, so timers running in the
    // box's event loop see it counted.
    const OpenDialog offen;
    box.exec();
    auto clicked = box.standardButton(box.clickedButton());
    for (const auto &b : buttons)
        if (b.first == clicked)
            return b.second;
    // Reached when no listed button was clicked; the answer follows the same rule as the escape
    // button.
    return all.testFlag(QMessageBox::Cancel) ? ID_CANCEL : buttons.last().second;
}

// The box outlives this call, so it is on the heap and deletes itself on closing, or goes with its
// owner. Only the icon bits of `style` matter, as OK is the sole button and no answer is returned.
void QtUi::notice(const QString &text, int style, const QString &title) {
    auto *box = new QMessageBox(m_owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(title);
    box->setIcon(boxIcon(style));
    box->setTextFormat(Qt::PlainText);
    box->setText(plainLines(text));
    box->setStandardButtons(QMessageBox::Ok);
    box->show();
}

QString QtUi::inputBox(const QString &prompt, const QString &title, const QString &defaultText) {
    bool ok = false;
    const OpenDialog offen;
    QString s = QInputDialog::getText(m_owner, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // Cancel and a confirmed empty input both give an empty text, so isEmpty() does not tell them
    // apart.
    return ok ? s : QString();
}

namespace {

// "*.ovd" as "*.[oO][vV][dD]": the pattern matches names in any letter case.
QString caseBlind(const QString &pattern) {
    QString out;
    for (QChar c : pattern) {
        // Only characters with two cases need a bracket pair; "*.h86" becomes "*.[hH]86".
        if (c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

}  // namespace

QString qtFileFilter(const QString &vbFilter) {
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs of label and patterns; a last part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        label.replace(QLatin1String("*.*"), QLatin1String("*"));
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = p.trimmed();
            patterns << caseBlind(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        // For "Alle (*.*)|*.*" the label is already "Alle (*)" and ends with the group "(*)", so
        // nothing is added. "Text (*.txt)" does not end with "(*.[tT][xX][tT])" and gets it
        // appended.
        const QString group = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // The dialog matches the last group and shows the label before it.
        if (!label.endsWith(group))
            label += QLatin1Char(' ') + group;
        out << label;
    }
    // A text without any "|" forms no pair and is handed on unchanged.
    if (out.isEmpty() && !vbFilter.isEmpty())
        out << vbFilter;
    return out.join(QLatin1String(";;"));
}

// `start` may name a folder or a file; Qt preselects the file in the latter case.
QString QtUi::openFile(const QString &title, const QString &filter, const QString &start) {
    return QFileDialog::getOpenFileName(m_owner, title, start, qtFileFilter(filter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtUi::saveFile(const QString &title, const QString &filter, const QString &start) {
    return QFileDialog::getSaveFileName(m_owner, title, start, qtFileFilter(filter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtUi::browseFolder(const QString &title, const QString &start) {
    return QFileDialog::getExistingDirectory(m_owner, title, start, QFileDialog::ShowDirsOnly);
}

void QtUi::about(const QString &title, const QString &appText, const QString &notice) {
    QMessageBox box(m_owner);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(plainLines(appText));
    box.setInformativeText(plainLines(notice));
    // Without an owner the application's icon is used; a null icon leaves the box without a
    // picture.
    const QIcon icon = m_owner ? m_owner->windowIcon() : QApplication::windowIcon();
    if (!icon.isNull())
        box.setIconPixmap(icon.pixmap(32, 32));
    box.setStandardButtons(QMessageBox::Ok);
    const OpenDialog offen;
    box.exec();
}

}  // namespace platform
