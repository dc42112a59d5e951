/*
 * Watches DAMAGE on the root over a second X connection, switching between two states on the event
 * loop. While quiet, the connection's fd is watched, and the first drawing is looked at at once.
 * After a look, that fd is unwatched and a one-shot timer runs for one frame. When the timer ends,
 * anything gathered meanwhile is looked at and the timer starts again; otherwise the fd is watched
 * once more.
 */
#include "platform/win32/x11/damage_watch.h"

#include <X11/extensions/Xdamage.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace x11 {
namespace {

// 60 Hz: no monitor here is known to show pictures faster.
constexpr long kFrameNs = 16'666'667;

RootArea bounding(const RootArea& a, const RootArea& b) {
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    // For (0,0,10,10) and (20,5,5,5): right is 25 and bottom is 10, giving (0,0,25,10).
    return {left, top, right - left, bottom - top};
}

}  // namespace

std::unique_ptr<DamageWatch> DamageWatch::start(::Display* reader, win32::EventLoop& loop, Look look) {
    int event_base = 0, error_base = 0;
    // The reader connection must offer DAMAGE as well, since take_look subtracts through it.
    if (!XDamageQueryExtension(reader, &event_base, &error_base)) return nullptr;
    ::Display* events = XOpenDisplay(DisplayString(reader));
    if (!events) return nullptr;
    if (!XDamageQueryExtension(events, &event_base, &error_base)) {
        XCloseDisplay(events);
        return nullptr;
    }
    return std::unique_ptr<DamageWatch>(new DamageWatch(events, event_base, reader, loop, std::move(look)));
}

DamageWatch::DamageWatch(::Display* events, int event_base, ::Display* reader, win32::EventLoop& loop, Look look)
    : m_display(events), m_event_base(event_base), m_reader(reader), m_loop(loop), m_look(std::move(look)),
      m_timer(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    // The damage object's id is used through m_reader too; XIDs hold across connections to one
    // server.
    m_damage = XDamageCreate(m_display, DefaultRootWindow(m_display), XDamageReportBoundingBox);
    // Flushed so the damage object exists before any drawing is to be reported.
    XFlush(m_display);
    // The timer is unarmed until take_look sets it, so it stays silent until then.
    m_loop.watch(m_timer, [this] { frame_ended(); });
    m_loop.watch(ConnectionNumber(m_display), [this] { readable(); });
}

DamageWatch::~DamageWatch() {
    m_loop.unwatch(ConnectionNumber(m_display));
    m_loop.unwatch(m_timer);
    close(m_timer);
    XCloseDisplay(m_display);
}

// Takes what has come without waiting; true when something was drawn.
bool DamageWatch::gather() {
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // Other events are dropped.
        if (event.type != m_event_base + XDamageNotify) continue;
        const XRectangle& box = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
        const RootArea area{box.x, box.y, box.width, box.height};
        // With nothing kept yet, the box alone is kept.
        m_drawn = m_drawn ? bounding(*m_drawn, area) : area;
    }
    return m_drawn.has_value();
}

// Only while no frame is under way: the connection is watched then alone.
void DamageWatch::readable() {
    if (gather()) take_look();
}

void DamageWatch::frame_ended() {
    uint64_t expiries = 0;
    // With a non-blocking timer, a read before it expires fails, and the state is left as it is.
    if (read(m_timer, &expiries, sizeof expiries) != sizeof expiries) return;  // asked before the loop sleeps
    if (gather()) {
        take_look();
        return;
    }
    // Quiet: the next drawing is told at once.
    m_loop.watch(ConnectionNumber(m_display), [this] { readable(); });
}

void DamageWatch::take_look() {
    const RootArea drawn = *std::exchange(m_drawn, std::nullopt);
    // With no repair region, all damage is cleared, so the server reports later drawing afresh.
    XDamageSubtract(m_reader, m_damage, None, None);
    m_look(drawn);
    // Sends the subtract even when look made no request of its own.
    XFlush(m_reader);
    // Unread until the frame ends, whatever is drawn meanwhile.
    m_loop.unwatch(ConnectionNumber(m_display));
    itimerspec frame{};
    frame.it_value.tv_nsec = kFrameNs;
    // it_interval is zero, so the timer fires once; only another look arms it again.
    timerfd_settime(m_timer, 0, &frame, nullptr);
}

}  // namespace x11
