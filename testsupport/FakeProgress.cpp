/*
 * Takes the place of the program's progress display and keeps two records of what it is told: the
 * latest state, which the getters return, and the history in texts, ranges, values and log.
 * Cancelling is decided at each poll, by the test's flag or its callback.
 */
#include "testsupport/FakeProgress.h"

namespace testsupport {

FakeProgress::FakeProgress() : m_previous(&platform::progress()) {
    platform::setProgress(this);
}

// Puts the earlier display back only while this one is still installed, so a display set later
// stays in place.
FakeProgress::~FakeProgress() {
    if (&platform::progress() == this)
        platform::setProgress(m_previous);
}

void FakeProgress::setText(const QString &text) {
    m_text = text;
    texts << text;
    log << QStringLiteral("text ") + text;
}

void FakeProgress::setRange(int min, int max) {
    m_min = min;
    m_max = max;
    ranges.emplace_back(min, max);
    log << QStringLiteral("range %1 %2").arg(min).arg(max);
}

void FakeProgress::setValue(int value) {
    m_value = value;
    values.push_back(value);
    log << QStringLiteral("value %1").arg(value);
}

void FakeProgress::setBarVisible(bool visible) {
    m_bar = visible;
    log << (visible ? QStringLiteral("bar on") : QStringLiteral("bar off"));
}

void FakeProgress::setCaption(const QString &caption) {
    m_caption = caption;
    log << QStringLiteral("caption ") + caption;
}

void FakeProgress::show() {
    m_visible = true;
    ++shows;
    log << QStringLiteral("show");
}

void FakeProgress::hide() {
    m_visible = false;
    ++hides;
    log << QStringLiteral("hide");
}

void FakeProgress::raise() {
    ++raises;
    log << QStringLiteral("raise");
}

void FakeProgress::repaint() {
    log << QStringLiteral("repaint");
}

// The poll is counted before cancelWhen runs, so a callback testing cancelPolls == 3 cancels on
// the third poll. Once set, cancel stays true until it is cleared. Polls are not written to log.
bool FakeProgress::cancelRequested() const {
    ++cancelPolls;
    if (cancelWhen && cancelWhen(*this))
        cancel = true;
    return cancel;
}

// cancelWhen stays in place and can cancel again at the next poll.
void FakeProgress::clearCancel() {
    cancel = false;
    log << QStringLiteral("clear cancel");
}

}  // namespace testsupport
