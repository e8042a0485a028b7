/*
 * Builds the window's menu bar and toolbar from two constant tables and then answers state queries
 * and changes by tool key. The constructor makes a QAction for each matching table row and hands
 * it to add(), which files the action, its tooltip and its band under the key and appends the key
 * to the layout order. State calls find their entry by the canonical key, so an alias reaches the
 * same tool. A user's click runs the lambda connected in add() and leaves as toolClicked().
 * addTool() extends a menu later and repairs the layout order that add() only appends to.
 */
#include "mainwindow/ToolRegistry.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace mainwindow {

namespace {

struct MenuDef {
    const char *key;
    const char *caption;
    const char *bandCaption;  // the drop-down's own title
};

// Row order is the order of the entries in the menu bar and in keys(). The ampersand marks the
// mnemonic letter; bandCaption goes without one because it becomes the drop-down's window title.
const MenuDef kMenus[] = {
    {"mnuFile", "&Datei", "Datei"},
    {"mnuEdit", "&Bearbeiten", "Edit"},
    {"mnuDatabase", "Datenbank", "Datenbank"},
    {"mnuKartex", "Kartex", "Kartex"},
    {"mnuGSM", "GSM", "GSM"},
    {"mnuView", "Ansicht", "Ansicht"},
    {"mnuExtras", "Extras", "Extras"},
    {"mnuHelp", "&?", "Hilfe"},
};

// Powers of two, so that a row can combine them: Sep | Popup is 1 + 8 = 9, and 9 & Checkable is 0.
enum Flags : unsigned {
    None = 0,
    Sep = 1,        // separator line before the tool
    Off = 2,        // disabled at start
    Checkable = 4,  // has a checked state
    Popup = 8,      // toolbar button that drops down a menu
};

// One row becomes one QAction. An id of 0 means that the tool carries none.
struct ToolDef {
    const char *band;  // menu-bar key, or "Band1" for the toolbar
    const char *key;
    const char *caption;
    const char *tip;
    const char *status;
    unsigned flags;
    int id;
    QStyle::StandardPixmap icon;
};

// Marks the rows without an icon. It is the start of Qt's range for custom pixmaps, so it equals
// none of the standard icons used in the toolbar rows.
constexpr auto NoIcon = QStyle::SP_CustomBase;

// Rows of one band appear in table order; the constructor picks them out by band, and a band that
// is neither in kMenus nor Band1 would yield no tool. Keys must differ across the whole table,
// because a second insert under the same key replaces the first in the hashes.
const ToolDef kTools[] = {
    {"mnuFile", "miPrinter", "Drucker einrichten...", "Drucker einrichten", "Print current file",
     None, 0, NoIcon},
    {"mnuFile", "miPrintTable", "Tabelle drucken...", "Tabelle drucken", "", None, 0, NoIcon},
    {"mnuFile", "miPrintGraphic", "Grafik drucken...", "Grafik Vorschau/Druck", "", None, 0,
     NoIcon},
    {"mnuFile", "miImport", "Datei importieren...", "Datei importieren", "", Sep, 0, NoIcon},
    {"mnuFile", "miExport", "Datei exportieren...", "Mess- oder Maskendatei exportieren", "", None,
     0, NoIcon},
    {"mnuFile", "miExit", "Beenden", "Programm beenden", "", Sep, 0, NoIcon},
    {"mnuEdit", "miDel", "Löschen", "Zeile löschen", "Löscht die aktuelle Zeile", Off, 0, NoIcon},
    {"mnuEdit", "miRenumberMeter", "Neue Kilometrierung",
     "Auf Basis der jetzigen Reihenfolge neu kilometrieren", "", None, kToolIdRenumberMeter,
     NoIcon},
    {"mnuDatabase", "miDBcomp", "Komprimieren", "Datenbank komprimieren", "", Off, 0, NoIcon},
    {"mnuDatabase", "miDBdup", "Lösche Duplikate", "Löscht doppelte Daten in der Datenbank", "",
     None, 0, NoIcon},
    {"mnuDatabase", "miDBDelVLMW", "Lösche alte Sensorwerte ...",
     "Löscht alte Messwerte aus der Sensor-Datenbank", "", None, 0, NoIcon},
    {"mnuDatabase", "miDBDelMPMW", "Lösche alte Messwerte ...",
     "Löscht alte Messwerte aus der KKS-Datenbank", "", None, 0, NoIcon},
    {"mnuDatabase", "miDBlog", "SMS Logdatei einlesen ...",
     "Liest SMS aus dem Backup-Verzeichnis erneut ein", "", None, 0, NoIcon},
    {"mnuDatabase", "miDecodeReglog", "Dekodiere Registrierung ...", "", "", None, 0, NoIcon},
    {"mnuKartex", "miReceive", "Empfangen... / Löschen...", "Daten von Kartex empfangen/löschen",
     "", None, 0, NoIcon},
    {"mnuKartex", "miSend", "Senden...", "Dateien zur Kartex senden", "", None, 0, NoIcon},
    {"mnuGSM", "miModem", "Modem aktivieren", "Modem ein-/ausschalten", "", Checkable, 0, NoIcon},
    {"mnuGSM", "miWatch", "Modem überwachen", "Modem überwachen", "", Checkable, 0, NoIcon},
    {"mnuGSM", "miCom", "Modemeinstellungen...", "Modemschnittstelle wählen", "", None, 0, NoIcon},
    {"mnuGSM", "miGetNewSMS", "Wartende SMS holen", "Sendet eine SMS und empfängt eine Rückmeldung",
     "", None, 0, NoIcon},
    {"mnuGSM", "miSensor", "Sensor programmieren...", "Sensor programmieren", "", Sep, 0, NoIcon},
    {"mnuGSM", "miHandy", "Handymitteilungen...", "Handy", "", Sep, 0, NoIcon},
    {"mnuView", "miViewTable", "Tabelle", "Tabellendarstellung", "", None, 0, NoIcon},
    {"mnuView", "miViewGraphic", "Grafik", "Grafikdarstellung", "", None, 0, NoIcon},
    {"mnuExtras", "miOptions", "Optionen...", "Optionen", "", None, 0, NoIcon},
    {"mnuHelp", "miInfo", "Info zu Corvane...", "Info", "", None, 0, NoIcon},

    {"Band1", "tlPrinter", "Einrichten", "Drucker einrichten", "Print current file", None, 0,
     QStyle::SP_FileDialogInfoView},
    {"Band1", "tlPrintTable", "Tabelle", "Tabelle drucken", "", None, 0,
     QStyle::SP_FileDialogListView},
    {"Band1", "tlPrintGraphic", "Grafik", "Grafik drucken", "", None, 0,
     QStyle::SP_FileDialogContentsView},
    {"Band1", "tlImport", "Import", "Mess- oder Maskendatei importieren", "", Sep, 0,
     QStyle::SP_DialogOpenButton},
    {"Band1", "tlExport", "Export", "Kartex-Messung exportieren", "", None, 0,
     QStyle::SP_DialogSaveButton},
    {"Band1", "tlKartex", "Empfang", "Daten von Kartex empfangen/löschen", "", Sep | Popup, 0,
     QStyle::SP_DriveFDIcon},
    {"Band1", "tlHandy", "Handy", "Handymitteilungen organisieren", "", Sep, 0,
     QStyle::SP_MessageBoxInformation},
    {"Band1", "tlSensor", "Sensor", "Sensor programmieren", "", Checkable, 0,
     QStyle::SP_ComputerIcon},
    {"Band1", "tlViewTable", "Tabelle", "Tabellendarstellung", "", Sep | Checkable, 0,
     QStyle::SP_FileDialogDetailedView},
    {"Band1", "tlViewGraphic", "Grafik", "Grafikdarstellung", "", Checkable, 0,
     QStyle::SP_DesktopIcon},
    {"Band1", "tlModem", "Modem", "", "", Sep | Checkable, 0, QStyle::SP_DriveNetIcon},
};

const QString kToolBarKey = QStringLiteral("Band1");
// Dynamic property that carries the id on the action; toolId() reads it back under the same name.
const char *kIdProperty = "toolId";

}  // namespace

