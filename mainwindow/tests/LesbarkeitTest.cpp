// Everything a user reads on screen, under a German locale at 1024 x 768 and
// at 1600 x 1000: every view of the area tree, the sensor tree and the
// analysis lists over a site with long values shows each number, date,
// serial and phone number whole; the labels, check boxes and buttons of the
// window, of the chart's header and of the options dialog show their texts
// whole and cover none of the others. Each view is saved as a picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "chart/Chart.h"
#include "chart/ChartAnsicht.h"
#include "chart/ChartCanvas.h"
#include "chart/ChartWidget.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/Settings.h"
#include "mainwindow/ToolRegistry.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "views/engine/ViewTabs.h"
#include "AnalyseFixture.h"

namespace {

using testsupport::ScopedLocale;

const QSize kKlein(1024, 768);
const QSize kGross(1600, 1000);

// Names a widget in a failure message: its object name, or its class name where it has none, and
// for buttons and labels the text too, so that unnamed ones can be told apart.
QString name(const QWidget *w) {
    QString n = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                          : w->objectName();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        n += QStringLiteral(" '") + b->text() + QLatin1Char('\'');
    else if (const auto *l = qobject_cast<const QLabel *>(w))
        n += QStringLiteral(" '") + l->text() + QLatin1Char('\'');
    return n;
}

// The widget's rectangle in `fenster`, as far as its parents let it show.
QRect sichtbar(const QWidget *w, const QWidget *fenster) {
    // Starts with the whole widget in the coordinates of `fenster` and cuts it by one parent after
    // the other. A label 100 px wide at x = 50 in a parent 120 px wide keeps 70 px. The loop stops
    // before `fenster`, whose own rectangle does not cut. A widget wholly outside a parent gives
    // an empty rectangle.
    QRect r(w->mapTo(fenster, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != fenster; p = p->parentWidget())
        r &= QRect(p->mapTo(fenster, QPoint(0, 0)), p->size());
    return r;
}

// Why the text of `w` is not whole where it shows; empty when it is.
QString textGekappt(const QWidget *w, const QRect &zeigt) {
    const QFontMetrics fm = w->fontMetrics();
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        // Markup cannot be measured with plain font metrics, so labels set to rich text are left
        // out, as are empty ones.
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return QString();
        // contentsRect leaves out the frame but not the label's margin, so the margin comes off on
        // each side.
        const QRect innen = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(),
                                                       -l->margin());
        const QStringList zeilen = l->text().split(QLatin1Char('\n'));
        int breit = 0;
        for (const QString &z : zeilen)
            breit = std::max(breit, fm.horizontalAdvance(z));
        // A wrapping label breaks its lines to fit, so only its height at the given width can be
        // too much. Without wrapping, the widest line and the number of lines count: three lines
        // at 16 px need 48 px.
        const int hoch = l->wordWrap() ? l->heightForWidth(innen.width())
                                       : int(zeilen.size()) * fm.height();
        // Room is the smaller of the label's inside and the part its parents let show. A text of
        // 120 px in a label 150 px wide inside, of which 100 px show, is reported as needing 120
        // and having 100.
        if ((!l->wordWrap() && breit > std::min(innen.width(), zeigt.width())) ||
            hoch > std::min(innen.height(), zeigt.height()))
            return QStringLiteral("needs %1 x %2, has %3 x %4")
                .arg(breit)
                .arg(hoch)
                .arg(std::min(innen.width(), zeigt.width()))
                .arg(std::min(innen.height(), zeigt.height()));
        return QString();
    }
    if (const auto *e = qobject_cast<const QLineEdit *>(w)) {
        // A field's text is as high as a line (a free text may run on to
        // its right, its tooltip tells it whole).
        const int hoch = fm.height() + 2;
        if (std::min(e->height(), zeigt.height()) < hoch)
            return QStringLiteral("needs %1 px high, has %2").arg(hoch).arg(zeigt.height());
        return QString();
    }
    const auto *b = qobject_cast<const QAbstractButton *>(w);
    // A button with an icon only has no text that could be cut; a widget that is no button ends
    // here too.
    if (!b || b->text().isEmpty())
        return QString();
    QString text = b->text();
    // The ampersand marks the shortcut letter and takes no room of its own: "&OK" is measured as
    // "OK".
    text.remove(QLatin1Char('&'));
    int noetig = fm.horizontalAdvance(text);
    int platz = zeigt.width();
    if (qobject_cast<const QCheckBox *>(b)) {
        // Box, spacing and text.
        noetig = b->sizeHint().width();
    } else if (qobject_cast<const QToolButton *>(b)) {
        // The size hint holds the icon and the spacing that the style puts around the text, which
        // the text width alone would miss.
        noetig = b->sizeHint().width();
    } else {
        // A push button's text has to fit inside the bevel, so the style is asked for the contents
        // rectangle; the visible width still limits it where a parent cuts the button. An icon
        // takes its own width and 4 px beside the text.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.rect = b->rect();
        platz = std::min(platz, b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b)
                                    .width());
        if (!b->icon().isNull())
            noetig += b->iconSize().width() + 4;
    }
    // The height hint of a push button includes padding it can do without, so one line of text is
    // enough there. Check boxes and tool buttons need their full hint.
    const int hoch = qobject_cast<const QPushButton *>(b) ? fm.height() : b->sizeHint().height();
    if (noetig > platz || hoch > zeigt.height())
        return QStringLiteral("needs %1 x %2, has %3 x %4")
            .arg(noetig)
            .arg(hoch)
            .arg(platz)
            .arg(zeigt.height());
    return QString();
}

