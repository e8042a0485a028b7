#pragma once
// The handheld transfer dialog: a modeless tool window above the others
// through which the user exchanges files with a handheld. At its load it is
// hidden; 500 ms later it looks for a handheld (the second generation first,
// then the first on COM1 to COM4) and shows itself with the handheld's files
// (receive mode) or the area's masks and series (send mode). Without a
// handheld it closes without having been shown.
#include <QDialog>
#include <QIcon>
#include <QString>

#include <functional>

#include "handheld/DeviceList.h"
#include "handheld/KartexLink.h"
#include "handheld/ModRapi.h"
#include "handheld/SendList.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabBar;
class QTimer;
class QTreeWidget;

namespace kartex {

class Kartex2Files;
class KartexFiles;

class Dlg_KartexRcv : public QDialog {
    Q_OBJECT
public:
    // The devices are not owned; they must outlive the dialog.
    Dlg_KartexRcv(HcomApi &hcom, CeRemote &ce, QWidget *parent = nullptr);
    ~Dlg_KartexRcv() override;

    QLabel *imgKartex;
    QLabel *imgKartex2;
    QLabel *imgPC;
    QLabel *lblKartex;
    QLabel *lblPC;
    QComboBox *cboEigentuemer;
    QLabel *lblPrio;
    QComboBox *cboPrio;
    QTabBar *TabStrip1;
    QTreeWidget *lvwKartex;
    QPushButton *btnSend;
    QPushButton *btnReceive;
    QPushButton *btnDelete;
    QPushButton *btnCancel;
    // Runs the start-up search once, 500 ms after the load.
    QTimer *Timer1;
    // The mark of a file received before.
    QIcon ImageList1;

    // Receive or send mode, set before Form_Load (both false: the form
    // serves the software install and its load does nothing).
    bool bIsRcvDlg = false;
    // Where an area chosen in the list goes (ID, name): the main window's
    // selection follows it. May be empty.
    std::function<void(qint32, const QString &)> bereichGewaehlt;
    bool bIsSendDlg = false;
    // A second-generation handheld answered.
    bool bIsKartex2 = false;
    // The program folder of Wegmate on a second-generation handheld.
    QString sKartex2Folder;
    // The local receive folder.
    QString sRcvFolder;

    KartexLink &link() { return m_link; }
    ModRapi &rapi() { return m_rapi; }

    // What a send entry keeps beside its three columns (item data of the
    // first column): the object's ID, the series' title, ID and day.
    static constexpr int kObjectIdRole = Qt::UserRole;
    static constexpr int kTitleRole = Qt::UserRole + 1;
    static constexpr int kSeriesIdRole = Qt::UserRole + 2;
    static constexpr int kSeriesDayRole = Qt::UserRole + 3;
    // What a row of the receive view keeps beside its columns: the file's
    // own name on a first-generation device.
    static constexpr int kDosNameRole = Qt::UserRole + 4;

    // The load: the search is prepared and its timer started; the dialog
    // stays hidden.
    void Form_Load();
    // The start-up search (the timer's tick); runs once.
    void Timer1_Timer();
    // Shows the dialog above the other windows.
    void Form_Topmost();
    // True when a second-generation handheld answers; finds its Wegmate folder.
    bool IsKartex2_Connected();
    // The closing: the dialog hides, the handheld flag is cleared, a
    // first-generation channel is closed (its folder set back to "C:\"
    // first), and the dialog deletes itself.
    void Form_Unload();
    bool isUnloaded() const { return m_unloaded; }

signals:
    // Emitted once, by Form_Unload.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void buildControls();
    void connectControls();
    void place(QWidget *w, int left, int top, int width, int height);
    void TabStrip1_Click();
    void lvwKartex_ItemClick();
    void Fill_KartexFiles();
    void Fill_Kartex2Files();
    void Layout_SendDlg();
    void Refresh_SendList();
    void fillAreas();
    void cboEigentuemer_Click();
    void setSendColumns(SendTab tab);
    void addSendRows(const std::vector<SendEntry> &entries, SendTab tab);
    std::vector<SendEntry> selectedSendEntries() const;
    QList<DeviceFileRow> selectedRows() const;
    bool confirmDelete(const QList<DeviceFileRow> &rows) const;
    void btnDelete_Click();
    void btnReceive_Click();
    void btnSend_Click();
    void refillDeviceList();
    // Runs `second` or `first` on the handheld that answered, then hides
    // the progress window. False when the device stopped answering: the
    // run said so (message 20 or 36) and the dialog is closed.
    bool runTransfer(const std::function<void(Kartex2Files &)> &second,
                     const std::function<void(KartexFiles &)> &first);
    void setListColumns(const QString &first);
    void setTabs(const QStringList &captions);
    void clearList();
    void addRows(const DeviceListing &listing);
    void placeHeading(const QString &text);
    // Closes the dialog after `message` (20 or 36): the device is gone.
    void lostDevice(int message);
    // Tells that the listed folder cannot be read, unless the run before
    // the listing told it already.
    void unreadableFolder(const QString &folder, const QString &device);
    void selectTab(int index);
    QString currentTab() const;
    void setWaitCursor(bool on);

    KartexLink m_link;
    ModRapi m_rapi;
    QFrame *m_tabFrame = nullptr;
    bool bIsSearching = false;
    // The device folder the last run could not open and told the user of.
    QString m_folderTold;
    // The device files left out of the list that were told in this session.
    SkippedNamesTold m_skippedTold;
    bool m_unloaded = false;
    bool m_waitCursor = false;
};

}  // namespace kartex
