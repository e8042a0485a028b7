/*
 * Joins a line edit and a drop-down calendar into one date input. Typed text and the held date
 * m_datum are separate: text becomes the date only through lies() or, in BeimBestaetigen mode,
 * through bestaetigt(). A calendar click and a confirmed new date both end in gewaehlt(), which
 * stores, shows and signals the date, while setDate() and lies() signal nothing.
 */
#include "dialogs/Datumsfeld.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"

Datumsfeld::Datumsfeld(const QString &feld, Uebernahme uebernahme, QWidget *parent)
    : QWidget(parent), m_feld(feld), m_uebernahme(uebernahme) {
    auto *zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->setSpacing(0);

    m_eingabe = new QLineEdit(this);
    m_eingabe->setObjectName(QStringLiteral("eingabe"));
    // Room for a whole date with its four-digit year.
    const QFontMetrics fm(m_eingabe->font());
    m_eingabe->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    zeile->addWidget(m_eingabe);

    m_kalender = new QCalendarWidget(this);
    m_kalender->setObjectName(QStringLiteral("kalender"));
    m_kalender->setGridVisible(true);
    m_kalender->setFirstDayOfWeek(Qt::Monday);
    m_menue = new QMenu(this);
    auto *platz = new QWidgetAction(m_menue);
    platz->setDefaultWidget(m_kalender);
    m_menue->addAction(platz);

    m_knopf = new QToolButton(this);
    m_knopf->setObjectName(QStringLiteral("kalenderKnopf"));
    m_knopf->setArrowType(Qt::DownArrow);
    m_knopf->setToolTip(QStringLiteral("Kalender"));
    m_knopf->setMenu(m_menue);
    m_knopf->setPopupMode(QToolButton::InstantPopup);
    // The arrow is the button's picture; no second menu mark beside it.
    m_knopf->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_knopf->setFixedHeight(m_eingabe->sizeHint().height());
    zeile->addWidget(m_knopf);

    setFocusProxy(m_eingabe);
    // The calendar opens on the date typed so far, even if not yet taken, and falls back to the
    // held date when the text does not read as one.
    connect(m_menue, &QMenu::aboutToShow, this, [this] {
        const QDate d = Lies_Datum(m_eingabe->text()).date();
        m_kalender->setSelectedDate(d.isValid() ? d : m_datum);
    });
    connect(m_kalender, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        m_menue->close();
        gewaehlt(d);
    });
    // QLineEdit emits returnPressed before editingFinished, so bestaetigt() finds the flag set on
    // Enter and unset on a mere loss of focus.
    connect(m_eingabe, &QLineEdit::returnPressed, this, [this] { m_enter = true; });
    connect(m_eingabe, &QLineEdit::editingFinished, this, &Datumsfeld::bestaetigt);
}

void Datumsfeld::setDate(const QDate &datum) {
    m_datum = datum;
    // Forgetting the refused text lets the same wrong entry be reported again later.
    m_gemeldet.clear();
    m_eingabe->setText(
        datum.isValid() ? QLocale().toString(datum, MitVierstelligemJahr(Programm.sDateFormat)) : QString());
}

bool Datumsfeld::lies(QDate *datum) {
    const QString text = m_eingabe->text();
    // Marked first: the message takes the focus, which may confirm again.
    m_gemeldet = text;
    if (!Lies_Datumsfeld(text, m_feld, datum))
        return false;
    m_gemeldet.clear();
    m_datum = *datum;
    return true;
}

void Datumsfeld::bestaetigt() {
    const bool enter = m_enter;
    // Cleared before anything can return or show a message, so a nested call caused by the
    // message's focus change does not count as another Enter.
    m_enter = false;
    if (m_uebernahme != Uebernahme::BeimBestaetigen)
        return;
    const QDate d = Lies_Datum(m_eingabe->text()).date();
    if (!d.isValid()) {
        // Told at every Enter, on leaving the field once per text; the
        // field keeps it for the user to mend.
        if (enter || m_eingabe->text() != m_gemeldet) {
            QDate unbenutzt;
            lies(&unbenutzt);
        }
        return;
    }
    // Retyping the held date, say 15.03.26 for 15.03.2026, only restores the full format and emits
    // no dateChosen.
    if (d == m_datum) {
        setDate(d);
        return;
    }
    gewaehlt(d);
}

void Datumsfeld::gewaehlt(const QDate &datum) {
    // Stored before the signal, so a slot calling date() already gets the new value.
    setDate(datum);
    emit dateChosen(datum);
}
