#pragma once
// Looking at a modal message box a test cannot reach otherwise (the code
// under test waits in its exec()): once the box is up, `handle` gets it and
// must close or answer it.
//
//   testsupport::BeiMeldung bei([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
//   platform::QtUi().msgBox(...);
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace testsupport {

class BeiMeldung {
public:
    explicit BeiMeldung(std::function<void(QMessageBox *)> handle) : m_handle(std::move(handle)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_timer.stop();
            m_handle(box);
        });
        m_timer.start();
    }

private:
    std::function<void(QMessageBox *)> m_handle;
    QTimer m_timer;
};

}  // namespace testsupport