// The menus are built first because the toolbar's drop-down button takes its menu from m_menus.
// The actions created here are children of the registry, not of the menu or toolbar that shows
// them.
ToolRegistry::ToolRegistry(QMainWindow *window) : QObject(window), m_window(window) {
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));
    for (const MenuDef &m : kMenus) {
        const QString key = QString::fromLatin1(m.key);
        QMenu *menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(key);
        menu->setTitle(QString::fromUtf8(m.caption));
        menu->setWindowTitle(QString::fromUtf8(m.bandCaption));
        menu->setToolTipsVisible(true);
        m_menus.insert(key, menu);
        // The menu-bar entry is a tool as well, filed under the band mnuMain. The change of band
        // between an entry and its items is what lets addTool() find the end of a menu.
        add(menu->menuAction(), QStringLiteral("mnuMain"), key, QString::fromUtf8(m.caption),
            QString(), QString());
        for (const ToolDef &t : kTools) {
            if (qstrcmp(t.band, m.key) != 0)
                continue;
            if (t.flags & Sep)
                menu->addSeparator();
            auto *a = new QAction(this);
            menu->addAction(a);
            add(a, key, QString::fromLatin1(t.key), QString::fromUtf8(t.caption),
                QString::fromUtf8(t.tip), QString::fromUtf8(t.status));
            a->setEnabled(!(t.flags & Off));
            a->setCheckable(t.flags & Checkable);
            // An id of 0 is not stored: toolId() reads a missing property as 0 anyway.
            if (t.id)
                a->setProperty(kIdProperty, t.id);
        }
    }

    m_toolBar = new QToolBar(QStringLiteral("Main"), window);
    m_toolBar->setObjectName(kToolBarKey);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    QStyle *style = window->style() ? window->style() : QApplication::style();
    for (const ToolDef &t : kTools) {
        if (kToolBarKey != QLatin1String(t.band))
            continue;
        if (t.flags & Sep)
            m_toolBar->addSeparator();
        auto *a = new QAction(this);
        if (t.icon != NoIcon)
            a->setIcon(style->standardIcon(t.icon));
        add(a, kToolBarKey, QString::fromLatin1(t.key), QString::fromUtf8(t.caption),
            QString::fromUtf8(t.tip), QString::fromUtf8(t.status));
        a->setEnabled(!(t.flags & Off));
        a->setCheckable(t.flags & Checkable);
        m_toolBar->addAction(a);
        if (t.flags & Popup) {
            // The button exists only once the action is in the toolbar, so this has to follow
            // addAction().
            if (auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a))) {
                // The same QMenu hangs in the menu bar and under this button, so an item that
                // addTool() puts into mnuKartex shows in both places. setMenu() takes no
                // ownership.
                b->setMenu(m_menus.value(QStringLiteral("mnuKartex")));
                // Only the arrow opens the menu; a click on the button itself still triggers the
                // action and reports tlKartex.
                b->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
    }
}

