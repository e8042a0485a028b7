#pragma once
// The process's time zone and locale switched for a test, as another
// installation would run: TZ with tzset(), which the C library and Qt's
// local time follow; LANG/LC_ALL with setlocale() (from locales compiled
// into a folder of their own when the system has them not) and Qt's default
// locale, which the program's texts follow. Both come back on destruction.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QtGlobal>

#include <clocale>
#include <ctime>
#include <string>

#include <unistd.h>

namespace testsupport {

class ScopedZeitzone {
public:
    explicit ScopedZeitzone(const char *tz)
        : m_hatte(qEnvironmentVariableIsSet("TZ")), m_vorher(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedZeitzone() {
        if (m_hatte)
            qputenv("TZ", m_vorher);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedZeitzone(const ScopedZeitzone &) = delete;
    ScopedZeitzone &operator=(const ScopedZeitzone &) = delete;

private:
    bool m_hatte;
    QByteArray m_vorher;
};

class ScopedGebietsschema {
public:
    // `name` as LANG holds it: "C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8".
    explicit ScopedGebietsschema(const char *name)
        : m_lang(qgetenv("LANG")), m_lcAll(qgetenv("LC_ALL")), m_qt(QLocale()),
          m_c(std::setlocale(LC_ALL, nullptr)) {
        qputenv("LANG", name);
        qputenv("LC_ALL", name);
        bereiteVor(name);
        m_cGesetzt = std::setlocale(LC_ALL, name) != nullptr;
        const QString n = QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0);
        QLocale::setDefault(n == QLatin1String("C") ? QLocale::c() : QLocale(n));
    }
    ~ScopedGebietsschema() {
        std::setlocale(LC_ALL, m_c.c_str());
        qputenv("LANG", m_lang);
        qputenv("LC_ALL", m_lcAll);
        QLocale::setDefault(m_qt);
    }
    ScopedGebietsschema(const ScopedGebietsschema &) = delete;
    ScopedGebietsschema &operator=(const ScopedGebietsschema &) = delete;

    // Whether the C library runs under the locale too (false when it could
    // not be had on this system; Qt's default locale is switched all the same).
    bool cGesetzt() const { return m_cGesetzt; }

private:
    // Compiles the locale `name` with localedef into a folder under the
    // temporary folder, once for all test runs, and points LOCPATH to it.
    static void bereiteVor(const char *name) {
        const QString n = QString::fromLatin1(name);
        if (n.startsWith(QLatin1String("C")) || std::setlocale(LC_ALL, name)) {
            std::setlocale(LC_ALL, "C");
            return;
        }
        const QString ordner = QDir::temp().filePath(QStringLiteral("corvane-locales"));
        qputenv("LOCPATH", QFile::encodeName(ordner));
        if (QFileInfo::exists(ordner + QLatin1Char('/') + n + QStringLiteral("/LC_NUMERIC")))
            return;
        // Compiled aside and moved into place, so that test programs running
        // at the same time never see half a locale.
        const QString neu = ordner + QStringLiteral("/.neu-%1-%2").arg(n).arg(qint64(getpid()));
        QDir().mkpath(neu);
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), n.section(QLatin1Char('.'), 0, 0),
                           QStringLiteral("-f"), QStringLiteral("UTF-8"), neu});
        if (!QDir().rename(neu, ordner + QLatin1Char('/') + n))
            QDir(neu).removeRecursively();
    }

    QByteArray m_lang, m_lcAll;
    QLocale m_qt;
    std::string m_c;
    bool m_cGesetzt = false;
};

}  // namespace testsupport
