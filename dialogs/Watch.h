#pragma once
// "Modem Überwachung": a small topmost tool window that shows the raw text the
// modem sends. The main window feeds it the received traffic; the window keeps
// only the newest part and never shows the SIM PIN.
#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;

class Watch : public QWidget {
    Q_OBJECT
public:
    // More than kTrimAbove characters in the box cut it back to its last kKeep.
    static constexpr int kTrimAbove = 20000;
    static constexpr int kKeep = 15000;

    explicit Watch(QWidget *parent = nullptr);

    // Makes the window stay on top of all others and shows it, keeping its
    // position and size.
    void Form_Topmost();

    // Where the received traffic waits until it is shown: a function that
    // hands out the waiting text and empties its store.
    void setSource(std::function<QString()> source) { m_source = std::move(source); }
    // Takes the waiting text from the source; it is appended while the window
    // is visible and discarded otherwise.
    void pullTraffic();
    // Appends received text to the box, masks the SIM PIN, trims the box and
    // puts the caret at the end.
    void appendTraffic(const QString &text);

    // The SIM PIN that must never appear in the box (empty: none known).
    void setSimPin(const QString &pin) { m_simPin = pin; }

    // The text the box holds.
    QString text() const { return m_text; }
    QPlainTextEdit *In_Watch() const { return m_inWatch; }

signals:
    // The user closed the window (the box is empty when it is shown again).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void maskFrom(int from);

    QPlainTextEdit *m_inWatch = nullptr;
    QString m_text;
    QString m_simPin;
    std::function<QString()> m_source;
};
