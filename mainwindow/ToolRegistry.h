#pragma once
// The main window's menus and toolbar as one set of tools, each a QAction
// named by its tool key (objectName): menu-bar entries "mnu…", menu items
// "mi…", toolbar tools "tl…". A function on both the toolbar and a menu is
// two tools with their own states. Every click is reported once, by key,
// through toolClicked().
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace mainwindow {

// Tool ids of the tools that carry one.
constexpr int kToolIdRenumberMeter = 21015;
constexpr int kToolIdEditLKSWatch = 21017;
constexpr int kToolIdKartexInstall = 21020;
constexpr int kToolIdTIRVImport = 23001;

class ToolRegistry : public QObject {
    Q_OBJECT
public:
    // Builds the menu bar and the toolbar "Main" into `window`.
    explicit ToolRegistry(QMainWindow *window);

    // The tool with `key`; "miNewMeter" is another name of "miRenumberMeter".
    // Null for an unknown key.
    QAction *tool(const QString &key) const;
    bool contains(const QString &key) const { return tool(key) != nullptr; }

    // Every tool key in layout order: the menu bar entries each followed by
    // its items, then the toolbar.
    QStringList keys() const { return m_order; }

    // States by key; an unknown key is ignored (getters answer false/empty).
    void setEnabled(const QString &key, bool on);
    void setChecked(const QString &key, bool on);
    void setText(const QString &key, const QString &text);
    void setToolTip(const QString &key, const QString &tip);
    bool isEnabled(const QString &key) const;
    bool isChecked(const QString &key) const;
    QString text(const QString &key) const;
    // The tooltip as set (empty when none was given; Qt itself would show
    // the caption then).
    QString toolTip(const QString &key) const;
    QString statusTip(const QString &key) const;
    // Whether a separator line stands before the tool in its menu or bar.
    bool hasSeparatorBefore(const QString &key) const;
    // The key of the menu-bar entry or "Band1" (the toolbar) holding it.
    QString bandOf(const QString &key) const { return m_band.value(canonical(key)); }
    int toolId(const QString &key) const;

    // Adds a menu item at the end of the drop-down of the menu-bar entry
    // `menuKey` (e.g. "mnuKartex"). Returns it, or null when `menuKey` is
    // unknown or `key` exists already.
    QAction *addTool(const QString &menuKey, int id, const QString &key, const QString &caption,
                     bool enabled = true);

    QMenu *menu(const QString &menuKey) const { return m_menus.value(menuKey); }
    QToolBar *toolBar() const { return m_toolBar; }
    // The toolbar button of tool `key` (null for menu items).
    QToolButton *toolButton(const QString &key) const;

signals:
    void toolClicked(const QString &key);

private:
    QString canonical(const QString &key) const;
    QAction *add(QAction *a, const QString &band, const QString &key, const QString &caption,
                 const QString &tip, const QString &status);

    QMainWindow *m_window;
    QToolBar *m_toolBar = nullptr;
    QHash<QString, QAction *> m_tools;
    QHash<QString, QString> m_tips;
    QHash<QString, QString> m_band;
    QHash<QString, QMenu *> m_menus;
    QStringList m_order;
};

}  // namespace mainwindow
