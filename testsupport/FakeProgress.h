#pragma once
// A recording stand-in for the progress display: keeps every text, range,
// value and show/hide in order, and says "cancelled" when a test asks it to.
// Installed for its lifetime (the display before it comes back afterwards).
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "platform/Progress.h"

namespace testsupport {

class FakeProgress : public platform::Progress {
public:
    FakeProgress();
    ~FakeProgress() override;
    FakeProgress(const FakeProgress &) = delete;
    FakeProgress &operator=(const FakeProgress &) = delete;

    // What the logic reported, in order.
    QStringList texts;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> values;
    int shows = 0;
    int hides = 0;
    int raises = 0;
    // Every call as a short line ("text …", "range 0 100", "value 5", "show",
    // "hide", "raise", "repaint", "bar on"/"bar off"), for checks on the order.
    QStringList log;

    // The cancel wish: set it directly, or let `cancelWhen` decide on each
    // poll (it sees the fake as it is then).
    mutable bool cancel = false;
    std::function<bool(const FakeProgress &)> cancelWhen;
    mutable int cancelPolls = 0;

    int minimum() const { return m_min; }
    int maximum() const override { return m_max; }
    bool barVisible() const { return m_bar; }

    void setText(const QString &text) override;
    QString text() const override { return m_text; }
    void setRange(int min, int max) override;
    void setValue(int value) override;
    int value() const override { return m_value; }
    void setBarVisible(bool visible) override;
    // Logged as "caption …".
    void setCaption(const QString &caption) override;
    QString caption() const override { return m_caption; }
    void show() override;
    void hide() override;
    bool isVisible() const override { return m_visible; }
    void raise() override;
    void repaint() override;
    bool cancelRequested() const override;
    void clearCancel() override;

private:
    QString m_text;
    QString m_caption = QStringLiteral("Corvane");
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    bool m_bar = true;
    bool m_visible = false;
    platform::Progress *m_previous;
};

}  // namespace testsupport