// The shown labels, check boxes, buttons and fields of `fenster` whose text
// is cut, and each two of them that cover each other: one line each.
QStringList unlesbar(QWidget *fenster) {
    std::vector<QWidget *> texte;
    for (QWidget *w : fenster->findChildren<QWidget *>()) {
        // isVisibleTo asks whether the widget would show along with `fenster`, so hidden pages and
        // boxes drop out. The window test drops children that are windows of their own, such as
        // dialogs, since their places do not belong to this window.
        if (!w->isVisibleTo(fenster) || w->window() != fenster)
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
            qobject_cast<QLineEdit *>(w))
            texte.push_back(w);
    }
    QStringList fehler;
    for (QWidget *w : texte) {
        const QRect r = sichtbar(w, fenster);
        // A widget its parents clip away entirely shows nothing, so it does not count as cut.
        if (r.isEmpty())
            continue;
        const QString warum = textGekappt(w, r);
        if (!warum.isEmpty())
            fehler << name(w) + QStringLiteral(" cut: ") + warum;
    }
    // Starting j after i takes each pair once and never compares a widget with itself.
    for (size_t i = 0; i < texte.size(); ++i)
        for (size_t j = i + 1; j < texte.size(); ++j) {
            QWidget *a = texte[i], *b = texte[j];
            // A child lies within its parent by nature, so such a pair is no overlap.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect ra = sichtbar(a, fenster), rb = sichtbar(b, fenster);
            // Neighbours that only touch, one ending at x = 99 and the next starting at 100, share
            // no pixel and do not count. A widget clipped away entirely has a null rectangle,
            // which intersects nothing.
            if (ra.intersects(rb))
                fehler << QStringLiteral("%1 at %2,%3 %4x%5 covers %6 at %7,%8 %9x%10")
                              .arg(name(a))
                              .arg(ra.x())
                              .arg(ra.y())
                              .arg(ra.width())
                              .arg(ra.height())
                              .arg(name(b))
                              .arg(rb.x())
                              .arg(rb.y())
                              .arg(rb.width())
                              .arg(rb.height());
        }
    return fehler;
}

// The cells of the shown view's rows read whose value (not free text) is
// not shown whole in its column.
QStringList gekappteZellen(views::GridView *g, const views::GridModel &m) {
    QStringList fehler;
    // Qt's styles keep this margin free on the left and right of an item's text, so it comes off
    // twice below.
    const int rand = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    const QFontMetrics fm(g->font());
    for (int c = 0; c < m.columns(); ++c) {
        const views::ColumnDef &s = m.column(c);
        // Free text may be cut, and hidden columns or those without a width show nothing to read.
        if (g->isColumnHidden(c) || s.freeText || s.width <= 0)
            continue;
        for (int r = 0; r < m.dataRows(); ++r) {
            const QModelIndex i = m.index(r, c);
            const QString text = i.data(Qt::DisplayRole).toString();
            // A column of 80 px with grid lines and a margin of 3 leaves 80 - 1 - 6 = 73 px for
            // the text; an icon of 16 px takes another 20 and leaves 53.
            int platz = g->columnWidth(c) - (g->showGrid() ? 1 : 0) - 2 * rand;
            if (!i.data(Qt::DecorationRole).isNull())
                platz -= g->iconSize().width() + 4;
            if (!text.isEmpty() && fm.horizontalAdvance(text) > platz)
                fehler << QStringLiteral("column %1 '%2' row %3: '%4' in %5 px")
                              .arg(c)
                              .arg(s.caption)
                              .arg(r)
                              .arg(text)
                              .arg(platz);
        }
    }
    return fehler;
}

