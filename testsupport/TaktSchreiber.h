#pragma once
// Another program writing to the same site database: a connection of its
// own on a thread of its own that commits one transaction every `taktMs`
// (as the receive road stores a message), until the object goes.
//
//   testsupport::TaktSchreiber empfang(db.path(), 100, [](QSqlQuery &q, int n) {
//       return q.exec(...);   // the statements of the n-th commit
//   });
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace testsupport {

class TaktSchreiber {
public:
    // Runs `schritt` inside BEGIN IMMEDIATE ... COMMIT; false rolls it back.
    using Schritt = std::function<bool(QSqlQuery &q, int n)>;

    TaktSchreiber(const QString &path, int taktMs, Schritt schritt);
    ~TaktSchreiber();
    TaktSchreiber(const TaktSchreiber &) = delete;
    TaktSchreiber &operator=(const TaktSchreiber &) = delete;

    int commits() const { return m_commits; }
    int fehler() const { return m_fehler; }
    // The longest a transaction took from BEGIN to COMMIT (ms).
    int laengsteMs() const { return m_laengste; }

private:
    void laufe();

    QString m_path;
    int m_taktMs;
    Schritt m_schritt;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0};
    std::atomic<int> m_fehler{0};
    std::atomic<int> m_laengste{0};
    std::thread m_faden;
};

}  // namespace testsupport
