#pragma once
// Progress of a long operation as the logic sees it: a text, a bar, and the
// user's wish to cancel. The main program shows it in its progress window;
// tests install a recording fake. Logic never touches the window itself.
#include <QString>

namespace platform {

class Progress {
public:
    virtual ~Progress() = default;

    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
    virtual void setRange(int min, int max) = 0;
    virtual void setValue(int value) = 0;
    virtual int value() const = 0;
    virtual int maximum() const = 0;
    virtual void setBarVisible(bool visible) = 0;
    // The window's caption ("Corvane" until an operation names itself); it
    // stays over hide and show.
    virtual void setCaption(const QString &caption) = 0;
    virtual QString caption() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // Brings the display in front of the program's windows.
    virtual void raise() = 0;
    // Draws text and bar at once, for loops that let no events run.
    virtual void repaint() = 0;

    // Set when the user closed the progress window. The window never clears
    // it: an operation that honours it clears it before it starts and polls
    // it between its steps.
    virtual bool cancelRequested() const = 0;
    virtual void clearCancel() = 0;
};

// The installed progress display; a silent one (shows nothing, never
// cancelled) until a program or a test installs its own.
Progress &progress();
// Installs `p` (not owned; null restores the silent one).
void setProgress(Progress *p);

}  // namespace platform
