#pragma once
// Sets the default QLocale (number formats of the program's texts) for the
// lifetime of the object; the default before comes back on destruction.
#include <QLocale>

namespace testsupport {

class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale &locale) : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

    static QLocale englisch() { return QLocale(QLocale::English, QLocale::UnitedStates); }
    static QLocale deutsch() { return QLocale(QLocale::German, QLocale::Germany); }

private:
    QLocale m_previous;
};

}  // namespace testsupport
