#pragma once
// A date field: the user types a date or picks it from a calendar. The date
// shows with its four-digit year in the program's date format
// ("15.03.2026"); a typed text is read by Lies_Datum (a two-digit year is
// read around today). A text that is no date is never turned into another
// date: it stays in the field as typed, and reading it tells the user which
// field holds what (Lies_Datumsfeld).
#include <QDate>
#include <QString>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QMenu;
class QToolButton;

class Datumsfeld : public QWidget {
    Q_OBJECT
public:
    // How a typed text is taken.
    enum class Uebernahme {
        BeimLesen,       // only when the owner reads it (a dialog's button)
        BeimBestaetigen  // also on Enter and when the field loses the focus
    };

    // `feld` is the field's name in messages, as its label reads ("Von").
    Datumsfeld(const QString &feld, Uebernahme uebernahme, QWidget *parent = nullptr);

    // Shows `datum` (an invalid date empties the field).
    void setDate(const QDate &datum);
    // The date last shown or taken; a typed text counts once it is taken.
    QDate date() const { return m_datum; }
    // Takes the text into `datum`: false, with the message naming the field,
    // when it is no date; the text then stays as typed.
    bool lies(QDate *datum);

    QString feldname() const { return m_feld; }
    QLineEdit *eingabe() const { return m_eingabe; }
    QToolButton *kalenderKnopf() const { return m_knopf; }
    QCalendarWidget *kalender() const { return m_kalender; }

signals:
    // A date was chosen: picked in the calendar, or (BeimBestaetigen) typed
    // and confirmed when it differs from the date shown before.
    void dateChosen(const QDate &datum);

private:
    void bestaetigt();
    void gewaehlt(const QDate &datum);

    QString m_feld;
    Uebernahme m_uebernahme;
    QLineEdit *m_eingabe = nullptr;
    QToolButton *m_knopf = nullptr;
    QMenu *m_menue = nullptr;
    QCalendarWidget *m_kalender = nullptr;
    QDate m_datum;
    // A text already refused: leaving the field does not tell it again.
    QString m_gemeldet;
    bool m_enter = false;
};