// Files the action under its key and puts the key at the end of m_order; a caller that needs
// another place moves it afterwards. The tip is kept a second time because QAction::toolTip()
// falls back to the text: for tlModem, which starts without a tip, it would answer Modem.
QAction *ToolRegistry::add(QAction *a, const QString &band, const QString &key,
                           const QString &caption, const QString &tip, const QString &status) {
    a->setObjectName(key);
    a->setText(caption);
    a->setToolTip(tip);
    a->setStatusTip(status);
    m_tools.insert(key, a);
    m_tips.insert(key, tip);
    m_band.insert(key, band);
    m_order.append(key);
    // Qt flips a checkable action before it emits triggered(), so a click on an unchecked tlModem
    // arrives here checked and is set back before the command runs. setChecked() emits toggled()
    // but not triggered(), so this does not call itself again.
    connect(a, &QAction::triggered, this, [this, a, key] {
        // A click leaves the tool's checked state alone: the command sets it.
        if (a->isCheckable())
            a->setChecked(!a->isChecked());
        emit toolClicked(key);
    });
    return a;
}

// The comparison is exact; any other key comes back unchanged, known or not.
QString ToolRegistry::canonical(const QString &key) const {
    return key == QLatin1String("miNewMeter") ? QStringLiteral("miRenumberMeter") : key;
}

