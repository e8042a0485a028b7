/*
 * Runs the transfer dialog for both handheld generations, either as receive view, which lists,
 * fetches and deletes device files, or as send view, which sends entries read from the database.
 * Form_Load lays out the view and starts Timer1, whose tick looks for a device, sets bIsKartex2
 * and fills the list; tab changes and finished transfers fill it again. bIsKartex2 decides whether
 * m_rapi or m_link does the work. Closing goes through Form_Unload, which sets m_unloaded, and
 * code that may have closed the dialog tests this before showing it again.
 */
#include "handheld/DlgKartexRcv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include "handheld/HandheldState.h"
#include "handheld/Kartex2Files.h"
#include "handheld/KartexFiles.h"
#include "platform/Progress.h"
#include "platform/ScreenMetrics.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"

namespace kartex {

namespace {

// The pictures: a handheld of either generation, the PC, and the mark.
QPixmap handheldPicture(const QColor &body, const QColor &screen) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(body);
    // The half-pixel offsets put the 1 pixel pen right on a row of pixels; on whole coordinates
    // antialiasing would smear the line over two.
    p.drawRoundedRect(QRectF(7.5, 1.5, 17, 29), 3, 3);
    p.setBrush(screen);
    p.drawRect(QRectF(10.5, 4.5, 11, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // Nine keys, 4 pixels apart and 3 wide: the columns start at 10.5, 14.5 and 18.5, and the last
    // row ends at 28, inside the body's edge at 30.5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(10.5 + c * 4, 17.5 + r * 4, 3, 2.5));
    return pm;
}

QPixmap pcPicture() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(2.5, 3.5, 27, 19));
    p.setBrush(QColor(0, 80, 160));
    p.drawRect(QRectF(5.5, 6.5, 21, 13));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(12.5, 22.5, 7, 3));
    p.drawRect(QRectF(6.5, 25.5, 19, 4));
    return pm;
}

QIcon markIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(3, 8.5);
    path.lineTo(6.5, 12);
    path.lineTo(13, 4);
    p.drawPath(path);
    return QIcon(pm);
}

