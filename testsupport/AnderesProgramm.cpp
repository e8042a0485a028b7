/*
 * Forks a child process that holds one SQLite connection and serves SQL over two pipes, one for
 * each direction. The constructor waits for the child's greeting; after that fuehreAus() sends one
 * statement and blocks until its answer is back, so requests and answers stay paired without
 * numbers. Closing the write end of the request pipe ends the child: its next read finds the end
 * of the pipe, it closes the database, and ende() collects its exit code.
 */
#include "testsupport/AnderesProgramm.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdint>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// write() may take fewer bytes than offered, so the loop goes on from where it stopped.
bool schreibeGanz(int fd, const char *p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k <= 0)
            return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

// A read of 0 bytes means the other side has closed its end, and this counts as failure; that is
// how the child's loop learns that it is to stop.
bool leseGanz(int fd, char *p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::read(fd, p, n);
        if (k <= 0)
            return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

// A message on a pipe: its length, then its bytes.
bool sende(int fd, const QByteArray &text) {
    // The length goes out in the machine's own byte order, as both ends are on one machine:
    // "SELECT 1" is sent as the number 8 in four bytes, then its 8 bytes.
    const uint32_t n = uint32_t(text.size());
    return schreibeGanz(fd, reinterpret_cast<const char *>(&n), sizeof n) &&
           schreibeGanz(fd, text.constData(), n);
}

std::optional<QByteArray> empfange(int fd) {
    uint32_t n = 0;
    if (!leseGanz(fd, reinterpret_cast<char *>(&n), sizeof n))
        return std::nullopt;
    QByteArray text(qsizetype(n), Qt::Uninitialized);
    if (!leseGanz(fd, text.data(), n))
        return std::nullopt;
    return text;
}

// The answers: "j" and the value, or "n" and SQLite's text.
const char kGut = 'j';
const char kFehler = 'n';

}  // namespace

AnderesProgramm::AnderesProgramm(const QString &pfad, int warteMs, bool uri) {
    if (::pipe(m_zumKind) != 0 || ::pipe(m_vomKind) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0)
        kind(pfad, warteMs, uri);  // does not return
    if (m_pid < 0)
        return;
    ::close(m_zumKind[0]);
    ::close(m_vomKind[1]);
    // The -1 keeps the destructor from closing these two again. The parent must not keep the
    // answer pipe's write end, or empfange() would wait forever on a child that died.
    m_zumKind[0] = m_vomKind[1] = -1;
    const std::optional<QByteArray> gruss = empfange(m_vomKind[0]);
    m_bereit = gruss && gruss->startsWith(kGut);
    if (gruss && !m_bereit)
        m_fehler = QString::fromUtf8(gruss->mid(1));
}

void AnderesProgramm::kind(const QString &pfad, int warteMs, bool uri) {
    ::close(m_zumKind[1]);
    ::close(m_vomKind[0]);
    const int ein = m_zumKind[0];
    const int aus = m_vomKind[1];
    const QString name = QStringLiteral("anderes_programm");
    bool geschlossen = false;
    {
        // The inner block destroys db before removeDatabase(), which expects that nothing uses the
        // connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                                 .arg(warteMs)
                                 .arg(uri ? QStringLiteral(";QSQLITE_OPEN_URI") : QString()));
        db.setDatabaseName(pfad);
        if (!db.open()) {
            sende(aus, kFehler + db.lastError().text().toUtf8());
            ::_exit(1);
        }
        sende(aus, QByteArray(1, kGut));
        while (const std::optional<QByteArray> sql = empfange(ein)) {
            QSqlQuery q(db);
            if (!q.exec(QString::fromUtf8(*sql))) {
                sende(aus, kFehler + q.lastError().text().toUtf8());
                continue;
            }
            const QByteArray wert = q.next() ? q.value(0).toString().toUtf8() : QByteArray();
            // Ends the query before the answer goes out, so that a SELECT outside a transaction
            // holds no read lock once the test goes on.
            q.finish();
            sende(aus, kGut + wert);
        }
        // The test is done with it: what it began is rolled back, as at the
        // end of a program.
        db.close();
        geschlossen = !db.isOpen();
    }
    QSqlDatabase::removeDatabase(name);
    ::_exit(geschlossen ? 0 : 1);
}

std::optional<QString> AnderesProgramm::fuehreAus(const QString &sql) {
    if (!m_bereit || !sende(m_zumKind[1], sql.toUtf8()))
        return std::nullopt;
    const std::optional<QByteArray> antwort = empfange(m_vomKind[0]);
    if (!antwort || antwort->isEmpty())
        return std::nullopt;
    if (antwort->at(0) != kGut) {
        m_fehler = QString::fromUtf8(antwort->mid(1));
        return std::nullopt;
    }
    return QString::fromUtf8(antwort->mid(1));
}

QString AnderesProgramm::wert(const QString &sql) {
    const std::optional<QString> w = fuehreAus(sql);
    return w ? *w : QStringLiteral("<Fehler: %1>").arg(m_fehler);
}

bool AnderesProgramm::ende() {
    if (m_pid <= 0)
        return false;
    // Must come before waitpid(): the child waits for the next statement until this end is closed,
    // and both would wait for each other.
    if (m_zumKind[1] >= 0) {
        ::close(m_zumKind[1]);
        m_zumKind[1] = -1;
    }
    int status = 0;
    const bool beendet = ::waitpid(m_pid, &status, 0) == m_pid;
    m_pid = -1;
    m_bereit = false;
    return beendet && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

AnderesProgramm::~AnderesProgramm() {
    ende();
    for (int fd : {m_zumKind[0], m_zumKind[1], m_vomKind[0], m_vomKind[1]})
        if (fd >= 0)
            ::close(fd);
}

}  // namespace testsupport
