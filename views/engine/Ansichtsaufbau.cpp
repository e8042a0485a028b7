// The build of a view the user asked for (a node's click, a tab's) without
// waiting for another program's lock on the window thread, and a view whose
// lookups failed shown as not read rather than with what is missing.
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
#include "views/engine/ViewTabs.h"

namespace views {

namespace {

// What the sign says first: that the view is not read and what comes of it.
QString ansage(bool wartet) {
    return wartet ? QStringLiteral("Nicht gelesen – die Ansicht kommt von selbst, sobald die "
                                   "Datenbank frei ist (Esc bricht ab).")
                  : QStringLiteral("Nicht gelesen – Aktualisieren (F5) liest die Ansicht neu.");
}

// The status line's sign: the words that matter before the cause and the
// file, which the line cuts where it is narrow (its tip holds the whole).
QString zeichentext(const QString &hinweis, bool wartet) {
    return ansage(wartet) + QLatin1Char(' ') + hinweis;
}

}  // namespace

void TableEngine::baue(Aufbau aufbau, Aufbauart art) {
    if (m_aufbau) {
        aufbau();
        return;
    }
    versuche(std::move(aufbau), art, false);
}

void TableEngine::versuche(Aufbau aufbau, Aufbauart art, bool vonSelbst) {
    m_nochmal->stop();
    // The user's build: the view waited for before is wanted no more.
    if (!vonSelbst)
        vergissOffeneAnsicht();
    // A lock that lasts is logged once, not at every try.
    std::optional<DbOhneLog> still;
    if (vonSelbst)
        still.emplace();
    const Selection vorher = auswahl();
    bool gescheitert = false;
    bool gesperrt = false;
    QString hinweis;
    {
        LesenOhneWarten lesen;
        m_aufbau = &lesen;
        m_vonSelbst = vonSelbst;
        m_aufbauAngewandt = m_aufbauVerweigert = false;
        aufbau();
        m_aufbau = nullptr;
        m_vonSelbst = false;
        // What failed after the view was applied is the table's own to
        // tell (its rows are read on as a further block is).
        gescheitert = lesen.gescheitert() && (m_aufbauVerweigert || !m_aufbauAngewandt);
        gesperrt = lesen.nurGesperrt();
        if (gescheitert)
            hinweis = lesen.hinweis();
    }
    if (!gescheitert) {
        vergissOffeneAnsicht();
        return;
    }
    if (!vonSelbst)
        qCInfo(lcEngine) << "view not read:" << hinweis;
    // Nothing the failed lookups left behind is taken for the selection.
    auswahlMelden(vorher);
    ViewFlags &f = flags();
    f.bObjektGewaehlt = f.bBereichGewaehlt = f.bKKSTabAktiv = false;
    f.bSensorPgmErlaubt = f.bGrafikMoeglich = false;
    f.bDruckGrafik = f.bDruckTabelle = false;
    m_offenerAufbau = std::move(aufbau);
    m_offeneArt = art;
    zeigeNichtGelesen(hinweis, gesperrt);
    if (m_form)
        m_form->Menu_Refresh();
    if (gesperrt)
        m_nochmal->start();
}

void TableEngine::zeigeNichtGelesen(const QString &hinweis, bool wartet) {
    // A try by itself that failed as the one before leaves the sign as it
    // is: nothing of it moves, the hourglass stays.
    if (!m_ansichtHinweis.isEmpty() && hinweis == m_ansichtHinweis && wartet == m_ansichtWartet)
        return;
    GridView *g = m_form ? m_form->grid() : nullptr;
    // The view before goes (its rows, columns, heading and tabs are not
    // the ones asked for); a wait that ends leaves the view as it is.
    if (m_ansichtHinweis.isEmpty()) {
        m_data->lasseZeilenLos();
        m_data->setSql(SqlDef());
        m_model->reload();
        Grid_ResetColumns(0, Links);
        if (g)
            g->applyColumnLayout();
        // The tabs shown were another node's; another tab of the same
        // node stays to be chosen.
        if (m_form && m_form->tabs() && m_offeneArt == Aufbauart::Ansicht)
            m_form->tabs()->setVisible(false);
    }
    m_ansichtHinweis = hinweis;
    m_ansichtWartet = wartet;
    m_zeichenAnsicht = m_state.angewendet;
    if (m_form) {
        zeigeUeberschrift(ansage(wartet));
        m_lesestand = zeichentext(hinweis, wartet);
        m_gesagterFehler.clear();
        m_form->zeigeTabellenstand(m_lesestand, !wartet);
    }
    if (g) {
        if (wartet)
            g->setCursor(Qt::WaitCursor);
        else if (!g->wartetAufZeilen())
            g->unsetCursor();
    }
    if (m_form)
        m_form->ansichtsstandGeaendert();
}

void TableEngine::vergissOffeneAnsicht() {
    m_nochmal->stop();
    if (!m_offenerAufbau && m_ansichtHinweis.isEmpty())
        return;
    // The status line told the sign: it tells the rows again (a view
    // applied since told its own).
    const bool standZeigtZeichen = !m_ansichtHinweis.isEmpty() &&
                                   m_lesestand == zeichentext(m_ansichtHinweis, m_ansichtWartet);
    GridView *g = m_form ? m_form->grid() : nullptr;
    if (g && m_ansichtWartet && !g->wartetAufZeilen())
        g->unsetCursor();
    m_offenerAufbau = nullptr;
    m_ansichtHinweis.clear();
    m_ansichtWartet = false;
    // No view came since: the table, still empty, says no more than that.
    if (m_form && m_state.angewendet == m_zeichenAnsicht)
        zeigeUeberschrift(QStringLiteral("Nicht gelesen"));
    if (standZeigtZeichen) {
        m_lesestand.clear();
        m_gesagterFehler.clear();
        if (m_form)
            m_form->zeigeTabellenstand(QString(), false);
        zeigeLesestand();
    }
    if (m_form)
        m_form->ansichtsstandGeaendert();
}

void TableEngine::zeigeUeberschrift(const QString &text) {
    HeaderDef h;
    h.layout = HeaderLayout::None;
    h.setHeading(text, 140);
    m_form->showHeader(h);
}

void TableEngine::brichAnsichtAb() {
    if (!m_offenerAufbau || !m_ansichtWartet)
        return;
    m_nochmal->stop();
    zeigeNichtGelesen(m_ansichtHinweis, false);
}

}  // namespace views
