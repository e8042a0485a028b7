#pragma once
// The navigation tree's logic: building and filling it from the site
// database (TreeFill.cpp), a node click turned into the current selection
// and its view (TreeSelect.cpp), and the expansion fill and the drag and drop
// of objects and points (TreeDrag.cpp).
//
// Node keys: "M" analysis lists (their children have no key), "D" areas,
// "E"+area ID, "TYP"+area ID, "SO"+object ID, "MP"+point ID, "S" sensors,
// "S"+lower+"_"+upper a group of one hundred serials, "VL"+sensor ID,
// "GSM" phone book, "N"+phone entry ID; "X"+"D" / "B"+area ID / "O"+object
// ID the sign under a node whose content could not be read.
#include <QPoint>
#include <QPointer>
#include <QString>

#include <map>

#include "sitedb/Datenbank.h"

class QTimer;

class QTreeWidgetItem;

namespace mainwindow {

class MainWindow;

// State of the tree module; one program-wide object with one reset.
struct TreeModulState {
    // The window the tree belongs to (set by the build and the node click).
    MainWindow *TreeForm = nullptr;
    // Set while a point fill runs: the expansion handler then reads no points.
    bool TreeFillAktiv = false;
    // The drag source is an object / a point node; at most one is set.
    bool bDragSObjekt = false;
    bool bDragMesspunkt = false;
    // Key of the drag source ("SO"+ID or "MP"+ID).
    QString sDragKey;
    // The drag icon the last drag-over chose.
    QString sDragIcon;
    // The nodes ("D", "E"+ID, "SO"+ID) whose content could not be read, with
    // why: each shows it with a child node of its own until it is read.
    std::map<QString, DbFehler> ungelesen;
    // Reads again the content another program's lock kept from being read.
    QPointer<QTimer> nachleseTakt;

    void reset() { *this = TreeModulState(); }
};
TreeModulState &treeZustand();

// --- building and filling ---------------------------------------------------
// The fills of the site's branches return false when a read failed (a
// lock, a failed read of the disk): the part read so far stays shown, and
// under the node whose content is missing a child says that it was not
// read and why, with the file and the cause in the status bar, until the
// content is read (TreeView1_LiesNach, and by itself where another
// program's lock was the cause).
void TreeView1_Build(MainWindow &form);
bool TreeView1_Fill_Bereiche();
bool TreeView1_Fill_Schutzobjekte(qint32 bereichId, bool bAll);
bool TreeView1_Fill_Messpunkte(qint32 objektId, bool bAll);
void TreeView1_Fill_Sensoren();
void TreeView1_Fill_GSM();

// The content of the node `key` ("D", "E"+ID, "SO"+ID) read as the user
// opened it, without waiting for another program's lock: where one holds
// the file, or a read fails, the node shows that its content was not read.
// False then.
bool TreeView1_LiesOhneWarten(const QString &key);
// Reads again, without waiting, every content not read so far (F5 in the
// tree, and every kNachleseMs while another program's lock was the cause).
void TreeView1_LiesNach();
inline constexpr int kNachleseMs = 500;
// The key of the sign under node `key` that its content was not read.
QString ungelesenSchluessel(const QString &key);

// --- selection ----------------------------------------------------------------
// The node click: flags reset, selection from the node, its view built.
void TreeView1_ShowNode(QTreeWidgetItem *node, MainWindow &form);

// --- expansion, drag and drop -------------------------------------------------
void TreeView1_ExpandNode(QTreeWidgetItem *node, MainWindow &form);
void TreeView1_OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos,
                           MainWindow &form);
void TreeView1_DragSelect(const QPoint &pos, MainWindow &form);
// True when a drag was started.
bool TreeView1_OnMouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, const QPoint &pos);
// The drag icon for the pointer at `pos`; marks the node under it.
QString TreeView1_OnDragOver(const QPoint &pos);
void TreeView1_OnDragDrop(const QPoint &pos);
// The drop of object `sQuelle` ("SO" + object ID) on area `sZiel` ("E" + area
// ID): the selection's MessreiheID cleared and the object and the area loaded
// into it, the question (message 22, Yes needed), the rows moved, then the
// object's node removed and the area's objects filled again. False when the
// database refused the move (nothing moved) or the names for the question
// could not be read (the database message shown, nothing asked); true also
// when the user declined.
bool TreeView1_Verschiebe_SObjekt(const QString &sQuelle, const QString &sZiel, MainWindow &form);
// The drop of point `sQuelle` ("MP" + point ID) on object `sZiel` ("SO" +
// object ID): as above, with the target object and the point loaded into the
// selection, the point's node removed and the object's points filled again.
bool TreeView1_Verschiebe_Messpunkt(const QString &sQuelle, const QString &sZiel,
                                    MainWindow &form);

// --- texts and pictures -------------------------------------------------------
// The node text of a sensor serial (Sensor_Text): " 0042", " 1234", "19999",
// "103508".
QString sensorText(qint32 serial);
// Key and text of the group of one hundred serials a sensor text lies in.
struct SensorGruppe {
    QString key;   // "S0_99"
    QString text;  // "  0-99"
};
SensorGruppe sensorGruppe(const QString &sensorText);
// Picture of a point node (sensor linked, protection station, the linked
// sensor's serial) and of a sensor node (NetzSoll, Netz as stored: -1 True).
QString punktBild(bool sensor, bool schutzanlage, qint32 serial);
QString sensorBild(int netzSoll, int netz, qint32 serial);
// The number after the letters of a key ("E12", "TYP12" -> 12); 0 when none.
qint32 keyNummer(const QString &key);
// The analysis list labels in tree order for the customer profile.
QStringList fehlerlisten(const QString &kundenProfil);

}  // namespace mainwindow
