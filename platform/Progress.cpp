/*
 * Hands out the program's one progress display, with a silent one answering while none is
 * installed. The silent one stores text, caption, value and maximum, so callers read back what
 * they set.
 */
#include "platform/Progress.h"

#include "platform/Installed.h"

namespace platform {

namespace {

class SilentProgress : public Progress {
public:
    void setText(const QString &text) override { m_text = text; }
    QString text() const override { return m_text; }
    // The minimum is dropped and the stored value is not brought into the new range.
    void setRange(int, int max) override { m_max = max; }
    void setValue(int value) override { m_value = value; }
    int value() const override { return m_value; }
    int maximum() const override { return m_max; }
    void setBarVisible(bool) override {}
    void setCaption(const QString &caption) override { m_caption = caption; }
    QString caption() const override { return m_caption; }
    void show() override {}
    void hide() override {}
    bool isVisible() const override { return false; }
    void raise() override {}
    void repaint() override {}
    // A loop that polls this runs to its end when no display is installed.
    bool cancelRequested() const override { return false; }
    void clearCancel() override {}

private:
    QString m_text;
    QString m_caption = QStringLiteral("Corvane");
    int m_value = 0;
    int m_max = 100;
};

// Owns the silent display, whose stored values therefore outlast an installed one and are back
// after setProgress(nullptr).
Installed<Progress, SilentProgress> g_progress;

}  // namespace

Progress &progress() {
    return g_progress.get();
}

void setProgress(Progress *p) {
    g_progress.install(p);
}

}  // namespace platform
