#include "testsupport/PtyPeer.h"

#include <QFile>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

namespace {

void makeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

void pump() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

PtyPeer::PtyPeer() {
    char name[256] = {};
    int master = -1, slave = -1;
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    makeRaw(master);
    makeRaw(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    m_master = master;
    // The slave stays open here as well, so the line never hangs up while the
    // program closes and reopens its port.
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    removeLeftoverPortLock(m_slavePath);
}

void PtyPeer::removeLeftoverPortLock(const QString &device) {
    // The serial port layer locks a device with "LCK..<name>" in the lock
    // folder. A test program killed while it held the port leaves its lock
    // behind, and one killed while writing it leaves it empty, which counts
    // as held for half a minute. A pty that was just opened here belongs to
    // nobody else, so a lock of its name is such a leftover.
    QString name = device;
    name.remove(0, name.indexOf(QLatin1String("/dev/")) == 0 ? 5 : 0);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *folder : {"/var/lock/", "/run/lock/", "/tmp/"})
        QFile::remove(QLatin1String(folder) + QStringLiteral("LCK..") + name);
}

PtyPeer::~PtyPeer() {
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PtyPeer::hangUp() {
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
}

bool PtyPeer::drain() {
    if (m_master < 0)
        return false;
    bool got = false;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            m_buffer.append(buf, static_cast<int>(n));
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // EAGAIN, EIO (no slave open) or end
    }
    return got;
}

bool PtyPeer::waitForData(int ms) {
    QDeadlineTimer deadline(ms < 0 ? 0 : ms);
    for (;;) {
        pump();
        if (drain())
            return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || m_master < 0)
            return false;
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(qMin<qint64>(left, 5)));
    }
}

QByteArray PtyPeer::readAvailable(int waitMs) {
    pump();
    drain();
    if (m_buffer.isEmpty())
        waitForData(waitMs);
    QByteArray out;
    out.swap(m_buffer);
    return out;
}

QByteArray PtyPeer::readUntil(const QByteArray &marker, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        drain();
        const int at = m_buffer.indexOf(marker);
        if (at >= 0) {
            const int n = at + static_cast<int>(marker.size());
            const QByteArray out = m_buffer.left(n);
            m_buffer.remove(0, n);
            return out;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return QByteArray();
        waitForData(static_cast<int>(qMin<qint64>(left, 20)));
    }
}

bool PtyPeer::write(const QByteArray &bytes) {
    if (m_master < 0)
        return false;
    qsizetype done = 0;
    QDeadlineTimer deadline(5000);
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        // The line is full: let the program read, then try again.
        if (deadline.hasExpired())
            return false;
        pump();
        pollfd p{m_master, POLLOUT, 0};
        ::poll(&p, 1, 5);
    }
    return true;
}

void PtyPeer::addRule(const QByteArray &expectPrefix, const QByteArray &reply) {
    m_rules.append({expectPrefix, reply});
}

QByteArray PtyPeer::serviceOnce(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        drain();
        int end = -1;
        for (int i = 0; i < m_buffer.size(); ++i) {
            if (m_buffer[i] == '\r' || m_buffer[i] == '\x1a') {
                end = i;
                break;
            }
        }
        if (end >= 0) {
            const QByteArray request = m_buffer.left(end + 1);
            m_buffer.remove(0, end + 1);
            requests.append(request);
            for (const auto &rule : m_rules) {
                if (request.startsWith(rule.first)) {
                    write(rule.second);
                    break;
                }
            }
            return request;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return QByteArray();
        waitForData(static_cast<int>(qMin<qint64>(left, 20)));
    }
}

}  // namespace testsupport
