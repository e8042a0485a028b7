/*
 * Records what the main window asks of the print preview and the handheld dialog, through the call
 * list both fakes inherit from CallLog. Two kinds of state go beyond that list: the preview's
 * visible flag, which showing and closing change, and the program-wide print and handheld states,
 * which Init reads and Kartex_DiskInstall writes.
 */
#include "testsupport/FakeNeighbours.h"

#include <QRect>

#include "handheld/HandheldState.h"
#include "printing/PrintState.h"

namespace testsupport {

bool CallLog::called(const QString &call) const {
    for (const QString &c : calls)
        if (c == call)
            return true;
    return false;
}

// Matches the full name before the first "(", whatever the arguments.
int CallLog::count(const QString &name) const {
    int n = 0;
    for (const QString &c : calls)
        if (c.section(QLatin1Char('('), 0, 0) == name)
            ++n;
    return n;
}

bool FakePrintWindow::isPreviewVisible() const {
    note(QStringLiteral("isPreviewVisible()"));
    return previewVisible;
}

void FakePrintWindow::closePreview() {
    note(QStringLiteral("closePreview()"));
    previewVisible = false;
}

// Notes left, top, width and height, not the right and bottom edges; the owner is left out of the
// text. From here isPreviewVisible answers true until closePreview.
void FakePrintWindow::showPreview(QWidget *, const QRect &twips) {
    note(QStringLiteral("showPreview(%1,%2,%3,%4)")
             .arg(twips.left())
             .arg(twips.top())
             .arg(twips.width())
             .arg(twips.height()));
    previewVisible = true;
}

void FakePrintWindow::placePreview(const QRect &twips) {
    note(QStringLiteral("placePreview(%1,%2,%3,%4)")
             .arg(twips.left())
             .arg(twips.top())
             .arg(twips.width())
             .arg(twips.height()));
}

// The noted number is bPrintTable as it stands at this moment, so a caller must set it before Init
// for it to show up.
void FakePrintWindow::Init() {
    note(QStringLiteral("Init(%1)").arg(printState().bPrintTable));
}

void FakePrintWindow::btnPrint_Click(int index) {
    note(QStringLiteral("btnPrint_Click(%1)").arg(index));
}

void FakeHandheld::showTransferDialog(bool receive) {
    note(QStringLiteral("showTransferDialog(%1)").arg(receive ? 1 : 0));
}

// Clears the shared flag as well as noting the call, so code that reads bIsKartexDlg afterwards
// finds it false.
void FakeHandheld::Kartex_DiskInstall() {
    note(QStringLiteral("Kartex_DiskInstall()"));
    handheldState().bIsKartexDlg = false;
}

void FakeHandheld::closeTransferDialog() {
    note(QStringLiteral("closeTransferDialog()"));
}

void FakeHandheld::setDialogVisible(bool visible) {
    note(QStringLiteral("setDialogVisible(%1)").arg(visible ? 1 : 0));
}

}  // namespace testsupport
