// Qt's headers before Xlib's, whose macros (Bool, Status) break them.
#include "platform/win32/portal/cast_source.h"
#include "platform/win32/session/copy_service.h"
#include "platform/win32/session/copy_shortcut.h"

#include "platform/win32/session/session_screen.h"

#include "platform/win32/session/cast_cursor_offer.h"
#ifdef DEVIV_WLROOTS
#include "platform/win32/wlroots/pick_source.h"
#else
// This build has no pick: the pointer stays null.
namespace wlroots {
class PickSource : public win32::ScreenSource {
public:
    void start() {}
    bool take_press() { return false; }
    bool space_held() const { return false; }
};
}  // namespace wlroots
#endif

#include <cstdlib>
#include <cstring>
#include <utility>

namespace session {
namespace {

// Not static objects with destructors: Xlib ends the process with exit()
// when the server goes away, and no X call may run after that.
Screen* g_screen = nullptr;
CopyService* g_copy_service = nullptr;
CopyShortcut* g_copy_shortcut = nullptr;

bool wayland_session() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

}  // namespace

Screen::Screen(x11::Connection& x, win32::EventLoop& loop, win32::ScreenListener& listener,
               std::function<void()> cast_running)
    : m_x(x), m_loop(loop), m_root(x, loop, [&listener] { listener.changed(); }) {
    m_x.when_space_changes([this, &listener] {
        copy_asked();
        listener.changed();
    });
    m_loop.watch(m_x.fd(), [this] { m_x.drain(); });
    if (!wayland_session()) return;
#ifdef DEVIV_WLROOTS
    m_pick = wlroots::PickSource::connect(
        loop, wlroots::PickSource::Hooks{
                  .primary = [this] { return win32::POINT{m_x.origin_x(), m_x.origin_y()}; },
                  .changed = [&listener] { listener.changed(); },
                  .lost =
                      [&listener] {
                          listener.tell("the Wayland compositor has closed deviv's connection; a pick can no "
                                        "longer read the screen",
                                        false);
                      },
              });
    if (m_pick && cast_tells_pointer()) m_pick.reset();
    if (m_pick) {
        m_pick->start();
        return;
    }
#endif
    m_cast = std::make_unique<portal::CastSource>(
        loop,
        portal::CastSource::Hooks{
            // Xwayland's root is the compositor's layout, so its primary
            // monitor is where every coordinate counts from, as on X11.
            .layout =
                [this] {
                    portal::CastSource::Layout layout{m_x.origin_x(), m_x.origin_y(), {}};
                    for (const x11desktop::Monitor& m : m_x.monitors())
                        layout.monitors.push_back({m.name, m.x, m.y, m.width, m.height});
                    return layout;
                },
            .changed = [&listener] { listener.changed(); },
            .running = std::move(cast_running),
            .refused =
                [this, &listener](const std::string& reason) {
                    listener.tell("This Wayland desktop does not let deviv read the screen: " + reason +
                                      ".\n\ndeviv will show only what the windows of X11 programs show, and follow "
                                      "the pointer only over them.",
                                  true);
                    m_cast_refused = true;
                },
            .ended =
                [&listener] {
                    listener.tell("the desktop has stopped sharing the screen; the readouts can no longer read it",
                                  false);
                },
        });
}

Screen::~Screen() { m_loop.unwatch(m_x.fd()); }

// Xwayland sees the pointer only over its own windows, the cast and the pick
// everywhere; before their first report and after a cast's end, X11's word
// is taken. After a pick its last place stands.
bool Screen::cursor(win32::POINT* point) {
    if (m_pick) return m_pick->cursor(point) || m_root.cursor(point);
    return (casting() && m_cast->cursor(point)) || m_root.cursor(point);
}

// While the cast is asked for, and after it ended, its pixels are unreadable.
win32::HDC Screen::context() {
    if (m_pick) return m_pick->context();
    return casting() ? m_cast->context() : m_root.context();
}

bool Screen::pick() {
    if (!m_pick) return false;
    m_pick->start();
    return true;
}

bool Screen::take_pick_press() { return m_pick && m_pick->take_press(); }

bool Screen::pick_space_held() const { return m_pick && m_pick->space_held(); }

Screen* screen() { return g_screen; }

bool take_copy_request() { return g_copy_service && g_copy_service->take_press(); }

bool take_shortcut_press() { return g_copy_shortcut && g_copy_shortcut->take_press(); }

bool shortcut_held() { return g_copy_shortcut && g_copy_shortcut->held(); }

}  // namespace session

namespace win32 {

bool start_screen(EventLoop& loop, ScreenListener& listener) {
    x11::Connection* x = x11::Connection::get();
    if (!x) return false;
    session::g_screen = new session::Screen(*x, loop, listener, [&listener] {
        // Asked after the cast's dialog, never beside it.
        if (!session::g_copy_shortcut) session::g_copy_shortcut = new session::CopyShortcut(listener);
    });
    session::g_copy_service = new session::CopyService(
        [&listener] {
            session::g_screen->copy_asked();
            listener.changed();
        },
        [] { return session::g_screen->pick(); });
    return session::g_screen->tells_changes();
}

void refuse_copies(const std::string& reason) {
    if (session::g_copy_service) session::g_copy_service->refuse(reason);
}

void stop_screen() {
    delete std::exchange(session::g_copy_shortcut, nullptr);
    delete std::exchange(session::g_copy_service, nullptr);
    delete std::exchange(session::g_screen, nullptr);
}

}  // namespace win32
