/*
 * Keeps texts and show/hide counts as a history, but only the latest range, value and visibility,
 * for a test to read from the public fields and getters. A test sets `cancel` to play the user's
 * request, which stands until clearCancel().
 */
#pragma once
// A progress display that records what the code under test shows, installed
// as platform::progress() while it lives.
#include <QString>
#include <QStringList>

#include "platform/Progress.h"

class RecordingProgress : public platform::Progress {
public:
    RecordingProgress() { platform::setProgress(this); }
    // Leaves no display installed instead of restoring an earlier one, so two of these must not be
    // nested.
    ~RecordingProgress() override { platform::setProgress(nullptr); }
    RecordingProgress(const RecordingProgress &) = delete;
    RecordingProgress &operator=(const RecordingProgress &) = delete;

    // Every text shown, in order.
    QStringList texts;
    int min = 0;
    int max = 100;
    int shows = 0;
    int hides = 0;
    bool barVisible = true;
    bool cancel = false;

    void setText(const QString &text) override { texts << text; }
    QString text() const override { return texts.isEmpty() ? QString() : texts.last(); }
    void setRange(int lo, int hi) override {
        min = lo;
        max = hi;
    }
    void setValue(int value) override { m_value = value; }
    int value() const override { return m_value; }
    void setBarVisible(bool visible) override { barVisible = visible; }
    void show() override {
        // Counts calls, not changes: showing twice gives 2 even if it was visible already.
        ++shows;
        m_visible = true;
    }
    void hide() override {
        ++hides;
        m_visible = false;
    }
    bool isVisible() const override { return m_visible; }
    bool cancelRequested() const override { return cancel; }
    void clearCancel() override { cancel = false; }

private:
    int m_value = 0;
    bool m_visible = false;
};