// Every value of the table whole, every text of the window readable.
void pruefe(views::GridView *g, const views::GridModel &m, QWidget *fenster) {
    // Both lists are gathered in full before they are judged, so one run names all cut cells and
    // texts. The checks do not stop the test, and the caller can still save its picture.
    const QStringList zellen = gekappteZellen(g, m);
    EXPECT_TRUE(zellen.isEmpty()) << zellen.join('\n').toStdString();
    const QStringList texte = unlesbar(fenster);
    EXPECT_TRUE(texte.isEmpty()) << texte.join('\n').toStdString();
}

// A site with long values: a long area and object name, points at
// kilometre 123,456 with potentials of -1,234 V, sensors up to serial 125000
// with 13-digit phone numbers, and readings, statistics and programming
// that put a row into every analysis list.
struct LangeWerte : AnalyseFixture {
    // Members are set up before the constructor's body runs, so the German locale and the fixed
    // time already hold when the data is written and the window starts.
    ScopedLocale deutsch{ScopedLocale::deutsch()};
    testsupport::ScopedNow jetzt{QDateTime(QDate(2026, 10, 28), QTime(10, 0))};
    // Keeps the two formats as they were before the constructor replaces them; the destructor puts
    // them back, as they are not the fixture's own and later tests read them.
    QString altDatum = Programm.sDateFormat, altDatumZeit = Programm.sDateTimeFormat;
    std::unique_ptr<Chart> grafik;
    qint32 bereich = 0, objekt = 0, punkt = 0, sensor = 0, reihe = 0;
    std::vector<qint32> sensoren;

    explicit LangeWerte(const QString &profil = QString()) : AnalyseFixture(profil) {
        // The formats are derived from a sample date written in the current locale, so this has to
        // come after the locale is set. In the sample the 27 can only be the day.
        const mainwindow::DateFormats f =
            mainwindow::dateFormats(QLocale().toString(QDate(2026, 10, 27), QLocale::ShortFormat));
        Programm.sDateFormat = f.date;
        Programm.sDateTimeFormat = f.dateTime;
        // The data has to be in the database before start, which opens the window on it.
        fuellen();
        start();
        w.treeWidthAtFirstStart();
        // The real chart takes the place of the fixture's fake one, because the chart test
        // measures what is really drawn.
        grafik = std::make_unique<Chart>(w.chartHost());
        w.setChart(grafik.get());
    }
    ~LangeWerte() {
        // The window gets the fixture's chart back while grafik still exists; grafik is destroyed
        // only after this body, and the window must not keep a pointer to it.
        w.setChart(&chart);
        Programm.sDateFormat = altDatum;
        Programm.sDateTimeFormat = altDatumZeit;
    }

