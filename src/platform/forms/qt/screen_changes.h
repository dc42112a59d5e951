// The screen's news, as the timers hear it. While the screen tells of every
// change, a timer that has ticked through a quarter of a second of its
// intervals with nothing new stops, and the next change starts it again at
// once: a still pointer over a still screen costs no wake-ups. Where the
// screen cannot tell (no change feed), timers tick on as they are set.
#pragma once

#include <functional>

namespace forms {

// Starts the session's screen (win32::start_screen) over Qt's event loop; what
// it has to say to the user goes to standard error and, where it asks, a box.
void start_screen_changes();
void stop_screen_changes();

// A timer's side: whether the screen tells of every change, how many it has
// told so far, and the wake-up to run at the next one.
bool screen_tells_changes();
unsigned long long screen_changes();
void wake_at_next_change(std::function<void()> wake);
// While any timer ticks, the screen's news waits for the ticks: each takes
// what has come before it reads.
void timer_ticking(bool ticking);
void take_screen_news();

}  // namespace forms
