#pragma once
// A recording stand-in for the main window's services: every call is noted
// in `calls` (as "name(arg,...)"), the getters answer with settable values.
#include <QString>

#include <map>
#include <vector>

#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"

namespace testsupport {

class FakeMainServices : public MainServices {
public:
    // Every call in order, e.g. "setCaption(Corvane 1.0)", "fillObjects(3,1)",
    // "isActiveWindow()". Flags are written as 1 and 0.
    mutable std::vector<QString> calls;

    // The selection auswahl() hands out.
    Selection sel;

    // Answers of the getters.
    QWidget *windowWidget = nullptr;
    bool activeWindow = true;
    bool optionsDialogVisible = false;
    bool forwardingDialogVisible = false;
    bool gridEditActive = false;
    int revision = 0;
    // What isSeriesViewShown() answers.
    bool seriesViewShown = false;
    // What cboGrid() returns (not owned).
    QComboBox *seriesCombo = nullptr;
    // What shownQuery() returns.
    ShownQuery query;
    // The tree treeChildren() answers from: the children of each key.
    std::map<QString, std::vector<TreeNodeInfo>> tree;

    // Calls whose name (the part before "(") is `name`.
    int count(const QString &name) const;
    // Whether `call` (the whole text, e.g. "refreshData()") was made.
    bool called(const QString &call) const;
    void clear() { calls.clear(); }

    Selection &auswahl() override { return sel; }
    QWidget *window() const override;
    bool isActiveWindow() const override;
    void setCaption(const QString &caption) override;
    void setBusyCursor(bool busy) override;
    bool isOptionsDialogVisible() const override;
    bool isForwardingDialogVisible() const override;
    bool setDataSourceDatabase(const QString &path, DbFehler &fehler) override;
    void closeDataSource() override;
    void refreshData() override;
    bool isGridEditActive() const override;
    void buildTree() override;
    void fillAreas() override;
    void fillPhoneBook() override;
    void fillSensorTree() override;
    void fillObjects(int areaId, bool all) override;
    void fillPoints(int objectId, bool all) override;
    void removeTreeNode(const QString &key) override;
    void clickSelectedNode() override;
    std::vector<TreeNodeInfo> treeChildren(const QString &key) const override;
    void setTimerInterval(int ms) override;
    void setTimerEnabled(bool on) override;
    int programRevision() const override;
    QComboBox *cboGrid() const override;
    bool isSeriesViewShown() const override;
    ShownQuery shownQuery() const override { return query; }
    void chkGrid2_Click() override;

private:
    void note(const QString &call) const { calls.push_back(call); }
};

// A FakeMainServices installed as the program-wide services for its
// lifetime; the instance installed before comes back on destruction. It
// starts with the selection of the services before, so a selection a test
// has set carries over.
class ScopedFakeMainServices : public FakeMainServices {
public:
    ScopedFakeMainServices() : m_previous(mainServices()) {
        if (m_previous)
            sel = m_previous->auswahl();
        setMainServices(this);
    }
    ~ScopedFakeMainServices() override { setMainServices(m_previous); }
    ScopedFakeMainServices(const ScopedFakeMainServices &) = delete;
    ScopedFakeMainServices &operator=(const ScopedFakeMainServices &) = delete;

private:
    MainServices *m_previous;
};

}  // namespace testsupport
