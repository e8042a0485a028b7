#include "sitedb/Kombinieren.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <QVariant>
#include <QtDebug>

#include "platform/Waiter.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Log.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Utils.h"

QString sMessreihe1;
qint32 lMessreihe1ID = 0;
QString sMessreihe2;
qint32 lMessreihe2ID = 0;
bool bCombineAktiv = false;

namespace {

std::function<void(Dlg_Combine &)> g_runner;

// Columns copied from the chosen source row.
const char *const kWerte[] = {"Kan1E", "Kan1A", "Kan1AC", "Kan2E", "Kan2A",     "StromE", "StromA",
                              "MikE",  "MikA",  "Res",    "RRohr", "Kommentar", "QM"};
// The values of which one must be set for the first series' row to be taken.
const char *const kEntscheidend[] = {"Kan1E", "Kan1A", "Kan2E", "Kan2A", "StromE", "StromA"};

QString wertSpalten() {
    QStringList s;
    for (const char *c : kWerte)
        s << QLatin1String(c);
    return s.join(QStringLiteral(", "));
}

// The first value row of point `mp` in series `reihe`; empty when none.
bool ersteZeile(qint64 mp, qint32 reihe, QSqlRecord *zeile, bool *gefunden) {
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(
            q,
            QStringLiteral(
                "SELECT %1 FROM MP_MW WHERE MP_ID = ? AND MessreiheID = ? ORDER BY ID LIMIT 1")
                .arg(wertSpalten()),
            {mp, reihe}))
        return false;
    *gefunden = q.next();
    if (*gefunden)
        *zeile = q.record();
    return true;
}

bool hatGleichstromwert(const QSqlRecord &r) {
    for (const char *c : kEntscheidend)
        if (!r.value(QLatin1String(c)).isNull())
            return true;
    return false;
}

// Writes the merged series; `neueId` receives its ID.
bool schreibeKombination(qint32 reihe1, qint32 reihe2, qint32 objekt, qint32 *neueId) {
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    if (!t.ok())
        return false;

    QSqlQuery q(db);
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT Titel, Datum, QMInfo FROM Messreihen WHERE ID = ?"),
                       {reihe1}))
        return false;
    if (!q.next()) {
        return LogFehler("Kombiniere_Messreihen",
                         QStringLiteral("series %1 not found").arg(reihe1));
    }
    const QString titel1 = q.value(0).toString();
    const QVariant datum = q.value(1);
    const QVariant qmInfo = q.value(2);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Titel FROM Messreihen WHERE ID = ?"), {reihe2}))
        return false;
    if (!q.next()) {
        return LogFehler("Kombiniere_Messreihen",
                         QStringLiteral("series %1 not found").arg(reihe2));
    }
    const QString titel2 = q.value(0).toString();

    const QString titel = titel1.left(15) + QLatin1Char('+') + titel2.left(15);
    if (!SqlAusfuehren(
            q, QStringLiteral("INSERT INTO Messreihen (Titel, Datum, QMInfo) VALUES (?, ?, ?)"),
            {titel, datum, qmInfo}))
        return false;
    const qint32 neu = q.lastInsertId().toInt();

    std::vector<qint64> punkte;
    if (!SqlAusfuehren(q, QStringLiteral("SELECT ID FROM Messpunkte WHERE SO_ID = ?"), {objekt}))
        return false;
    while (q.next())
        punkte.push_back(q.value(0).toLongLong());

    QStringList platz;
    for (size_t i = 0; i < std::size(kWerte); ++i)
        platz << QStringLiteral("?");
    QSqlQuery einf(db);
    if (!SqlVorbereiten(einf,
                        QStringLiteral("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp, %1) "
                                       "VALUES (?, ?, ?, 1, %2)")
                            .arg(wertSpalten(), platz.join(QStringLiteral(", ")))))
        return false;

    for (qint64 mp : punkte) {
        QSqlRecord r1, r2;
        bool hat1 = false, hat2 = false;
        if (!ersteZeile(mp, reihe1, &r1, &hat1) || !ersteZeile(mp, reihe2, &r2, &hat2))
            return false;
        if (!hat1 && !hat2)
            continue;
        const QSqlRecord &quelle = hat1 && (!hat2 || hatGleichstromwert(r1)) ? r1 : r2;
        QVariantList werte{mp, neu, datum};
        for (const char *c : kWerte)
            werte << quelle.value(QLatin1String(c));
        if (!SqlAusfuehren(einf, werte))
            return false;
    }
    if (!t.commit())
        return false;
    *neueId = neu;
    return true;
}

