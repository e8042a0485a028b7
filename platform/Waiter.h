#pragma once
// Pauses and event pumping. A long operation lets pending window events run
// between its steps; tests switch pauses off so nothing waits for real.

namespace platform {

// Blocks for `ms` milliseconds (letting no events run), unless pauses are off.
void sleepMs(int ms);
// Turns every sleepMs into a no-op (tests) or back on.
void setPausesEnabled(bool on);
bool pausesEnabled();

// Lets pending window events run (timers included).
void pumpEvents();
// The same, but the user's clicks and keys wait for the next turn of the
// event loop: a step that must not be interrupted by a new command paints.
void pumpEventsWithoutInput();

}  // namespace platform
