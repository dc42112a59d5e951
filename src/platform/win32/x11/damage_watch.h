// What is drawn on the root's picture, looked at no more than once a frame.
//
// Drawing into any window that is not redirected lands on the root's picture;
// under a compositor, its repaint of the screen does. The server reports the
// bounding box of what was drawn since the last look, growing with it, on a
// connection that carries nothing else: after a look it is left unread until
// the next frame, so a flood of drawings costs one wake-up a frame and piles
// up nothing, and a quiet screen costs none. The first drawing after a quiet
// spell is looked at at once. Each look takes everything drawn so far, which
// leaves nothing behind to be reported again, on the connection the screen is
// read on: a read after the look comes after it, so whatever is drawn after
// the read is told at a later look. (Xlib mixing the replies of reads with
// this flow of events on one connection lost track of its sequence numbers.)
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/win32/screen_source.h"
#include "platform/win32/x11/x11_connection.h"

namespace x11 {

class DamageWatch {
public:
    // `look` gets what was drawn since the last look. `reader` is the
    // connection the screen is read on. Null when the server offers no DAMAGE.
    using Look = std::function<void(const RootArea& drawn)>;
    static std::unique_ptr<DamageWatch> start(::Display* reader, win32::EventLoop& loop, Look look);
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

private:
    DamageWatch(::Display* events, int event_base, ::Display* reader, win32::EventLoop& loop, Look look);
    bool gather();
    void readable();
    void frame_ended();
    void take_look();

    ::Display* m_display;  // the events alone
    int m_event_base;
    ::Display* m_reader;
    win32::EventLoop& m_loop;
    Look m_look;
    unsigned long m_damage = 0;
    int m_timer = -1;
    std::optional<RootArea> m_drawn;  // since the last look
};

}  // namespace x11
