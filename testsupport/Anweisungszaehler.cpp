/*
 * Hooks SQLite's statement trace onto the connection's native handle for as long as the object
 * lives. The callback is static, so it gets the object as its context and appends the statement's
 * SQL text there.
 */
#include "testsupport/Anweisungszaehler.h"

#include <sqlite3.h>

#include <cstring>

#include "sitedb/Schema.h"

namespace testsupport {

Anweisungszaehler::Anweisungszaehler(QSqlDatabase db) : m_h(schema::nativeHandle(db)) {
    if (m_h)
        sqlite3_trace_v2(m_h, SQLITE_TRACE_STMT, &Anweisungszaehler::mitschreiben, this);
}

Anweisungszaehler::~Anweisungszaehler() {
    // An event mask of 0 ends the trace; otherwise SQLite would go on calling back with a pointer
    // to the destroyed object.
    if (m_h)
        sqlite3_trace_v2(m_h, 0, nullptr, nullptr);
}

int Anweisungszaehler::mitschreiben(unsigned art, void *kontext, void *p, void *x) {
    auto *z = static_cast<Anweisungszaehler *>(kontext);
    const char *text = static_cast<const char *>(x);
    // A trigger's statements come as comments ("-- ...").
    if (art != SQLITE_TRACE_STMT || (text && std::strncmp(text, "--", 2) == 0))
        return 0;
    z->m_texte << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(p)));
    return 0;
}

}  // namespace testsupport