    void sensorenAnlegen() {
        // The order matters: the IDs go into sensoren in this order, the first becomes the sensor
        // whose node is opened, and the last is the one left without recent readings.
        const struct {
            qint32 serial;
            const char *telefon;
        } liste[] = {{125000, "4916282112345"},
                     {124999, "4916282112346"},
                     {19999, "4917012345678"},
                     {7, "491701234"}};
        for (const auto &s : liste) {
            const qint32 id = db.insert(
                "Sensoren", {{"Serial", s.serial},
                             {"Telefon", QString::fromLatin1(s.telefon)},
                             {"Software", "V2.31.07"},
                             {"BattNew", "2026-10-27 14:35:00"},
                             {"NetzSoll", -1},
                             {"Netz", 0},
                             {"Kommentar", QStringLiteral("Schieberschacht an der Bundesstraße 243")},
                             {"Modus", 134},
                             {"DX", 0},
                             {"VD", 0}});
            sensoren.push_back(id);
            // Every sensor gets a programming with its times and phone numbers filled in, so no
            // column of that view passes merely because it is empty.
            db.insert("VL_PGM", {{"VL_ID", id},
                                 {"PgmDatum", "2026-10-27 01:01:00"},
                                 {"MR1", 2},
                                 {"MR2", 1},
                                 {"MMittel", 10},
                                 {"MZeit1", "06:00"},
                                 {"MZeit2", "12:00"},
                                 {"MZeit3", "18:00"},
                                 {"MZeit4", "23:30"},
                                 {"FDiagnose", 2},
                                 {"FbWorkDay", -1},
                                 {"FZeit1", "06:05"},
                                 {"FZeit2", "12:05"},
                                 {"FZeit3", "18:05"},
                                 {"FZeit4", "23:35"},
                                 {"TaktMode", 3},
                                 {"TaktEin", 10},
                                 {"TaktAus", 50},
                                 {"TaktDiff", -3},
                                 {"GSM_Service", "491722270333"},
                                 {"GSM_Ziel1", "4916282112345"},
                                 {"GSM_Ziel2", "4916282112346"},
                                 {"GSM_Ziel3", "4930123456789"},
                                 {"RegMode", 5},
                                 {"RegStart", "2026-11-30 00:00:00"},
                                 {"bIsNA", 0},
                                 {"bIsSMSSpare", -1},
                                 {"DX_bIsDefB", 0}});
        }
        sensor = sensoren.front();
        // Readings and statistics of the first three with clock deviations
        // (DCF problems); the fourth sent its last reading long ago (a
        // failure).
        db.insert("SensorMW", {{"Sensor_ID", sensoren.back()}, {"Datum", "2026-09-01 14:35:00"}});
        // Twelve days for each sensor but the last, which makes 36 rows in either table. Written
        // as k + 1 < size() because the size is unsigned and size() - 1 would wrap round for an
        // empty list.
        for (int d = 0; d < 12; ++d)
            for (size_t k = 0; k + 1 < sensoren.size(); ++k) {
                // The minute carries the sensor's index, so readings of one day differ by sensor:
                // d = 2 and k = 1 give 2026-10-25 14:36:00.
                const QString datum =
                    QDateTime(QDate(2026, 10, 27).addDays(-d), QTime(14, 35 + int(k)))
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                db.insert("SensorMW", {{"Sensor_ID", sensoren[k]}, {"Datum", datum},
                                       {"DC1E", -123401},          {"DC2E", -15000002},
                                       {"DC1A", -85000},           {"DC2A", -99990},
                                       {"AC1", 1234501},           {"AC2", 3},
                                       {"MikE", -99999},           {"MikA", 100000},
                                       {"MikZ", -12345},           {"Modus", 96},
                                       {"Netz", -1}});
                db.insert("SensorStat", {{"Sensor_ID", sensoren[k]}, {"Datum", datum},
                                         {"DCF_OK", 15},             {"DCF_KO", 14},
                                         {"DCF_DiffMax", 120},       {"DCF_DiffMin", 5},
                                         {"PWR_Mess", 12345},        {"PWR_Funk", 23456},
                                         {"PWR_Base", 34567},        {"Funk_OK", 15},
                                         {"Funk_KO", 3},             {"Batterie", 1000},
                                         {"Temperatur", -355},       {"TaktModus", 134},
                                         {"Netz", 0}});
            }
    }

