/*
 * Lets the user narrow down a measuring point through three dependent lists and stores it as
 * watched by the current station. Choosing an area refills the objects, and choosing an object
 * refills the points; each fill selects its first entry and calls the next handler itself. Every
 * entry carries its database ID as item data, which the next query or the insert uses. Confirming
 * checks the pair, inserts it, refreshes the main window, closes the dialog and then starts the
 * analysis.
 */
#include "dialogs/DlgLKS.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "decoding/DecodingLog.h"
#include "decoding/LKS.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WidgetUtils.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Sortierung.h"
#include "sitedb/Utils.h"

namespace {

const QString kTitel = QStringLiteral("Neuen Watchdog einfügen");

// The layout is given in twips.
QRect rechteck(int links, int oben, int breite, int hoehe) {
    // A twip is 1/1440 inch, so a box of 3015 by 315 twips comes to about 201 by 21 pixels at 96
    // dpi.
    return QRect(platform::twipsToPixels(links), platform::twipsToPixels(oben),
                 platform::twipsToPixels(breite), platform::twipsToPixels(hoehe));
}

// Runs a query of the dialog; a failure is logged and leaves the query
// without rows (a list stays empty).
QSqlQuery abfrage(const QString &sql, const QVariantList &werte, bool *ok = nullptr) {
    // Forward-only has to be set before the query is executed. Callers can therefore only step
    // through the rows once with next().
    QSqlQuery q(dbMain());
    q.setForwardOnly(true);
    const bool gut = SqlAusfuehren(q, sql, werte);
    if (ok)
        *ok = gut;
    // A failed query and one without matches look alike to the caller; only the ok flag tells them
    // apart.
    return q;
}

// The value of the chosen entry; 0 when none is chosen.
qint32 gewaehlt(const QComboBox *liste) {
    return liste->currentIndex() < 0 ? 0 : liste->currentData().toInt();
}

void hinweis(const QString &text) {
    platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitel);
}

}  // namespace

