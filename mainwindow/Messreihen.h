#pragma once
// The series commands' database work and the reading of a renamed series
// text: new series with one empty value row per point of the object, and
// deletion of a series with its values. Each writes in one transaction with
// every value bound; a refusal writes nothing.
#include <QDate>
#include <QString>
#include <QtGlobal>

namespace mainwindow {

// A series text as typed in cboGrid, read as date and title.
struct MessreihenText {
    QString datum;  // empty when the text names no date
    QString titel;
    // The part before the comma when it is written as a date (digits and
    // ".", "/" or "-") but names no day of the calendar ("31.02.2026");
    // such a text is not taken.
    QString keinDatum;
};

// "date, title": the part before the first comma is the date when it reads
// as one (Lies_Datum), the title is the rest with the one blank after the
// comma dropped ("12.03.06,Neu" keeps "Neu"). A part before the comma that
// is written as a date but is none goes to `keinDatum`. Any other text is
// the title alone.
MessreihenText teileMessreihenText(const QString &text);

// A series titled "(unbenannt)" dated `datum`, with one MP_MW row (MessTyp
// 1, the point's RRohr and Kommentar) for every point of object `objektId`.
// Returns the new series' ID, 0 when the database refused (then `fehler`
// holds the reason and nothing is written).
qint32 Neue_Messreihe(qint32 objektId, const QDate &datum, QString *fehler = nullptr);

// Deletes the values of series `id` (of every object) and the series row.
bool Loesche_Messreihe(qint32 id, QString *fehler = nullptr);

}  // namespace mainwindow