    void punkteAnlegen() {
        // Eight points run through the four types twice. Number and position grow with i, from "MP
        // 123-4567" at 123456 to "MP 130-4574" at 131233.
        for (int i = 0; i < 8; ++i) {
            const qint32 mp = db.insert(
                "Messpunkte",
                {{"SO_ID", objekt},
                 {"Nummer", QStringLiteral("MP %1-%2").arg(123 + i).arg(4567 + i)},
                 {"Typ", QStringList({"LA", "TP", "M", "LAA"}).at(i % 4)},
                 {"Meter", 123456 + i * 1111},
                 {"Ort", QStringLiteral("Schieberschacht an der Bundesstraße 243 bei km 12")},
                 {"RRohr", 1234.567},
                 {"DN", 1200},
                 {"Section", "U"},
                 {"Kommentar", QStringLiteral("Kontrollmessung nach Umbau der Anlage")},
                 {"SortIndex", i + 1},
                 {"Priority", 1},
                 {"LKS", i == 0 ? -1 : 0}});
            // The first point is the one whose node the tests open; it is also the only one with
            // LKS set.
            if (i == 0)
                punkt = mp;
            // The first three points get a sensor each, so sensorenAnlegen must have run before.
            // The fourth sensor stays without a point.
            if (i < 3)
                db.insert("MP_DFU", {{"VL_ID", sensoren[size_t(i)]},
                                     {"MP_ID", mp},
                                     {"Kan1T", QStringLiteral("Potential Rohr/Boden")},
                                     {"Kan1F", 100000.0},
                                     {"Kan1K", -1234.56},
                                     {"Kan2T", QStringLiteral("Spannung Schutzanlage")},
                                     {"Kan2F", 99999.999},
                                     {"Kan2K", 12.34},
                                     {"MikT", QStringLiteral("Shunt 60 mV")},
                                     {"MikF", 0.12345},
                                     {"MikK", -12345},
                                     {"DX_B", 0},
                                     {"VD_X", 0},
                                     {"bIsCorrosionmeter", 0}});
            db.insert("MP_GRENZ", {{"MP_ID", mp},        {"Kan1E_G", -1.234}, {"Kan1E_GUD", 1},
                                   {"Kan1A_G", -0.85},   {"Kan1A_GUD", 2},    {"Kan1AC_G", 12.345},
                                   {"Kan1AC_GUD", 1},    {"Kan2E_G", -1.234}, {"Kan2E_GUD", 1},
                                   {"Kan2A_G", -1.234},  {"Kan2A_GUD", 2},    {"StromE_G", 12345.6},
                                   {"StromE_GUD", 1},    {"StromA_G", -1234.5}, {"StromA_GUD", 2}});
            // Called for each point, with or without a sensor, so the lists of readings have rows
            // for all eight.
            messwerte(mp);
        }
        // The first point is an LKS station watched by the second.
        db.addWatchdog(punkt, punkt + 1);
    }

    void messwerte(qint32 mp) {
        // The series is created with the first point and shared by the others; 0 means there is
        // none yet.
        if (reihe == 0)
            reihe = db.insert(
                "Messreihen",
                {{"Titel", QStringLiteral("Kontrollmessung Herbst mit ausführlicher Beschreibung")},
                 {"Datum", "2026-10-27 00:00:00"}});
        const QVariantMap wert = {{"MP_ID", mp},           {"Datum", "2026-10-27 14:35:00"},
                                  {"Kan1E", -1.234},       {"Kan1A", -0.987},
                                  {"Kan1AC", 12.345},      {"Kan2E", -12.345},
                                  {"Kan2A", -1.234},       {"Kan2AC", 1.234},
                                  {"StromE", -12345.678},  {"StromA", -1234.567},
                                  {"MikE", -99999},        {"MikA", -12345},
                                  {"Res", 123456.78},      {"RRohr", 1234.567},
                                  {"Kommentar", QStringLiteral("nach Umbau der Anlage")},
                                  {"QM", 0}};
        // Both kinds of reading start as copies of wert, so what is changed in one does not show
        // in the other. The manual one belongs to the series, the remote ones to none.
        QVariantMap manuell = wert;
        manuell["MessreiheID"] = reihe;
        manuell["Messtyp"] = 1;
        db.insert("MP_MW", manuell);
        // Three remote readings on successive days, the newest first: d = 1 gives 2026-10-26
        // 06:31:00. With the manual one each point has four.
        for (int d = 0; d < 3; ++d) {
            QVariantMap fern = wert;
            fern["Messtyp"] = 2;
            fern["Datum"] = QStringLiteral("2026-10-%1 06:3%2:00").arg(27 - d).arg(d);
            // The latest one above -0,85 V (the level-1 limit list).
            if (d == 0)
                fern["Kan1A"] = -0.812;
            db.insert("MP_MW", fern);
        }
    }

    void fuellen() {
        bereich = db.addBereich(QStringLiteral("Stadtwerke Nordhausen-Süd Fernwärme"));
        db.addBereich(QStringLiteral("Überlandwerk Ost"));
        objekt = db.addSchutzobjekt(bereich,
                                    QStringLiteral("Gashochdruckleitung Nordhausen–Bleicherode"));
        exec(QStringLiteral("UPDATE Schutzobjekte SET Kommentar = ?, KartexFile = ?, Skrit = ? "
                            "WHERE ID = ?"),
             {QStringLiteral("Leitung 12 (Name, Nummer) mit LKS-Anlage und langem Kommentar"),
              QStringLiteral("NORDHAUS"), QStringLiteral("850"), objekt});
        for (const char *t : {"LA", "TP", "M", "LAA"})
            db.insert("Typen", {{"E_ID", bereich}, {"Standard", t}, {"User", t}});
        // The sensors come first, because the points refer to their IDs.
        sensorenAnlegen();
        punkteAnlegen();
        db.insert("GSM", {{"Nummer", "4916282112345"},
                          {"Kommentar", QStringLiteral("Bereitschaft Leitstelle Nordhausen-Süd")}});
    }

