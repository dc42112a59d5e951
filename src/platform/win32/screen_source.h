// The screen as the program reads it on Linux, and how it learns that what it
// read may have changed: the backends behind GetCursorPos and GetDC of the
// screen (x11/ the X11 root, portal/ a Wayland session's cast, fake/ the
// tests' desktop), and what they need of the program's event loop.
//
// A source keeps what it read until it hears of a change, so between two
// passes of the event loop every read answers the same: one tick sees one
// moment. Changes are told on the program's thread, never from inside a read.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/win32.h"

namespace win32 {

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Where the pointer is, from the primary monitor's top-left; false when
    // the source cannot tell.
    virtual bool cursor(POINT* point) = 0;
    // A context that reads the screen (a gdi::ScreenContext), given back with ReleaseDC.
    virtual HDC context() = 0;
};

// What a backend needs of the event loop; all of it runs on the program's thread.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Runs `drain` each time the descriptor has something to read, and each
    // time before the loop waits: a reader may hold back what it already read.
    virtual void watch(int fd, std::function<void()> drain) = 0;
    virtual void unwatch(int fd) = 0;
};

// What the screen tells the program.
class ScreenListener {
public:
    virtual ~ScreenListener() = default;
    // The pointer moved, the screen changed where it was last read, or the
    // Space key (or the desktop's shortcut for copying) went down or up.
    virtual void changed() = 0;
    // Something the user must know; `box` when it should also stand in a
    // message box, not only on standard error.
    virtual void tell(const std::string& text, bool box) = 0;
};

// Chooses and starts the session's screen, and what asks for copies from
// outside (deviv --copy). True when the screen tells of every change; false
// when a tick must read afresh each time (nothing to tell from).
bool start_screen(EventLoop& loop, ScreenListener& listener);
// Stops it before the event loop goes.
void stop_screen();

// The program has stopped on an error and will copy no more: a copy asked
// for from outside, waiting or to come, is refused at once with `reason`.
void refuse_copies(const std::string& reason);

// Space, or the desktop's shortcut for copying, is down now. Ticks go on
// while it is held: a held Space copies on every tick, whatever else changes.
bool space_held();

}  // namespace win32
