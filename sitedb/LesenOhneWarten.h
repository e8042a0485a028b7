#pragma once
// A read the window thread makes for what the user asked (a view's
// lookups, a dialog's values): while it lives the statements on its
// connection do not wait for another program's lock, they fail at once,
// and every statement of the thread that fails is seen (a lock, a read the
// disk refused, a damaged page), whether the caller looked at its result
// or not. What was read meanwhile is not to be shown or written back when
// gescheitert(): the caller shows the part as not read, says why
// (hinweis()) and reads it again later.
//
//   LesenOhneWarten lesen;
//   const auto o = Get_Schutzobjekt(id, 0);
//   if (lesen.gescheitert()) { ... nicht zeigen, lesen.hinweis() sagen ... }
//
// Used on the thread that owns the connection (dbMain: the window thread).
#include <QSqlDatabase>
#include <QString>

#include "sitedb/Datenbank.h"

class LesenOhneWarten {
public:
    LesenOhneWarten() : LesenOhneWarten(dbMain()) {}
    explicit LesenOhneWarten(QSqlDatabase db) : m_sofort(db) {}
    LesenOhneWarten(const LesenOhneWarten &) = delete;
    LesenOhneWarten &operator=(const LesenOhneWarten &) = delete;

    // A statement failed since the read began.
    bool gescheitert() const { return m_wache.erster().vorhanden(); }
    // The first failure.
    const DbFehler &fehler() const { return m_wache.erster(); }
    // Only another program's lock stood in the way: the same read succeeds
    // once it is given back.
    bool nurGesperrt() const {
        return gescheitert() && m_wache.erster().art == DbFehlerart::Gesperrt &&
               m_wache.stoerung().art == DbFehlerart::Gesperrt;
    }
    // For the user: why it could not be read and from which file (in
    // German, the cause first).
    QString hinweis() const { return hinweis(fehler()); }
    static QString hinweis(const DbFehler &f);

private:
    DbOhneWarten m_sofort;
    DbFehlerWache m_wache;
};
