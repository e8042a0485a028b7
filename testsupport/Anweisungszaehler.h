#pragma once
// Counts the statements a connection runs while the object lives (SQLite's
// statement trace): for tests and benchmarks that pin how many round trips
// a piece of work makes, e.g. that a fill reads each level in one query
// however many areas there are. Statements run by triggers are not counted.
//
//   testsupport::Anweisungszaehler z(db.db());
//   w.TreeView1_Build();
//   EXPECT_EQ(z.anzahl(), 6);
#include <QSqlDatabase>
#include <QStringList>

struct sqlite3;

namespace testsupport {

class Anweisungszaehler {
public:
    explicit Anweisungszaehler(QSqlDatabase db);
    ~Anweisungszaehler();
    Anweisungszaehler(const Anweisungszaehler &) = delete;
    Anweisungszaehler &operator=(const Anweisungszaehler &) = delete;

    // False when the connection is no SQLite connection.
    bool bereit() const { return m_h != nullptr; }
    // Statements run since the start or the last leeren().
    int anzahl() const { return int(m_texte.size()); }
    // Their texts in the order they ran.
    const QStringList &texte() const { return m_texte; }
    void leeren() { m_texte.clear(); }

private:
    static int mitschreiben(unsigned art, void *kontext, void *p, void *x);

    sqlite3 *m_h = nullptr;
    QStringList m_texte;
};

}  // namespace testsupport