Dlg_LKS::Dlg_LKS(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Dlg_LKS"));
    setWindowTitle(kTitel);
    // The controls are placed by fixed coordinates without a layout, so the window must keep this
    // size to fit them.
    setFixedSize(platform::twipsToPixels(5340), platform::twipsToPixels(2295));

    const char *const texte[] = {"Bereich:", "Schutzobjekt:", "Messpunkt:"};
    const int oben[] = {120, 840, 1560};
    for (int i = 0; i < 3; ++i) {
        m_lbl[i] = new QLabel(QString::fromUtf8(texte[i]), this);
        m_lbl[i]->setObjectName(QStringLiteral("lblLKS%1").arg(i + 1));
        m_lbl[i]->setGeometry(rechteck(240, oben[i], 3015, 255));
    }

    m_eigentuemer = new QComboBox(this);
    m_eigentuemer->setObjectName(QStringLiteral("cbEigentuemer"));
    m_eigentuemer->setGeometry(rechteck(240, 360, 3015, 315));

    m_schutzobjekt = new QComboBox(this);
    m_schutzobjekt->setObjectName(QStringLiteral("cboSchutzobjekt"));
    m_schutzobjekt->setGeometry(rechteck(225, 1080, 3015, 315));

    m_messpunkte = new QComboBox(this);
    m_messpunkte->setObjectName(QStringLiteral("cboMesspunkte"));
    m_messpunkte->setEditable(true);
    // Typed text must not become an entry of its own: it would have no point ID as item data.
    // btnOK_Click matches the text against the existing entries instead.
    m_messpunkte->setInsertPolicy(QComboBox::NoInsert);
    m_messpunkte->setGeometry(rechteck(240, 1800, 4935, 330));
    // Fixed pitch keeps the type and location columns of the entries aligned.
    QFont schrift(QStringLiteral("Courier New"));
    schrift.setStyleHint(QFont::Monospace);
    schrift.setFixedPitch(true);
    schrift.setPointSizeF(8.25);
    m_messpunkte->setFont(schrift);

    m_ok = new QPushButton(QStringLiteral("Einfügen"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setGeometry(rechteck(3960, 240, 1215, 375));
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setGeometry(rechteck(3960, 960, 1215, 375));

    // This signal also fires when code changes the index, which is why the fill methods block it
    // while they rebuild the area and object lists.
    connect(m_eigentuemer, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Dlg_LKS::cbEigentuemer_Click);
    connect(m_schutzobjekt, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Dlg_LKS::cboSchutzobjekt_Click);
    connect(m_ok, &QPushButton::clicked, this, &Dlg_LKS::btnOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &Dlg_LKS::btnCancel_Click);

    // Form_Load.
    Fill_Eigentuemer();
    // With areas present, the call before has already filled the lists. This one matters when
    // there are none: Fill_Eigentuemer then skips its handler, and the object and point lists
    // still need their state set.
    Fill_Schutzobjekt();
}

QString Dlg_LKS::Eintragstext(const QVariant &nummer, const QVariant &typ, const QVariant &ort) {
    // Appending four blanks before cutting gives exactly four characters for short and long types
    // alike: 12, "LKS" and "Keller" become "12 LKS  Keller", and a type "ABCDEF" is shown as
    // "ABCD".
    return NullToStr(nummer).toString() + QLatin1Char(' ') +
           (NullToStr(typ).toString() + QStringLiteral("    ")).left(4) + QLatin1Char(' ') +
           NullToStr(ort).toString();
}

void Dlg_LKS::Fill_Eigentuemer() {
    QSqlQuery q =
        abfrage(QStringLiteral("SELECT ID, Name FROM Eigentuemer ORDER BY Name COLLATE DE"), {});
    {
        // Clearing the list and adding its first entry both change the current index. Unblocked,
        // each change would run the queries for the dependent lists while this one is half filled.
        const QSignalBlocker block(m_eigentuemer);
        m_eigentuemer->clear();
        while (q.next())
            m_eigentuemer->addItem(NullToStr(q.value(1)).toString(), q.value(0));
    }
    if (m_eigentuemer->count() > 0) {
        // The first addItem has already made entry 0 current, so this call changes nothing and
        // emits no signal. The handler is therefore called directly below.
        m_eigentuemer->setCurrentIndex(0);
        cbEigentuemer_Click();
    }
}

void Dlg_LKS::Fill_Schutzobjekt() {
    // Gives 0 when no area is chosen; the query then looks for objects with E_ID 0.
    const qint32 bereich = gewaehlt(m_eigentuemer);
    QSqlQuery q =
        abfrage(QStringLiteral(
                    "SELECT ID, Name FROM Schutzobjekte WHERE E_ID = ? ORDER BY Name COLLATE DE"),
                {bereich});

    {
        const QSignalBlocker block(m_schutzobjekt);
        m_schutzobjekt->clear();
        m_messpunkte->clear();
        // Disabled up front so that the early return for an area without objects leaves nothing to
        // confirm. Fill_Messpunkte enables it again once it has listed points.
        m_ok->setEnabled(false);
        while (q.next())
            m_schutzobjekt->addItem(NullToStr(q.value(1)).toString(), q.value(0));
    }
    if (m_schutzobjekt->count() == 0) {
        m_schutzobjekt->setEnabled(false);
        m_messpunkte->setEnabled(false);
        return;
    }
    m_schutzobjekt->setCurrentIndex(0);
    // Called by hand for the same reason as in Fill_Eigentuemer: index 0 is already current after
    // the blocked fill.
    cboSchutzobjekt_Click();
    m_schutzobjekt->setEnabled(true);
    m_lbl[1]->setEnabled(true);
}

void Dlg_LKS::Fill_Messpunkte() {
    const qint32 objekt = gewaehlt(m_schutzobjekt);
    // The entries below read these columns by position: 0 is the ID, 1 Nummer, 2 Typ and 4 Ort.
    // Inserting a column in between shifts them.
    QString sql =
        QStringLiteral("SELECT ID, Nummer, Typ, Meter, Ort FROM Messpunkte WHERE SO_ID = ?");
    // Works on the SQL text itself, so it has to come before the query is run.
    Grid_SetSortOrder(sql);
    QSqlQuery q = abfrage(sql, {objekt});

    // No handler is connected to this list, so it is refilled without a signal blocker.
    m_messpunkte->clear();
    while (q.next())
        m_messpunkte->addItem(Eintragstext(q.value(1), q.value(2), q.value(4)), q.value(0));
    if (m_messpunkte->count() == 0) {
        m_lbl[2]->setEnabled(false);
        m_messpunkte->setEnabled(false);
        m_ok->setEnabled(false);
        return;
    }
    m_messpunkte->setCurrentIndex(0);
    m_messpunkte->setEnabled(true);
    m_ok->setEnabled(true);
    m_lbl[2]->setEnabled(true);
}

void Dlg_LKS::cbEigentuemer_Click() {
    Fill_Schutzobjekt();
}

void Dlg_LKS::cboSchutzobjekt_Click() {
    Fill_Messpunkte();
}

void Dlg_LKS::btnOK_Click() {
    // The entry the point text names: the chosen one while its text stands,
    // else the first entry with exactly that text.
    int eintrag = m_messpunkte->currentIndex();
    const QString text = m_messpunkte->currentText();
    // Keeping the chosen index while the text still matches matters when two points share the same
    // text: a search by text would return the first of them, not the one picked.
    if (eintrag < 0 || m_messpunkte->itemText(eintrag) != text)
        eintrag = m_messpunkte->findText(text, Qt::MatchExactly);
    if (eintrag < 0) {
        hinweis(QStringLiteral("Bitte einen Messpunkt aus der Liste wählen."));
        return;
    }
    // Read at the moment of the click, not when the dialog was built, so the pair belongs to the
    // station current now.
    const qint32 station = auswahl().MPID;
    // Taken from the entry found above, which after an edit need not be the list's current one.
    const qint32 punkt = m_messpunkte->itemData(eintrag).toInt();

    if (punkt == station) {
        hinweis(QStringLiteral("Eine LKS-Station kann sich nicht selbst überwachen."));
        return;
    }
    bool ok = false;
    QSqlQuery vorhanden = abfrage(
        QStringLiteral("SELECT count(*) FROM MP_Watchdog WHERE MP_ID = ? AND MPWATCH_ID = ?"),
        {station, punkt}, &ok);
    // A failed check does not return here; it falls through to the error branch below, where ok is
    // still false.
    if (ok && vorhanden.next() && vorhanden.value(0).toInt() > 0) {
        hinweis(QStringLiteral("Dieser Messpunkt wird von der LKS-Station schon überwacht."));
        return;
    }
    // Releases the finished SELECT before the same connection writes to the table it read.
    vorhanden.finish();

    QSqlQuery einf(dbMain());
    // When the check failed, the short circuit skips the INSERT, so a pair is not stored without
    // knowing whether it already exists. The message then takes its error from the check query,
    // otherwise from the insert.
    if (!ok || !SqlAusfuehren(einf,
                              QStringLiteral("INSERT INTO MP_Watchdog (MP_ID, MPWATCH_ID) "
                                             "VALUES (?, ?)"),
                              {station, punkt})) {
        const QSqlError fehler = ok ? einf.lastError() : vorhanden.lastError();
        hinweis(QStringLiteral("Der Watchdog konnte nicht gespeichert werden:\r\n") +
                DB_Fehler(fehler).meldung());
        done(QDialog::Rejected);
        return;
    }

    // Without main services only the refresh is skipped; the pair is stored already and the
    // analysis still runs.
    if (MainServices *s = mainServices()) {
        s->refreshData();
        if (QWidget *haupt = s->window())
            haupt->repaint();
    }
    // Ends the dialog but not this function. The two lines after it still run, and they use no
    // member of the dialog.
    done(QDialog::Accepted);
    // Reset before the call, so that LKS_Analyse starts with this value at 0.
    lksZustand().LKS_AnalyseAktuell = 0;
    LKS_Analyse();
}

void Dlg_LKS::btnCancel_Click() {
    done(QDialog::Rejected);
}
