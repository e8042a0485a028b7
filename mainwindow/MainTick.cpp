// The main timer's tick: start-up finished on the first tick, then the modem
// served, its state shown, one received message decoded, the send progress
// shown and new data refreshed.
#include <QApplication>
#include <QComboBox>
#include <QStatusBar>
#include <QTreeWidgetItemIterator>

#include "decoding/LKS.h"
#include "decoding/MainLoop.h"
#include "gsm/DataCall.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmState.h"
#include "gsm/RS232.h"
#include "gsm/SerialLink.h"
#include "gsm/SmsQueue.h"
#include "handheld/HandheldState.h"
#include "handheld/HandheldWindow.h"
#include "mainwindow/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Settings.h"
#include "mainwindow/Splash.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/ToolDispatcher.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/TreeView1.h"
#include "mainwindow/ViewFlags.h"
#include "platform/Progress.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewTabs.h"

namespace mainwindow {

namespace {

const QString kStatus = QStringLiteral("Status");
const QString kSignal = QStringLiteral("Signal");
const QString kSms = QStringLiteral("Sms");
constexpr int kCounterMax = 100;
const QLatin1String kSendText("Sendevorgang !");
const QLatin1String kSendRest("   Verbleibende SMS : ");

}  // namespace

void MainWindow::Timer1_Timer() {
    if (!m_timerEnabled)
        return;
    // dbMain is lent to a commit's thread (an import's): the tick, which
    // reads and writes it, waits for the next.
    if (DB_MainVerliehen())
        return;
    if (++iTimerCounter > kCounterMax)
        iTimerCounter = 0;
    if (iTimerCounter == 1)
        iSignalAlt = 99;

    if (!isMinimized()) {
        // Lowering this window would hide it behind other programs under X11:
        // the progress window comes to the front instead.
        if (platform::progress().isVisible())
            platform::progress().raise();
    } else if (handheldState().bIsKartexDlg && m_handheld) {
        m_handheld->setDialogVisible(false);
    }

    if (MainFlags.bFirstTick) {
        FirstTick();
        return;
    }

    m_tools->setEnabled(QStringLiteral("miGetNewSMS"), GSM_GetModemState() == GSM_MODEM_READY);
    m_loop->setModemActive(viewFlags().bModemAktiv);
    showModemState();
    m_panels->setText(kSms, QString::number(m_loop->smsCount()));
    if (m_loop->receiveStep())
        iTimerCounter = 0;
    showSendProgress();
    m_loop->sendErrorStep();
    m_loop->refreshStep();
    // A stored message added a sensor or changed its mains state, or new
    // data was shown: the sensor tree follows once the message is complete.
    if (MainFlags.bSensorbaumNeu)
        fillSensorTree();
}

void MainWindow::showModemState() {
    QString text;
    if (!viewFlags().bModemAktiv) {
        m_loop->modemStep();
        m_panels->setVisible(kSignal, false);
        m_panels->setVisible(kSms, false);
        m_tools->setEnabled(QStringLiteral("miGetNewSMS"), false);
        text = QStringLiteral("Modem inaktiv");
    } else {
        m_panels->setVisible(kSignal, true);
        m_panels->setVisible(kSms, true);
        m_loop->modemStep();
        const GsmModemState modem = GSM_GetModemState();
        const GsmRegState reg = GSM_GetRegStatus();
        if (modem == GSM_MODEM_TESTING) {
            text = QStringLiteral("Teste Modem");
        } else if (modem == GSM_MODEM_MISSING) {
            text = QStringLiteral("Kein Modem");
            m_panels->setIcon(kSignal, QString());
        } else if (modem == GSM_MODEM_READY && reg == GSM_REG_UNKNOWN) {
            text = QStringLiteral("GSM = ?");
        } else if (modem == GSM_MODEM_READY && reg == GSM_REG_NOT_REGISTERED) {
            text = QStringLiteral("GSM testen");
            m_panels->setIcon(kSignal, iTimerCounter % 2 ? QString() : QStringLiteral("Signal1"));
        } else if (modem == GSM_MODEM_READY && (reg == GSM_REG_HOME || reg == GSM_REG_ROAMING)) {
            text = reg == GSM_REG_HOME ? QStringLiteral("GSM registriert")
                                       : QStringLiteral("GSM Roaming");
            if (GSM_IsDataCall())
                text = QStringLiteral("Datentransfer");
            const qint16 level = GSM_GetSignal();
            if (level != iSignalAlt) {
                m_panels->setIcon(kSignal, signalIconKey(level));
                iSignalAlt = level;
            }
        }
        text += waitDots(GSM_GetWaitTicks());
    }
    m_panels->setText(kStatus, text);
}

void MainWindow::showSendProgress() {
    platform::Progress &wait = platform::progress();
    const int queued = GSM_SendQueueCount();
    if (queued != 0 && Ist_Hauptfenster_aktiv()) {
        const QString text = kSendText + kSendRest + QString::number(queued);
        wait.setText(text);
        wait.repaint();
        if (Ist_Hauptfenster_aktiv()) {
            wait.show();
            wait.setText(text);
            wait.setBarVisible(false);
            if (!m_sendCursor) {
                setBusyCursor(true);
                m_sendCursor = true;
            }
        }
    }
    if (queued == 0 && wait.isVisible() &&
        wait.text().left(8).toUpper() == QLatin1String("SENDEVOR")) {
        wait.setText(QString());
        wait.hide();
        if (m_sendCursor) {
            setBusyCursor(false);
            m_sendCursor = false;
        }
    }
}

void MainWindow::FirstTick() {
    if (!m_serial) {
        m_serial = new QSerialPortLink(this);
        // The port's events reach the driver; its input goes to the modem
        // input parser (replies, received messages, data calls).
        connect(m_serial, &SerialLink::commEvent, this, [](int event) { MSComm1_OnComm(event); });
        GSM_InstallDataCall();
    }
    GSM_ConfigureFromSettings(iComPort, m_serial);
    MainFlags.bFirstTick = false;

    m_engine->apply(views::ViewBuilders::area().Grid_ShowEigentuemer());
    Form_Resize();
    iTimerCounter = 0;
    m_loop->resetSmsCount();
    m_splash->close();

    m_panels->setIcon(kSms, QStringLiteral("Mail"));
    m_panels->setText(kStatus, QStringLiteral("Modem inaktiv"));
    statusBar()->repaint();

    // The rows added or changed since the last removal; the menu command
    // goes over all rows.
    if (iniSettings().bStartClrDuplicate)
        Loesche_Duplikate(DuplikatUmfang::Neu);
    if (Programm.KundenProfil == QLatin1String("ZEB"))
        LKS_Analyse();
    Menu_Refresh();

    if (m_commandLine.raw.isEmpty() && !iniSettings().bStartModem)
        return;
    firstTickCommandLine();
}

void MainWindow::showObjectOfCommandLine() {
    const QString wanted = m_commandLine.object.toUpper();
    // The nodes as they are now; showing one may fill others in.
    QStringList keys;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        keys << NavTree::key(*it);
    for (const QString &key : keys) {
        QTreeWidgetItem *node = m_tree->node(key);
        if (!node || node->text(0).toUpper() != wanted)
            continue;
        if (QTreeWidgetItem *parent = node->parent()) {
            // Expanding an object refills its points: the node found above
            // may be gone, its key names the new one.
            parent->setExpanded(true);
            node = m_tree->node(key);
            if (!node)
                continue;
        }
        m_tree->selectNode(node);
        TreeView1_ShowNode(node, *this);
        if (m_tabs->tabCount() >= 2)
            m_tabs->select(2);
    }
    if (!m_commandLine.hasDatum)
        return;
    QComboBox *series = cboGrid();
    if (!series || series->count() <= 1)
        return;
    // The series of that day, however its year is written ("12.03.06" is
    // the series of 12.03.2006); a value that is no date by its first 8
    // characters.
    const QDate date = Lies_Datum(m_commandLine.datum).date();
    for (int i = 0; i < series->count(); ++i) {
        const QString text = series->itemText(i);
        const bool same = date.isValid()
                              ? Lies_Datum(text.section(QLatin1Char(','), 0, 0)).date() == date
                              : text.left(8) == m_commandLine.datum.left(8);
        if (same)
            chooseSeries(i);
    }
}

void MainWindow::firstTickCommandLine() {
    if (m_commandLine.hasObject)
        showObjectOfCommandLine();
    if (m_commandLine.modem0) {
        viewFlags().bModemAktiv = false;
        iniSettings().bStartModem = false;
        m_dispatcher->showModemTools(false);
        GSM_SetComPort(iComPort);
        GSM_SetModemTyp(iModemTyp);
    }
    // Another Corvane has the folder and its modem (told at the start): off,
    // as with /MODEM=0, but the modem setting of the folder stays as it is.
    if (GSM_FolderElsewhere()) {
        viewFlags().bModemAktiv = false;
        m_dispatcher->showModemTools(false);
        return;
    }
    if (iniSettings().bStartModem || m_commandLine.modem1) {
        viewFlags().bModemAktiv = true;
        iniSettings().bStartModem = true;
        m_dispatcher->showModemTools(true);
        GSM_SetComPort(iComPort);
        GSM_SetModemTyp(iModemTyp);
        if (!GSM_OpenModem()) {
            qCInfo(lcMainWindow) << "modem could not be opened on port" << iComPort;
            viewFlags().bModemAktiv = false;
            m_dispatcher->showModemTools(false);
        }
    }
}

}  // namespace mainwindow
