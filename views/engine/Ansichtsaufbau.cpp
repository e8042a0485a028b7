// The build of a view the user asked for (a node's click, a tab's) without
// waiting for another program's lock on the window thread, and a view whose
// lookups failed shown as not read rather than with what is missing.
#include <QShortcut>
#include <QTimer>

#include <optional>

#include "sitedb/LesenOhneWarten.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/EngineLog.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/TableEngine.h"

namespace views {

void TableEngine::baue(Aufbau aufbau, bool nochmal) {
    if (m_aufbau) {
        aufbau();
        return;
    }
    vergissOffeneAnsicht();
    // A lock that lasts is logged once, not at every try.
    std::optional<DbOhneLog> still;
    if (nochmal)
        still.emplace();
    const Selection vorher = auswahl();
    bool gescheitert = false;
    bool gesperrt = false;
    QString hinweis;
    {
        LesenOhneWarten lesen;
        m_aufbau = &lesen;
        m_aufbauAngewandt = m_aufbauVerweigert = false;
        aufbau();
        m_aufbau = nullptr;
        // What failed after the view was applied is the table's own to
        // tell (its rows are read on as a further block is).
        gescheitert = lesen.gescheitert() && (m_aufbauVerweigert || !m_aufbauAngewandt);
        gesperrt = lesen.nurGesperrt();
        if (gescheitert)
            hinweis = lesen.hinweis();
    }
    if (!gescheitert)
        return;
    if (!nochmal)
        qCInfo(lcEngine) << "view not read:" << hinweis;
    // Nothing the failed lookups left behind is taken for the selection.
    auswahlMelden(vorher);
    ViewFlags &f = flags();
    f.bObjektGewaehlt = f.bBereichGewaehlt = f.bKKSTabAktiv = false;
    f.bSensorPgmErlaubt = f.bGrafikMoeglich = false;
    f.bDruckGrafik = f.bDruckTabelle = false;
    m_offenerAufbau = std::move(aufbau);
    m_ansichtHinweis.clear();
    zeigeNichtGelesen(hinweis, gesperrt);
    if (m_form)
        m_form->Menu_Refresh();
    if (gesperrt)
        m_nochmal->start();
}

void TableEngine::zeigeNichtGelesen(const QString &hinweis, bool wartet) {
    GridView *g = m_form ? m_form->grid() : nullptr;
    // The view before goes (its rows, columns and heading are not the
    // ones asked for); a wait that ends leaves the view as it is.
    if (!m_offenerAufbau || m_ansichtHinweis.isEmpty()) {
        m_data->lasseZeilenLos();
        m_data->setSql(SqlDef());
        m_model->reload();
        Grid_ResetColumns(0, Links);
        if (g)
            g->applyColumnLayout();
        if (m_form) {
            HeaderDef h;
            h.layout = HeaderLayout::None;
            h.setHeading(QStringLiteral("Nicht gelesen"), 140);
            m_form->showHeader(h);
        }
    }
    m_ansichtHinweis = hinweis;
    m_ansichtWartet = wartet;
    // The cause first: the status line cuts the end where it is narrow.
    const QString text =
        hinweis + (wartet ? QStringLiteral(" Die Ansicht wird gelesen, sobald die Datenbank frei "
                                           "ist (Esc bricht ab).")
                          : QStringLiteral(" Aktualisieren (F5) liest die Ansicht neu."));
    if (m_form) {
        m_lesestand = text;
        m_gesagterFehler.clear();
        m_form->zeigeTabellenstand(text, !wartet);
    }
    if (g) {
        if (wartet)
            g->setCursor(Qt::WaitCursor);
        else
            g->unsetCursor();
    }
    if (m_ansichtEsc)
        m_ansichtEsc->setEnabled(wartet);
}

void TableEngine::vergissOffeneAnsicht() {
    m_nochmal->stop();
    if (!m_offenerAufbau && !m_ansichtWartet)
        return;
    m_offenerAufbau = nullptr;
    if (m_ansichtWartet) {
        m_ansichtWartet = false;
        if (GridView *g = m_form ? m_form->grid() : nullptr)
            g->unsetCursor();
    }
    if (m_ansichtEsc)
        m_ansichtEsc->setEnabled(false);
}

void TableEngine::brichAnsichtAb() {
    if (!m_offenerAufbau || !m_ansichtWartet)
        return;
    m_nochmal->stop();
    zeigeNichtGelesen(m_ansichtHinweis, false);
}

}  // namespace views
