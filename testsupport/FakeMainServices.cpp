/*
 * Turns calls on the main window's services into lines of text a test can check afterwards. Apart
 * from treeChildren, each service defined here appends its name and arguments to calls; getters
 * then return a field the test has set, while commands change no other state. count and called
 * search that same list, so the order of entries is the order of the calls, and what they find
 * goes back to the last clear.
 */
#include "testsupport/FakeMainServices.h"

namespace testsupport {

namespace {
// Writes a flag as a digit, so fillObjects(3, true) is noted as "fillObjects(3,1)".
QString flag(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

// Compares the whole text before the first "(", so "fillObjects" counts "fillObjects(3,1)" but
// "fill" counts nothing. Later brackets, as in a caption, don't matter.
int FakeMainServices::count(const QString &name) const {
    int n = 0;
    for (const QString &c : calls)
        if (c.section(QLatin1Char('('), 0, 0) == name)
            ++n;
    return n;
}

// Needs the arguments as well, exactly as noted: "fillObjects(3,1)" matches, "fillObjects" alone
// does not.
bool FakeMainServices::called(const QString &call) const {
    for (const QString &c : calls)
        if (c == call)
            return true;
    return false;
}

QWidget *FakeMainServices::window() const {
    note(QStringLiteral("window()"));
    return windowWidget;
}

bool FakeMainServices::isActiveWindow() const {
    note(QStringLiteral("isActiveWindow()"));
    return activeWindow;
}

void FakeMainServices::setCaption(const QString &caption) {
    note(QStringLiteral("setCaption(%1)").arg(caption));
}

void FakeMainServices::setBusyCursor(bool busy) {
    note(QStringLiteral("setBusyCursor(%1)").arg(flag(busy)));
}

bool FakeMainServices::isOptionsDialogVisible() const {
    note(QStringLiteral("isOptionsDialogVisible()"));
    return optionsDialogVisible;
}

bool FakeMainServices::isForwardingDialogVisible() const {
    note(QStringLiteral("isForwardingDialogVisible()"));
    return forwardingDialogVisible;
}

// Succeeds for every path and leaves the error argument untouched.
bool FakeMainServices::setDataSourceDatabase(const QString &path, DbFehler &) {
    note(QStringLiteral("setDataSourceDatabase(%1)").arg(path));
    return true;
}

void FakeMainServices::closeDataSource() {
    note(QStringLiteral("closeDataSource()"));
}

void FakeMainServices::refreshData() {
    note(QStringLiteral("refreshData()"));
}

bool FakeMainServices::isGridEditActive() const {
    note(QStringLiteral("isGridEditActive()"));
    return gridEditActive;
}

void FakeMainServices::buildTree() {
    note(QStringLiteral("buildTree()"));
}

void FakeMainServices::fillAreas() {
    note(QStringLiteral("fillAreas()"));
}

void FakeMainServices::fillPhoneBook() {
    note(QStringLiteral("fillPhoneBook()"));
}

void FakeMainServices::fillSensorTree() {
    note(QStringLiteral("fillSensorTree()"));
}

void FakeMainServices::fillObjects(int areaId, bool all) {
    note(QStringLiteral("fillObjects(%1,%2)").arg(areaId).arg(flag(all)));
}

void FakeMainServices::fillPoints(int objectId, bool all) {
    note(QStringLiteral("fillPoints(%1,%2)").arg(objectId).arg(flag(all)));
}

// Answers from tree without adding to calls. An unknown key gives an empty list, and find keeps
// the lookup from inserting that key.
std::vector<TreeNodeInfo> FakeMainServices::treeChildren(const QString &key) const {
    const auto it = tree.find(key);
    return it == tree.end() ? std::vector<TreeNodeInfo>{} : it->second;
}

// Only notes the key; tree keeps the node, so treeChildren still returns it afterwards.
void FakeMainServices::removeTreeNode(const QString &key) {
    note(QStringLiteral("removeTreeNode(%1)").arg(key));
}

void FakeMainServices::clickSelectedNode() {
    note(QStringLiteral("clickSelectedNode()"));
}

void FakeMainServices::setTimerInterval(int ms) {
    note(QStringLiteral("setTimerInterval(%1)").arg(ms));
}

void FakeMainServices::setTimerEnabled(bool on) {
    note(QStringLiteral("setTimerEnabled(%1)").arg(flag(on)));
}

int FakeMainServices::programRevision() const {
    note(QStringLiteral("programRevision()"));
    return revision;
}

void FakeMainServices::chkGrid2_Click() {
    note(QStringLiteral("chkGrid2_Click()"));
}

// Null until a test sets seriesCombo.
QComboBox *FakeMainServices::cboGrid() const {
    note(QStringLiteral("cboGrid()"));
    return seriesCombo;
}

bool FakeMainServices::isSeriesViewShown() const {
    note(QStringLiteral("isSeriesViewShown()"));
    return seriesViewShown;
}

}  // namespace testsupport