QAction *ToolRegistry::tool(const QString &key) const {
    return m_tools.value(canonical(key));
}

void ToolRegistry::setEnabled(const QString &key, bool on) {
    if (QAction *a = tool(key))
        a->setEnabled(on);
}

// Does not emit triggered(), so a command can set its tool's state from within the click without
// starting itself again.
void ToolRegistry::setChecked(const QString &key, bool on) {
    if (QAction *a = tool(key))
        a->setChecked(on);
}

void ToolRegistry::setText(const QString &key, const QString &text) {
    if (QAction *a = tool(key))
        a->setText(text);
}

// Both copies have to change together: Qt shows the one in the action, toolTip() answers from
// m_tips. The tip is stored under the canonical key, where the lookup expects it.
void ToolRegistry::setToolTip(const QString &key, const QString &tip) {
    if (QAction *a = tool(key)) {
        a->setToolTip(tip);
        m_tips.insert(canonical(key), tip);
    }
}

bool ToolRegistry::isEnabled(const QString &key) const {
    const QAction *a = tool(key);
    return a && a->isEnabled();
}

bool ToolRegistry::isChecked(const QString &key) const {
    const QAction *a = tool(key);
    return a && a->isChecked();
}

QString ToolRegistry::text(const QString &key) const {
    const QAction *a = tool(key);
    return a ? a->text() : QString();
}

QString ToolRegistry::toolTip(const QString &key) const {
    return m_tips.value(canonical(key));
}

QString ToolRegistry::statusTip(const QString &key) const {
    const QAction *a = tool(key);
    return a ? a->statusTip() : QString();
}

// Looks at the actions really in the menu or bar, not at the Sep flag. In mnuGSM four items come
// first (0 to 3), the separator is 4 and miSensor is 5, so the answer for miSensor is true. A
// menu-bar entry has the band mnuMain, which m_menus does not know; its list stays empty and the
// answer is false.
bool ToolRegistry::hasSeparatorBefore(const QString &key) const {
    QAction *a = tool(key);
    if (!a)
        return false;
    const QString band = bandOf(key);
    QList<QAction *> list;
    if (band == kToolBarKey)
        list = m_toolBar->actions();
    else if (QMenu *m = m_menus.value(band))
        list = m->actions();
    // The test i > 0 covers both the first tool (0) and one that was not found (-1), neither of
    // which has a valid predecessor.
    const int i = list.indexOf(a);
    return i > 0 && list.at(i - 1)->isSeparator();
}

int ToolRegistry::toolId(const QString &key) const {
    const QAction *a = tool(key);
    return a ? a->property(kIdProperty).toInt() : 0;
}

// Refuses before it creates anything, so a null result leaves menus, hashes and order as they
// were. Band1 is no key of m_menus, so toolbar tools cannot be added here, and miNewMeter is
// refused because its canonical key exists.
QAction *ToolRegistry::addTool(const QString &menuKey, int id, const QString &key,
                               const QString &caption, bool enabled) {
    QMenu *menu = m_menus.value(menuKey);
    if (!menu || m_tools.contains(canonical(key)))
        return nullptr;
    auto *a = new QAction(this);
    menu->addAction(a);
    add(a, menuKey, key, caption, QString(), QString());
    a->setEnabled(enabled);
    a->setProperty(kIdProperty, id);
    // Keep the layout order: the new item goes after the last one of its menu.
    m_order.removeLast();
    // Starts behind the menu's own key and skips its items. For mnuKartex it passes miReceive and
    // miSend and stops at mnuGSM, whose band is mnuMain, so the new key lands directly before
    // mnuGSM.
    int at = m_order.indexOf(menuKey) + 1;
    while (at < m_order.size() && m_band.value(m_order.at(at)) == menuKey)
        ++at;
    m_order.insert(at, key);
    return a;
}

QToolButton *ToolRegistry::toolButton(const QString &key) const {
    QAction *a = tool(key);
    if (!a || bandOf(key) != kToolBarKey)
        return nullptr;
    return qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a));
}

}  // namespace mainwindow
