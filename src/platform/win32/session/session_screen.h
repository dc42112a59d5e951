// The screen of this session, chosen once at start: the X11 root; on a
// wlroots desktop (layer-shell and screencopy, a screen cast that cannot
// tell where the pointer is) a pick; on another Wayland session the
// desktop's screen cast, with the rules for while the cast is being asked
// for, once it is refused, and once it has ended.
// Keys, windows and the topmost band stay on the X connection either way.
#pragma once

#include <functional>
#include <memory>

#include "platform/win32/screen_source.h"
#include "platform/win32/x11/root_source.h"
#include "platform/win32/x11/x11_connection.h"

namespace portal {
class CastSource;
}
namespace wlroots {
class PickSource;
}

namespace session {

class Screen : public win32::ScreenSource {
public:
    // `cast_running` runs once the desktop's screen cast runs.
    Screen(x11::Connection& x, win32::EventLoop& loop, win32::ScreenListener& listener,
           std::function<void()> cast_running);
    ~Screen() override;

    bool tells_changes() const { return m_root.tells_changes(); }

    bool cursor(win32::POINT* point) override;
    win32::HDC context() override;

    // Space or deviv --copy: the copy takes the pointer and its pixel as the
    // X server has them at this moment, whatever was kept.
    void copy_asked() { m_root.forget(); }

    // deviv --pick: false where the screen needs no pick.
    bool pick();
    // Space or a left click during a pick, once; and Space held there.
    bool take_pick_press();
    bool pick_space_held() const;

private:
    // Asked for, running or ended; refused, X11 is read as on an X11 session.
    bool casting() const { return m_cast && !m_cast_refused; }

    x11::Connection& m_x;
    win32::EventLoop& m_loop;
    x11::RootSource m_root;
    std::unique_ptr<portal::CastSource> m_cast;  // on a Wayland session
    std::unique_ptr<wlroots::PickSource> m_pick;  // or on a wlroots desktop
    bool m_cast_refused = false;
};

// The session's screen once started; null before.
Screen* screen();

// A copy asked for from outside (deviv --copy) waits for the next tick: taken
// as a Space press, once.
bool take_copy_request();

// The desktop's shortcut for copying, on a Wayland session once the cast
// runs: a press since the last asking (taken once), and whether it is held.
bool take_shortcut_press();
bool shortcut_held();

}  // namespace session