    // Clicks the tree node `key` (or the analysis list `text` below "M").
    void zeigeKnoten(const QString &key) {
        QTreeWidgetItem *n = node(key);
        if (!n) {
            // Analysis lists are found by their text among the children of "M"; if that node is
            // missing too, n stays null and the assertion below reports the key.
            QTreeWidgetItem *m = node(QStringLiteral("M"));
            for (int i = 0; m && i < m->childCount(); ++i)
                if (m->child(i)->text(0) == key)
                    n = m->child(i);
        }
        ASSERT_TRUE(n) << key.toStdString();
        // Selecting a node from code is not a click, so the click handler is called as well.
        tree().setCurrentItem(n);
        w.TreeView1_NodeClick(n);
    }
    void reiter(const QString &caption) {
        views::ViewTabs *t = w.tabs();
        // Tabs are counted from 1, so the last one is tabCount() itself.
        for (int i = 1; i <= t->tabCount(); ++i)
            if (t->caption(i) == caption) {
                t->select(i);
                return;
            }
        // The test goes on with the view shown before; the check of GridTyp then tells whether it
        // is the wrong one.
        ADD_FAILURE() << "no tab " << caption.toStdString();
    }
    // The window at size `s`, laid out as the user sees it.
    void groesse(const QSize &s) {
        w.resize(s);
        // Called directly as well, so the layout also runs where the window already has this size
        // and Qt sends no resize event, as on going from one view to the next.
        w.Form_Resize();
        // Laying out one part can post a request for another, so the pending requests are worked
        // off three times before anything is measured.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }
    static QString massName(const QSize &s) {
        return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    }
};

// A view as the user reaches it: the tree node clicked (its branch opened
// first), then a tab; an analysis list by its text.
struct Ansicht {
    // Goes into the trace of a failure and the name of the picture, so it has to differ from view
    // to view.
    const char *name;
    // Does more than return the key: it also opens the branches above the node, so it has to run
    // right before the node is looked up.
    QString (*knoten)(LangeWerte &);
    const char *reiter;  // nullptr: the view the click shows
    // The GridTyp expected afterwards, which proves that the click and the tab led to this view.
    int gridTyp;
};

QString bereichKnoten(LangeWerte &f) {
    return QString("E%1").arg(f.bereich);
}
QString objektKnoten(LangeWerte &f) {
    f.expand(bereichKnoten(f));
    return QString("SO%1").arg(f.objekt);
}
QString punktKnoten(LangeWerte &f) {
    // The inner call runs first, so the branches open from the top down: area, object, then the
    // point's key.
    f.expand(objektKnoten(f));
    return QString("MP%1").arg(f.punkt);
}
QString sensorKnoten(LangeWerte &f) {
    f.expand("S");
    // Which branch below "S" holds the sensor is not known here, so all of them are opened. The
    // node is looked up afresh in each pass.
    for (int i = 0; i < f.node("S")->childCount(); ++i)
        f.node("S")->child(i)->setExpanded(true);
    return QString("VL%1").arg(f.sensor);
}

void zeige(LangeWerte &f, const Ansicht &a) {
    // The node comes first, because the tabs to choose from belong to the view it shows.
    f.zeigeKnoten(a.knoten(f));
    if (a.reiter)
        f.reiter(QString::fromUtf8(a.reiter));
}

const std::vector<Ansicht> &ansichten() {
    // The table is built once, at the first call. Lambdas without captures convert to the plain
    // function pointers that Ansicht holds. Types 9 and 15 are absent, as they need a profile and
    // have a test of their own; type 10 occurs twice, for all sensors and for a single one.
    static const std::vector<Ansicht> a = {
        {"bereiche", [](LangeWerte &) { return QStringLiteral("D"); }, nullptr, 0},
        {"objekte", bereichKnoten, nullptr, 1},
        {"typen",
         [](LangeWerte &f) {
             f.expand(bereichKnoten(f));
             return QString("TYP%1").arg(f.bereich);
         },
         nullptr, 2},
        {"maskendaten", objektKnoten, nullptr, 3},
        {"korrekturwerte", objektKnoten, "DFÜ", 4},
        {"grenzwerte", objektKnoten, "GRENZ", 5},
        {"programmierung", objektKnoten, "PGM", 6},
        {"messwerte", objektKnoten, "MESS", 7},
        {"punkthistorie", punktKnoten, nullptr, 8},
        {"sensormesswerte", [](LangeWerte &) { return QStringLiteral("S"); }, "MESS", 10},
        {"sensorstatus", [](LangeWerte &) { return QStringLiteral("S"); }, "STATUS", 11},
        {"sensorbasis", [](LangeWerte &) { return QStringLiteral("S"); }, "BASIS", 12},
        {"sensorprogrammierung", [](LangeWerte &) { return QStringLiteral("S"); }, "PGM", 13},
        {"einsensor", sensorKnoten, nullptr, 10},
        {"telefonbuch", [](LangeWerte &) { return QStringLiteral("GSM"); }, nullptr, 14},
        {"grenzwertanalyse", [](LangeWerte &) { return QStringLiteral("Grenzwerte"); }, nullptr,
         16},
        {"sensorausfaelle", [](LangeWerte &) { return QStringLiteral("Sensorausfälle"); }, nullptr,
         17},
        {"netzausfaelle", [](LangeWerte &) { return QStringLiteral("Netzausfälle"); }, nullptr,
         18},
        {"dcfprobleme", [](LangeWerte &) { return QStringLiteral("DCF-Probleme"); }, nullptr, 19},
        {"batterieprobleme", [](LangeWerte &) { return QStringLiteral("Batterie-Probleme"); },
         nullptr, 20},
        {"dauertakt", [](LangeWerte &) { return QStringLiteral("Dauertakt"); }, nullptr, 21},
    };
    return a;
}

// Shows view `a` at size `s`, checks it and saves its picture.
void pruefeAnsicht(LangeWerte &f, const Ansicht &a, const QSize &s) {
    SCOPED_TRACE(std::string(a.name) + " " + LangeWerte::massName(s).toStdString());
    zeige(f, a);
    // Laid out after the view is shown, since a new view brings its own tabs and columns to place.
    f.groesse(s);
    EXPECT_EQ(f.state().GridTyp, a.gridTyp);
    // An empty table would pass the checks below without a single value being measured.
    EXPECT_GT(f.model().dataRows(), 0);
    pruefe(f.grid(), f.model(), &f.w);
    testsupport::saveWidgetPng(&f.w, QStringLiteral("lesbar-%1-%2")
                                         .arg(QString::fromLatin1(a.name))
                                         .arg(LangeWerte::massName(s)));
}

TEST(Lesbarkeit, EveryViewShowsItsValuesWholeAndItsControlsReadable) {
    for (const QSize &s : {kKlein, kGross}) {
        // One window serves all views of a size, one after the other as a user would go through
        // them, so each is also checked after the change from the one before.
        LangeWerte f;
        f.groesse(s);
        for (const Ansicht &a : ansichten())
            pruefeAnsicht(f, a, s);
    }
}

// The views that only some installations have: the watchdog list of an LKS
// installation and the level-1 limit list.
TEST(Lesbarkeit, ViewsOfTheInstallationsThatHaveThem) {
    const struct {
        const char *profil;
        Ansicht ansicht;
    } faelle[] = {
        {"ZEB", {"watchdogs", punktKnoten, "LKS", 9}},
        {"TANDOR",
         {"grenzwerte1stufe", [](LangeWerte &) { return QStringLiteral("Grenzwerte 1. Stufe"); },
          nullptr, 15}},
    };
    for (const auto &fall : faelle)
        for (const QSize &s : {kKlein, kGross}) {
            // The profile is given when the fixture is built, so each case and size needs a new
            // one.
            LangeWerte f(QString::fromLatin1(fall.profil));
            f.groesse(s);
            pruefeAnsicht(f, fall.ansicht, s);
        }
}

// The chart of a point: its title line at the top and whole, the legend and
// filter boxes below it with their captions whole, none over another, all
// above the plot.
TEST(Lesbarkeit, ChartHeaderFitsAtEveryWidth) {
    for (const QSize &s : {kKlein, kGross}) {
        SCOPED_TRACE(LangeWerte::massName(s).toStdString());
        LangeWerte f;
        f.groesse(s);
        f.zeigeKnoten(punktKnoten(f));
        // The flag must be set before Menu_Refresh, which brings the tools in line with it; the
        // signal then stands for a click on the chart's tool.
        viewFlags().bGrafikMoeglich = true;
        f.w.Menu_Refresh();
        emit f.w.tools().toolClicked(QStringLiteral("tlViewGraphic"));
        // The chart's header appears only with the chart, so the window is laid out once more
        // before its boxes are measured.
        f.groesse(s);
        ASSERT_EQ(f.w.iExplorerViewType, 1);
        const ChartHost &h = f.w.chartHost();
        ASSERT_TRUE(h.picGraphic->isVisible());
        EXPECT_TRUE(h.chkGrid3->isChecked());
        const QStringList fehler = unlesbar(&f.w);
        EXPECT_TRUE(fehler.isEmpty()) << fehler.join('\n').toStdString();

        // The title line as the chart printed it: inside the picture, its
        // end 15 px left of the plot's right edge; every box of the header
        // below it, the plot below all of them.
        const ChartPlotRect &r = chartAnsicht().PlotRect;
        // PlotRect is not in pixels: dividing by p gives pixels across, by q pixels down.
        const double p = chartAnsicht().sngPixelX, q = chartAnsicht().lPixelY;
        // The same bold font as the title's gives the height of the line, and so the rows to
        // search and the upper limit for the boxes.
        const QFont fett = grafik::BildCanvas::schrift(grafik::Schrift{8, true});
        const int titelUnten = kTitelObenPx + QFontMetrics(fett).height();
        const QImage bild = h.picGraphic->grab().toImage();
        // Starting values beyond either end: the first dark pixel sets both, and without one
        // rechts stays at -1, which the assertion below takes as no title.
        int links = bild.width(), rechts = -1;
        for (int y = kTitelObenPx; y < titelUnten; ++y)
            for (int x = 0; x < bild.width(); ++x)
                if (qGray(bild.pixel(x, y)) < 128) {
                    links = std::min(links, x);
                    rechts = std::max(rechts, x);
                }
        ASSERT_GE(rechts, 0) << "no title";
        EXPECT_GE(links, 5);
        // If the plot ends at 900 px, the title may reach 885 at most.
        EXPECT_LE(rechts, int((r.Links + r.Breite) / p) - 15);
        std::vector<QWidget *> kopf(h.chkChart.begin(), h.chkChart.end());
        kopf.insert(kopf.end(), {h.chkGrid, h.chkGrid2, h.chkGrid3});
        for (QWidget *k : kopf) {
            // Boxes the chart does not use stay hidden, and their places mean nothing.
            if (!k->isVisible())
                continue;
            // Both places are taken in the window and subtracted, which gives the box's place in
            // the picture: a box at y = 130 over a picture starting at 100 lies at 30.
            const QRect g(k->mapTo(&f.w, QPoint(0, 0)) - h.picGraphic->mapTo(&f.w, QPoint(0, 0)),
                          k->size());
            EXPECT_GE(g.top(), titelUnten) << name(k).toStdString();
            // PlotRect's top is turned into pixels, and the box's last row has to lie above it.
            EXPECT_LT(g.bottom(), r.Oben / q) << name(k).toStdString();
        }
        testsupport::saveWidgetPng(&f.w,
                                   QStringLiteral("lesbar-grafik-%1").arg(LangeWerte::massName(s)));
    }
}

TEST(Lesbarkeit, OptionsDialogShowsItsTextsWhole) {
    // Locale and fake are declared before the dialog, so they are in force when it is built and go
    // only after it.
    ScopedLocale deutsch(ScopedLocale::deutsch());
    testsupport::ScopedFakeUi ui;
    mainwindow::Dlg_Optionen dlg;
    // The dialog is loaded before it is shown and measured only once exposed, when its layout has
    // given the controls their real sizes.
    dlg.Form_Load();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QStringList fehler = unlesbar(&dlg);
    EXPECT_TRUE(fehler.isEmpty()) << fehler.join('\n').toStdString();
    testsupport::saveWidgetPng(&dlg, QStringLiteral("lesbar-optionen"));
}

}  // namespace