QLabel *picture(QWidget *parent, const QPixmap &pm) {
    // The parent owns the label and deletes it with the dialog.
    auto *l = new QLabel(parent);
    l->setPixmap(pm);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

Dlg_KartexRcv::Dlg_KartexRcv(HcomApi &hcom, CeRemote &ce, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_link(hcom), m_rapi(ce) {
    setWindowTitle(QStringLiteral("Kartex-Datentransfer"));
    setModal(false);
    // Closing must not delete the dialog by itself: Form_Unload does so through deleteLater, after
    // it has sent unloaded().
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
}

// The override cursor belongs to the whole application, so a dialog destroyed while waiting would
// leave the wait cursor behind.
Dlg_KartexRcv::~Dlg_KartexRcv() {
    setWaitCursor(false);
}

// Measures are given in twips, 1440 to the inch. At 96 dpi 480 twips are 32 pixels, the size of
// the pictures.
void Dlg_KartexRcv::place(QWidget *w, int left, int top, int width, int height) {
    using platform::twipsToPixels;
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                   twipsToPixels(height));
}

void Dlg_KartexRcv::buildControls() {
    imgKartex = picture(this, handheldPicture(QColor(230, 220, 180), QColor(150, 190, 120)));
    imgKartex2 = picture(this, handheldPicture(QColor(70, 80, 100), QColor(120, 170, 230)));
    imgPC = picture(this, pcPicture());
    lblKartex = new QLabel(QStringLiteral("Kartex Dateien"), this);
    lblPC = new QLabel(QStringLiteral("Kartex Dateien"), this);
    cboEigentuemer = new QComboBox(this);
    cboEigentuemer->setEditable(true);
    // Each item carries an area id as its data. Typed text has none, so it must not become an
    // item.
    cboEigentuemer->setInsertPolicy(QComboBox::NoInsert);
    lblPrio = new QLabel(QStringLiteral("Priorität beachten:"), this);
    cboPrio = new QComboBox(this);
    // btnSend_Click hands the chosen text itself to priorityFilter, so a change of wording here
    // has to be matched there.
    cboPrio->addItems({QStringLiteral("nein"), QStringLiteral("ja, nur > 0"),
                       QStringLiteral("ja, nur > 1"), QStringLiteral("ja, nur > 2"),
                       QStringLiteral("ja, nur < 3")});
    // The frame is a sibling of the tab bar and the list, not their parent. It is created first so
    // that it lies behind both.
    auto *tabFrame = m_tabFrame = new QFrame(this);
    tabFrame->setFrameShape(QFrame::StyledPanel);
    TabStrip1 = new QTabBar(this);
    TabStrip1->setDrawBase(false);
    TabStrip1->setExpanding(false);
    lvwKartex = new QTreeWidget(this);
    lvwKartex->setRootIsDecorated(false);
    lvwKartex->setUniformRowHeights(true);
    lvwKartex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwKartex->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwKartex->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwKartex->setAllColumnsShowFocus(true);
    btnSend = new QPushButton(QStringLiteral("Senden"), this);
    btnReceive = new QPushButton(QStringLiteral("Empfangen"), this);
    btnDelete = new QPushButton(QStringLiteral("Löschen"), this);
    btnCancel = new QPushButton(QStringLiteral("Beenden"), this);
    // Push buttons in a QDialog are auto-default, so Enter, for instance in the editable combo
    // box, would press one of them.
    for (QPushButton *b : {btnSend, btnReceive, btnDelete, btnCancel})
        b->setAutoDefault(false);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    ImageList1 = markIcon();

    place(imgKartex, 240, 240, 480, 480);
    place(imgKartex2, 840, 240, 480, 480);
    place(imgPC, 4320, 0, 480, 480);
    place(lblKartex, 840, 480, 1455, 255);
    place(lblPC, 840, 600, 1455, 255);
    place(cboEigentuemer, 1200, 120, 2295, 315);
    place(lblPrio, 3360, 120, 1575, 255);
    place(cboPrio, 3360, 360, 1335, 315);
    place(tabFrame, 120, 840, 4695, 2895);
    // The tabs have to exist before the size hint is asked for, since the bar's height comes from
    // them.
    setTabs({QStringLiteral("Masken"), QStringLiteral("Messreihen"), QStringLiteral("Vergleiche")});
    TabStrip1->move(platform::twipsToPixels(120), platform::twipsToPixels(840));
    TabStrip1->resize(platform::twipsToPixels(4695), TabStrip1->sizeHint().height());
    // The frame's top moves down to the last pixel line of the tab bar, so that the tabs touch it:
    // with a bar 24 high it moves by 23. The bottom edge stays.
    tabFrame->setGeometry(tabFrame->geometry().adjusted(0, TabStrip1->height() - 1, 0, 0));
    place(lvwKartex, 240, 1320, 4455, 2295);
    place(btnSend, 120, 3840, 1095, 325);
    place(btnReceive, 1320, 3840, 1095, 325);
    place(btnDelete, 2520, 3840, 1095, 325);
    place(btnCancel, 3720, 3840, 1095, 325);
    lblKartex->hide();
    lblPC->hide();
    setFixedSize(platform::twipsToPixels(4935), platform::twipsToPixels(4285));
    // Connected last, so that filling the combo box and the tabs above runs no handler.
    connectControls();
}

void Dlg_KartexRcv::connectControls() {
    connect(Timer1, &QTimer::timeout, this, &Dlg_KartexRcv::Timer1_Timer);
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    // This signal also comes when code clears the selection, not just on a click, so the fills set
    // the buttons' state after they have cleared the list.
    connect(lvwKartex, &QTreeWidget::itemSelectionChanged, this,
            &Dlg_KartexRcv::lvwKartex_ItemClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { Form_Unload(); });
    connect(btnReceive, &QPushButton::clicked, this, &Dlg_KartexRcv::btnReceive_Click);
    connect(btnDelete, &QPushButton::clicked, this, &Dlg_KartexRcv::btnDelete_Click);
    connect(btnSend, &QPushButton::clicked, this, &Dlg_KartexRcv::btnSend_Click);
    // activated is sent for a choice by the user, not for setCurrentIndex; that is why fillAreas
    // calls the handler itself.
    connect(cboEigentuemer, &QComboBox::activated, this, [this] { cboEigentuemer_Click(); });
}

// Qt stacks override cursors, and each one set needs its own restore. m_waitCursor keeps this
// dialog at one entry at most, so repeated calls, such as a second "off" after Form_Unload, do
// nothing.
void Dlg_KartexRcv::setWaitCursor(bool on) {
    if (on == m_waitCursor || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void Dlg_KartexRcv::Form_Load() {
    if (!bIsRcvDlg && !bIsSendDlg)
        return;
    bIsKartex2 = false;
    // Both pictures share one place; the fills show one and hide the other. placeHeading relies on
    // this, as it measures from imgKartex even while that is hidden.
    imgKartex2->move(imgKartex->pos());
    setWaitCursor(true);
    setListColumns(QStringLiteral("Dateiname"));
    lvwKartex->setColumnCount(6);
    hide();
    platform::Progress &wait = platform::progress();
    wait.setText(QStringLiteral("Suche Kartex2-Verbindung ..."));
    wait.setRange(0, 100);
    wait.setValue(0);
    wait.show();
    // The search waits for the first tick, so Form_Load returns and the progress window can be
    // painted before the search takes over. The tick needs the event loop, so setting bIsSearching
    // after the start is early enough.
    Timer1->start(500);
    bIsSearching = true;
    btnDelete->setEnabled(false);
    btnReceive->setEnabled(false);
    lvwKartex->clearSelection();
    if (bIsRcvDlg) {
        // The casts give the list a single element type; without them the loop would not compile.
        for (QWidget *w : {static_cast<QWidget *>(cboEigentuemer), static_cast<QWidget *>(btnSend),
                           static_cast<QWidget *>(imgPC), static_cast<QWidget *>(lblPrio),
                           static_cast<QWidget *>(cboPrio)})
            w->hide();
    } else {
        Layout_SendDlg();
    }
}

void Dlg_KartexRcv::Layout_SendDlg() {
    for (QWidget *w : {static_cast<QWidget *>(imgKartex), static_cast<QWidget *>(imgKartex2),
                       static_cast<QWidget *>(lblKartex), static_cast<QWidget *>(btnReceive),
                       static_cast<QWidget *>(btnDelete)})
        w->hide();
    btnSend->move(btnDelete->pos());
    btnSend->show();
    btnSend->setEnabled(false);
    imgPC->move(TabStrip1->x(), 12);
    imgPC->show();
    lblPC->setText(QStringLiteral("Bereich / Kunde:"));
    // right() is the last pixel inside the picture, hence the + 1. A picture at x 8, 32 wide, ends
    // at 39, and the label starts at 50 after a gap of 10.
    lblPC->move(imgPC->geometry().right() + 1 + 10, 7);
    lblPC->show();
    // The label starts at 7, so the combo box begins where it ends: a height of 17 gives 24 for
    // both.
    cboEigentuemer->move(lblPC->x(), 5 + lblPC->height() + 2);
}

void Dlg_KartexRcv::Timer1_Timer() {
    platform::Progress &wait = platform::progress();
    // Ticks alone never fill the bar: with a maximum of 100 it stops at 99.
    if (wait.value() + 1 < wait.maximum())
        wait.setValue(wait.value() + 1);
    if (!bIsSearching || !handheldState().bIsKartexDlg)
        return;
    bIsSearching = false;  // a tick while this one runs must not search again
    bIsKartex2 = false;
    wait.setValue(50);
    wait.setText(QStringLiteral("Suche Kartex2-Verbindung ..."));
    wait.repaint();
    // The second generation is tried first, and m_link is connected when that fails. So with
    // bIsKartex2 set there is no open m_link, which Form_Unload relies on when it decides whether
    // to close it.
    if (IsKartex2_Connected()) {
        wait.setValue(100);
        bIsKartex2 = true;
    } else if (!m_link.Connect_Kartex()) {
        Form_Unload();
        return;
    }
    Form_Topmost();
    // Tab 1 is "Messreihen" for the first generation. For the second, tab 0 starts the fill, which
    // then replaces the tabs by "Messreihen" alone.
    if (bIsRcvDlg)
        selectTab(bIsKartex2 ? 0 : 1);
    else
        Refresh_SendList();
    // The fill may have found the device gone and closed the dialog; show() below would bring the
    // closed window back.
    if (m_unloaded)
        return;
    wait.hide();
    show();
    setWaitCursor(false);
    Timer1->stop();
}

void Dlg_KartexRcv::Form_Topmost() {
    show();
    raise();
}

bool Dlg_KartexRcv::IsKartex2_Connected() {
    // The qualifier is needed: the bare name would find this member and not the free function with
    // its two arguments.
    return kartex::IsKartex2_Connected(m_rapi, sKartex2Folder);
}

void Dlg_KartexRcv::selectTab(int index) {
    // setCurrentIndex sends no signal when the tab is current already, so the handler is called
    // directly then. Either way the list is filled once.
    if (TabStrip1->currentIndex() == index)
        TabStrip1_Click();
    else
        TabStrip1->setCurrentIndex(index);
}

QString Dlg_KartexRcv::currentTab() const {
    return TabStrip1->tabText(TabStrip1->currentIndex());
}

void Dlg_KartexRcv::TabStrip1_Click() {
    // The bar is locked during the fill, which can process events, so that a second tab change
    // cannot start another fill inside this one.
    TabStrip1->setEnabled(false);
    if (bIsSendDlg)
        Refresh_SendList();
    else if (bIsKartex2)
        Fill_Kartex2Files();
    else
        Fill_KartexFiles();
    // After a lost device the dialog is closing; the bar then stays locked and gets no focus.
    if (handheldState().bIsKartexDlg && !m_unloaded) {
        TabStrip1->setEnabled(true);
        if (TabStrip1->isVisible())
            TabStrip1->setFocus();
    }
}

void Dlg_KartexRcv::lvwKartex_ItemClick() {
    const bool selected = !lvwKartex->selectedItems().isEmpty();
    // isVisible() is false as well while the whole dialog is hidden, so selection changes during a
    // transfer enable nothing.
    if (btnDelete->isVisible())
        btnDelete->setEnabled(selected);
    if (btnReceive->isVisible())
        btnReceive->setEnabled(selected && currentTab() == QLatin1String("Messreihen"));
    if (btnSend->isVisible())
        btnSend->setEnabled(true);
}

void Dlg_KartexRcv::setListColumns(const QString &first) {
    // Numbers and dates are never cut: their columns are at least as wide as
    // their widest text.
    const QFontMetrics fm(lvwKartex->font());
    const int size = qMax(60, fm.horizontalAdvance(QStringLiteral("8888888")) + 16);
    const int date = qMax(90, fm.horizontalAdvance(QStringLiteral("88.88.8888 88:88")) + 16);
    lvwKartex->setColumnCount(3);
    lvwKartex->setHeaderLabels({first, QStringLiteral("Größe"), QStringLiteral("Datum")});
    lvwKartex->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    lvwKartex->setColumnWidth(1, size);
    lvwKartex->setColumnWidth(2, date);
    // The name column takes what is left, but at least 40 pixels. A list 297 wide with columns of
    // 60 and 110 leaves 297 - 60 - 110 - 20 = 107.
    lvwKartex->setColumnWidth(0, qMax(40, lvwKartex->width() - size - date - 20));
}

void Dlg_KartexRcv::setTabs(const QStringList &captions) {
    // The tab is remembered by its caption because its index can change with the new set:
    // "Messreihen" is 1 among three tabs and 0 when alone.
    const QString chosen = currentTab();
    // Removing and adding tabs would send currentChanged, whose handler fills the list and so
    // comes back to setTabs.
    const QSignalBlocker block(TabStrip1);
    while (TabStrip1->count() > 0)
        TabStrip1->removeTab(0);
    for (const QString &c : captions)
        TabStrip1->addTab(c);
    // indexOf gives -1 for a caption that no longer exists; qMax turns this into the first tab.
    TabStrip1->setCurrentIndex(qMax(0, captions.indexOf(chosen)));
}

void Dlg_KartexRcv::clearList() {
    lvwKartex->clearSelection();
    lvwKartex->clear();
    lvwKartex->viewport()->update();
}

void Dlg_KartexRcv::addRows(const DeviceListing &listing) {
    for (const DeviceFileRow &row : listing.rows) {
        // Created with the tree as parent, the item is appended to it and owned by it.
        auto *item = new QTreeWidgetItem(lvwKartex, {row.name, row.size, row.date});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (row.received)
            item->setIcon(0, ImageList1);
        item->setToolTip(0, row.name);
        // The shown name may be a converted one. selectedRows reads this back, so that the file
        // can be addressed by its own name on the device.
        item->setData(0, kDosNameRole, row.dosName);
    }
}

void Dlg_KartexRcv::unreadableFolder(const QString &folder, const QString &device) {
    // runTransfer leaves in m_folderTold the folder its run has already reported. The fill that
    // follows then stays quiet about it, and clearing the name limits this to one time.
    const bool told = folder.compare(m_folderTold, Qt::CaseInsensitive) == 0;
    m_folderTold.clear();
    if (!told)
        reportUnreadableFolder(device, folder,
                               QStringLiteral("Seine Dateien können nicht angezeigt werden."));
}

void Dlg_KartexRcv::placeHeading(const QString &text) {
    lblPC->setText(text);
    lblPC->move(imgKartex->geometry().right() + 1 + 10, imgKartex->y() + 7);
    lblPC->show();
}

// The timer and the dialog flag are dealt with before the message, so that a tick while it is open
// finds nothing to do. The dialog is closed on return, so a fill must leave at once.
void Dlg_KartexRcv::lostDevice(int message) {
    Timer1->stop();
    handheldState().bIsKartexDlg = false;
    hide();
    Zeige_Meldung(message, QString());
    Form_Unload();
}

void Dlg_KartexRcv::Fill_KartexFiles() {
    // Locked until the list is complete. The paths that lose the device do not unlock it, because
    // they close the dialog.
    btnCancel->setEnabled(false);
    setListColumns(QStringLiteral("Kartex"));
    imgKartex->show();
    imgKartex2->hide();
    QStringList tabs = {QStringLiteral("Masken"), QStringLiteral("Messreihen")};
    if (!bIsKartex2)
        tabs << QStringLiteral("Vergleiche");
    setTabs(tabs);
    clearList();
    // Also serves as the test that the device still answers: without a value the dialog closes
    // before any listing.
    const std::optional<QString> free = m_link.freeSpaceText();
    if (!free) {
        lostDevice(meldung::KartexVerbindung);
        return;
    }
    // The free space goes under the heading beside the picture.
    placeHeading(QStringLiteral("Kartex Dateien"));
    lblKartex->setText(*free);
    lblKartex->move(lblPC->x(), lblPC->geometry().bottom() + 3);
    lblKartex->show();
    btnReceive->hide();
    // Comes after setTabs, which may have moved the current tab, and before listFiles, which lists
    // the chosen path.
    m_link.choosePath(currentTab());
    if (currentTab() == QLatin1String("Messreihen"))
        btnReceive->show();
    sRcvFolder = receiveFolder();
    const DeviceListing listing =
        m_link.listFiles(sRcvFolder, currentTab() != QLatin1String("Vergleiche"));
    addRows(listing);
    if (listing.lost) {
        lostDevice(meldung::KartexVerbindung);
        return;
    }
    btnDelete->setEnabled(false);
    btnReceive->setEnabled(false);
    btnCancel->setEnabled(true);
    setWindowTitle(QStringLiteral("Kartex Empfangen/Löschen"));
    // Keeps what stands before the last backslash: "X:\ORDNER\*.DAT" would give "X:\ORDNER".
    const QString folder =
        m_link.sDevicePath.left(m_link.sDevicePath.lastIndexOf(QLatin1Char('\\')));
    if (listing.unreadable)
        unreadableFolder(folder, QStringLiteral("Kartex"));
    // The messages come last, when the rows stand and the buttons have their state.
    m_skippedTold.report(folder, listing.skipped);
}

void Dlg_KartexRcv::Fill_Kartex2Files() {
    btnCancel->setEnabled(false);
    setListColumns(QStringLiteral("Kartex"));
    imgKartex->hide();
    imgKartex2->show();
    // With this one caption the current tab is "Messreihen" from here on, whatever was chosen
    // before.
    setTabs({QStringLiteral("Messreihen")});
    clearList();
    lblKartex->hide();
    placeHeading(QStringLiteral("Kartex2 Dateien"));
    setWindowTitle(QStringLiteral("Kartex2 Empfangen/Löschen"));
    repaint();
    // Lets the emptied list and the new heading appear before the listing. A close can be among
    // the events handled here, hence the test that follows.
    platform::pumpEvents();
    if (m_unloaded)
        return;
    setWaitCursor(true);
    btnReceive->hide();
    if (currentTab() == QLatin1String("Messreihen")) {
        // The path is kept in m_link although this generation is reached through m_rapi: deleting
        // and receiving later take it from the same field.
        m_link.sDevicePath = sKartex2Folder + QStringLiteral("\\Neu\\*.ovd");
        btnReceive->show();
    }
    sRcvFolder = receiveFolder();
    const DeviceListing listing = listKartex2Files(m_rapi, m_link.sDevicePath, sRcvFolder);
    setWaitCursor(false);
    if (listing.lost) {
        lostDevice(meldung::Kartex2Verbindung);  // not an empty device: it is gone
        return;
    }
    addRows(listing);
    btnDelete->setEnabled(false);
    btnReceive->setEnabled(false);
    btnCancel->setEnabled(true);
    if (listing.unreadable)
        unreadableFolder(sKartex2Folder + QStringLiteral("\\Neu"), QStringLiteral("Kartex2"));
    m_skippedTold.report(sKartex2Folder + QStringLiteral("\\Neu"), listing.skipped);
}

void Dlg_KartexRcv::Form_Unload() {
    // The close button, Escape, "Beenden" and a lost device all end here, and one can follow
    // another. The flag makes the clean-up and the signal happen once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    hide();
    handheldState().bIsKartexDlg = false;
    platform::progress().hide();
    Timer1->stop();
    // m_link is used for the first generation alone. This also runs after a failed Connect_Kartex,
    // which comes here with bIsKartex2 false.
    if (!bIsKartex2 && (bIsRcvDlg || bIsSendDlg))
        m_link.close();
    setWaitCursor(false);
    // Receivers of the signal still find a living object. deleteLater waits for the event loop, so
    // the callers further up can read m_unloaded after this returns.
    emit unloaded();
    deleteLater();
}

void Dlg_KartexRcv::closeEvent(QCloseEvent *e) {
    e->accept();
    Form_Unload();
}

// QDialog calls this for Escape. The base version is not called, so that this way out does the
// same clean-up as the others.
void Dlg_KartexRcv::reject() {
    Form_Unload();
}

}  // namespace kartex

namespace kartex {

// --- send view -----------------------------------------------------------

void Dlg_KartexRcv::setSendColumns(SendTab tab) {
    // The columns are 80 and 30 (60) pixels wide, wider where a text would
    // not fit.
    const QFontMetrics fm(lvwKartex->font());
    const bool masks = tab == SendTab::Masken;
    const int file = qMax(80, fm.horizontalAdvance(QStringLiteral("WWWWWWWW")) + 12);
    // The third column holds a number of points on "Masken" and a date on the other tabs, so its
    // width is measured with a matching sample.
    const int third = masks ? qMax(30, fm.horizontalAdvance(QStringLiteral("8888")) + 14)
                            : qMax(60, fm.horizontalAdvance(QStringLiteral("88.88.88")) + 14);
    lvwKartex->setColumnCount(3);
    lvwKartex->setHeaderLabels({QStringLiteral("Schutzobjekt"), QStringLiteral("Kartex"),
                                masks ? QStringLiteral("MP") : QStringLiteral("Datum")});
    // Form_Load has been through setListColumns, which aligns this heading to the right for sizes;
    // here the column holds file names.
    lvwKartex->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    lvwKartex->setColumnWidth(1, file);
    lvwKartex->setColumnWidth(2, third);
    lvwKartex->setColumnWidth(0, qMax(40, lvwKartex->width() - file - third - 25));
}

void Dlg_KartexRcv::Refresh_SendList() {
    btnCancel->setEnabled(false);
    lvwKartex->hide();
    clearList();
    // The tab is read before setTabs runs below. setTabs keeps the current caption as long as it
    // is still in the new set.
    const SendTab tab = sendTabOf(currentTab());
    setSendColumns(tab);
    lblPrio->setVisible(tab == SendTab::Masken);
    cboPrio->setVisible(tab == SendTab::Masken);
    // Each refill sets the priority back to "nein", also the one after sending, so a filter holds
    // for one transfer.
    if (tab == SendTab::Masken)
        cboPrio->setCurrentIndex(0);
    lvwKartex->show();
    QStringList tabs = {QStringLiteral("Masken"), QStringLiteral("Messreihen")};
    if (!bIsKartex2)
        tabs << QStringLiteral("Vergleiche");
    setTabs(tabs);
    // Fills the list as well, through cboEigentuemer_Click, when the current area is found in the
    // tree.
    fillAreas();
    imgKartex->hide();
    imgKartex2->hide();
    if (bIsKartex2) {
        lblKartex->setText(QString());
        setWindowTitle(QStringLiteral("Kartex2 Senden"));
    } else {
        const std::optional<QString> free = m_link.freeSpaceText();
        // Without a value, the link's last result separates a silent device, which closes the
        // dialog, from a refusal, which does not. It has to be read before another call on m_link
        // can replace it.
        if (!free && m_link.lHcomResult == HCOM_NO_ANSWER) {
            lostDevice(meldung::KartexVerbindung);
            return;
        }
        // A refused answer shows the number it holds: none.
        lblKartex->setText(free.value_or(QStringLiteral("0 KB frei")));
        setWindowTitle(QStringLiteral("Kartex Senden"));
    }
    lblKartex->move(TabStrip1->x(), m_tabFrame->geometry().bottom() + 1 + 10);
    lblKartex->show();
    btnCancel->setEnabled(true);
}

// The areas of the main window's tree; the current area is chosen, which
// fills the list. Without areas in the tree the combo stays as it is.
void Dlg_KartexRcv::fillAreas() {
    const std::vector<std::pair<qint32, QString>> areas = treeAreas();
    if (areas.empty())
        return;
    cboEigentuemer->clear();
    for (const auto &[id, text] : areas)
        cboEigentuemer->addItem(text, id);
    // findData gives -1 for an area that is not in the tree. The combo box then shows no choice,
    // and the list stays empty.
    const int current = cboEigentuemer->findData(auswahl().BereichID);
    cboEigentuemer->setCurrentIndex(current);
    if (current >= 0)
        cboEigentuemer_Click();
}

void Dlg_KartexRcv::cboEigentuemer_Click() {
    // Cleared before the index is tested, so that without a choice no rows of the former area
    // remain.
    clearList();
    const int i = cboEigentuemer->currentIndex();
    if (i < 0)
        return;
    // The program's current area follows the dialog's choice.
    const qint32 bereich = cboEigentuemer->itemData(i).toInt();
    // The callback is optional; calling an empty one would throw.
    if (bereichGewaehlt)
        bereichGewaehlt(bereich, cboEigentuemer->itemText(i));
    const SendTab tab = sendTabOf(currentTab());
    // No value means that the database could not be read and leads to the message. An empty vector
    // is a valid result, an area without entries, and just leaves the list empty.
    const std::optional<std::vector<SendEntry>> entries =
        tab == SendTab::Masken ? Fill_SendMasken(bereich) : Fill_SendMessreihen(bereich);
    if (entries)
        addSendRows(*entries, tab);
    else
        platform::ui().msgBox(QStringLiteral("Die Masken und Messreihen des Bereichs können nicht "
                                             "aus der Datenbank gelesen werden.\r\n") +
                                  DB_LetzterFehler().meldung(),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QString::fromLatin1(KartexFiles::kTitle));
    lvwKartex->clearSelection();
    btnDelete->setEnabled(false);
    btnReceive->setEnabled(false);
    btnSend->setEnabled(false);
    btnCancel->setEnabled(true);
    // When the call comes from TabStrip1_Click the bar is still locked, and that method sets the
    // focus itself once it has unlocked it.
    if (TabStrip1->isEnabled() && TabStrip1->isVisible())
        TabStrip1->setFocus();
}

void Dlg_KartexRcv::addSendRows(const std::vector<SendEntry> &entries, SendTab tab) {
    // The items are made without a parent and handed over in one call, which also makes the tree
    // their owner, so the view takes them in one step and not row by row.
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(entries.size()));
    for (const SendEntry &e : entries) {
        auto *item = new QTreeWidgetItem(
            {e.objectName, e.file, tab == SendTab::Masken ? QString::number(e.points) : e.date});
        item->setToolTip(0, e.objectName);
        // What no column shows travels in data roles. selectedSendEntries builds the entries from
        // them, so a field the transfer needs has to be added in both places.
        item->setData(0, kObjectIdRole, e.objectId);
        item->setData(0, kTitleRole, e.title);
        item->setData(0, kSeriesIdRole, e.seriesId);
        item->setData(0, kSeriesDayRole, e.day);
        items << item;
    }
    lvwKartex->addTopLevelItems(items);
}

std::vector<SendEntry> Dlg_KartexRcv::selectedSendEntries() const {
    std::vector<SendEntry> entries;
    // Goes through the rows from the top, so the entries are sent in the order the list shows
    // them, not in the order they were selected.
    for (int i = 0; i < lvwKartex->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvwKartex->topLevelItem(i);
        if (!item->isSelected())
            continue;
        SendEntry e;
        e.objectName = item->text(0);
        e.file = item->text(1);
        e.objectId = item->data(0, kObjectIdRole).toInt();
        e.title = item->data(0, kTitleRole).toString();
        e.seriesId = item->data(0, kSeriesIdRole).toInt();
        e.date = item->text(2);
        e.day = item->data(0, kSeriesDayRole).toDate();
        entries.push_back(std::move(e));
    }
    return entries;
}

// Runs one of the two callables, the one for the connected generation, and waits for its end. On
// false the dialog is already closed, so the caller must return without showing or filling it.
bool Dlg_KartexRcv::runTransfer(const std::function<void(Kartex2Files &)> &second,
                                const std::function<void(KartexFiles &)> &first) {
    bool lost = false;
    if (bIsKartex2) {
        Kartex2Files files(m_rapi, sKartex2Folder);
        second(files);
        lost = files.lost();
    } else {
        KartexFiles files(m_link);
        first(files);
        lost = files.lost();
        // Remembered for unreadableFolder, so that the next fill does not report the same folder
        // again.
        m_folderTold = files.folderTold();
    }
    platform::progress().hide();
    if (lost)
        Form_Unload();  // the run showed message 20 or 36
    return !lost;
}

void Dlg_KartexRcv::btnSend_Click() {
    setWaitCursor(true);
    hide();
    platform::Progress &wait = platform::progress();
    wait.setRange(0, 100);
    wait.setValue(0);
    wait.setText(QStringLiteral("Datentransfer ..."));
    wait.show();
    btnSend->setEnabled(false);
    btnCancel->setEnabled(false);
    platform::pumpEvents();
    // Collected before the run, because Refresh_SendList clears the list. The lambdas may hold
    // these locals by reference, since runTransfer calls them before it returns.
    const std::vector<SendEntry> entries = selectedSendEntries();
    const SendTab tab = sendTabOf(currentTab());
    const int filter = priorityFilter(cboPrio->currentText());
    // No cursor is restored on this way out: Form_Unload has done it.
    if (!runTransfer([&](Kartex2Files &f) { f.sendFiles(entries, tab, filter); },
                     [&](KartexFiles &f) { f.sendFiles(entries, tab, filter); }))
        return;
    // Shown before the refill, not after it: if the device is gone by then the refill closes the
    // dialog, and a later show() would open it again.
    show();
    Refresh_SendList();
    setWaitCursor(false);
}

// --- receive view: delete and receive ------------------------------------

QList<DeviceFileRow> Dlg_KartexRcv::selectedRows() const {
    QList<DeviceFileRow> rows;
    for (int i = 0; i < lvwKartex->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvwKartex->topLevelItem(i);
        if (item->isSelected()) {
            DeviceFileRow row;
            row.name = item->text(0);
            row.size = item->text(1);
            // Taken from the role and not from the column, which may show a converted name. Date
            // and received mark are not filled in.
            row.dosName = item->data(0, kDosNameRole).toByteArray();
            rows << row;
        }
    }
    return rows;
}

bool Dlg_KartexRcv::confirmDelete(const QList<DeviceFileRow> &rows) const {
    const QTreeWidgetItem *current = lvwKartex->currentItem();
    // The number of rows chooses the wording: with three rows it speaks of the marked files, with
    // one it names the current row, or nothing if there is none.
    const QString question = rows.size() > 1 ? QStringLiteral("Sollen die markierten Dateien")
                                             : QStringLiteral("Soll die Datei: ") +
                                                   (current ? current->text(0) : QString());
    return Zeige_Meldung(meldung::MessreiheLoeschenFrage, question) == platform::ID_YES;
}

void Dlg_KartexRcv::refillDeviceList() {
    if (!bIsRcvDlg)
        return;
    if (bIsKartex2)
        Fill_Kartex2Files();
    else
        Fill_KartexFiles();
}

void Dlg_KartexRcv::btnDelete_Click() {
    hide();
    // Read before the refill below, which clears the list and the selection with it.
    const QList<DeviceFileRow> rows = selectedRows();
    const bool yes = confirmDelete(rows);
    bool lost = false;
    if (yes && bIsKartex2) {
        Kartex2Files files(m_rapi, sKartex2Folder);
        files.deleteFiles(rows, m_link.sDevicePath);
        // For this generation the run has told the loss itself, so the dialog closes here and the
        // refill is left out.
        if (files.lost()) {
            Form_Unload();  // message 36 told it
            return;
        }
    } else if (yes) {
        KartexFiles files(m_link);
        files.deleteFiles(rows);
        // The first generation does not close here. The refill asks the device for its free space,
        // gets no answer, and lostDevice tells the user and closes.
        lost = files.lost();
    }
    // A device that stopped answering closes the dialog in the fill.
    refillDeviceList();
    // The refill runs after a "no" as well and can itself find the device gone, so both flags are
    // tested before the dialog comes back.
    if (!m_unloaded && !lost)
        show();
}

void Dlg_KartexRcv::btnReceive_Click() {
    setWaitCursor(true);
    hide();
    platform::Progress &wait = platform::progress();
    wait.setText(QStringLiteral("Datentransfer ..."));
    wait.setValue(0);
    wait.repaint();
    btnDelete->setEnabled(false);
    btnReceive->setEnabled(false);
    btnCancel->setEnabled(false);
    if (!runTransfer(
            [&](Kartex2Files &f) {
                // sDevicePath is the path the last fill listed, so the selected names belong to
                // it. The list is not refilled before the run ends, so the selection can be read
                // here.
                f.receiveFiles(selectedRows(), m_link.sDevicePath, receiveFolder());
            },
            [&](KartexFiles &f) { f.receiveFiles(selectedRows(), receiveFolder()); }))
        return;
    show();
    // The refill compares the local copies with the device's times again, which gives the files
    // just received their mark.
    refillDeviceList();
    setWaitCursor(false);
}

}  // namespace kartex