void busy(bool an) {
    if (MainServices *s = mainServices())
        s->setBusyCursor(an);
}

}  // namespace

// ---------------------------------------------------------------------------

Dlg_Combine::Dlg_Combine(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Dlg_Combine"));
    setWindowTitle(QStringLiteral("Messreihen zusammenführen"));

    m_lbl[0] = new QLabel(QStringLiteral("Aktuelle Messreihe :"), this);
    m_lbl[0]->setObjectName(QStringLiteral("lblCombine_0"));
    m_txt = new QLineEdit(this);
    m_txt->setObjectName(QStringLiteral("txtMessreihe1"));
    m_txt->setReadOnly(true);
    m_lbl[1] = new QLabel(QStringLiteral("Zusammenführen mit Messreihe :"), this);
    m_lbl[1]->setObjectName(QStringLiteral("lblCombine_1"));
    m_cbo = new QComboBox(this);
    m_cbo->setObjectName(QStringLiteral("cboMessreihe2"));
    m_cbo->setEditable(false);
    m_cbo->setMinimumContentsLength(30);

    m_ok = Util_Knopf(this, QStringLiteral("OK"), QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = Util_Knopf(this, QStringLiteral("Abbrechen"), QStringLiteral("btnCancel"));
    QHBoxLayout *knoepfe = Util_Knopfzeile({m_ok, m_cancel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lbl[0]);
    layout->addWidget(m_txt);
    layout->addWidget(m_lbl[1]);
    layout->addWidget(m_cbo);
    layout->addLayout(knoepfe);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &Dlg_Combine::accept);
    connect(m_cancel, &QPushButton::clicked, this, &Dlg_Combine::reject);

    m_txt->setText(sMessreihe1);
    sMessreihe2.clear();
    bCombineAktiv = true;
}

Dlg_Combine::~Dlg_Combine() {
    bCombineAktiv = false;
}

int Dlg_Combine::Fill_Liste(qint32 soId) {
    QComboBox alle;
    Fill_Messreihen(soId, &alle);
    m_cbo->clear();
    for (int i = 1; i < alle.count(); ++i)
        if (alle.itemText(i) != sMessreihe1)
            m_cbo->addItem(alle.itemText(i), alle.itemData(i));
    if (m_cbo->count() > 0)
        m_cbo->setCurrentIndex(0);
    return m_cbo->count();
}

void Dlg_Combine::accept() {
    bCombineAktiv = false;
    sMessreihe2 = m_cbo->currentText();
    lMessreihe2ID = m_cbo->currentData().toInt();
    QDialog::accept();
}

void Dlg_Combine::reject() {
    sMessreihe2.clear();
    QDialog::reject();
}

void Dlg_Combine::done(int r) {
    QDialog::done(r);
    bCombineAktiv = false;
}

void setCombineDialogRunner(std::function<void(Dlg_Combine &)> runner) {
    g_runner = std::move(runner);
}

// ---------------------------------------------------------------------------

bool Kombiniere_Messreihen() {
    MainServices *s = mainServices();
    QComboBox *cboGrid = s ? s->cboGrid() : nullptr;
    if (!cboGrid || cboGrid->currentIndex() < 1)
        return true;
    sMessreihe1 = cboGrid->currentText();
    lMessreihe1ID = cboGrid->currentData().toInt();
    QWidget *haupt = s->window();

    {
        Dlg_Combine dlg(haupt);
        if (haupt) {
            const QRect g = haupt->geometry();
            dlg.move(g.left() + g.width() / 5, g.top() + g.height() / 5);
        }
        if (dlg.Fill_Liste(auswahl().SObjektID) == 0)
            return true;
        while (bCombineAktiv) {
            if (g_runner)
                g_runner(dlg);
            else
                dlg.exec();
        }
        dlg.hide();
    }
    if (haupt)
        haupt->activateWindow();
    if (sMessreihe2.isEmpty())
        return true;

    busy(true);
    if (haupt)
        haupt->repaint();
    platform::pumpEvents();
    qint32 neu = 0;
    const bool ok = schreibeKombination(lMessreihe1ID, lMessreihe2ID, auswahl().SObjektID, &neu);
    busy(false);
    if (!ok)
        return false;

    Fill_Messreihen(auswahl().SObjektID, cboGrid);
    const int index = cboGrid->findData(neu);
    if (index >= 0)
        cboGrid->setCurrentIndex(index);
    return true;
}
