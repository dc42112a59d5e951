// On sway, a pick's overlays let the pointer through to our own windows
// where sway shows them, so that the picker's controls take clicks during a
// pick. sway's tree is the one word on what it shows; asked again whenever
// sway tells of a window or a workspace, and whenever an X11 window maps,
// moves or goes (sway tells no floating window's move).
#pragma once

#include <memory>

namespace sway {
class Subscription;
}
namespace win32 {
class EventLoop;
}
namespace wlroots {
class PickSource;
}
namespace x11 {
class Connection;
}

namespace session {

class SwayHoles {
public:
    // Nothing off sway.
    static std::unique_ptr<SwayHoles> follow(x11::Connection& x, win32::EventLoop& loop, wlroots::PickSource& pick);
    ~SwayHoles();
    SwayHoles(const SwayHoles&) = delete;
    SwayHoles& operator=(const SwayHoles&) = delete;

    // Asks sway's tree now; a pick about to start or running.
    void update();

private:
    SwayHoles(x11::Connection& x, win32::EventLoop& loop, wlroots::PickSource& pick,
              std::unique_ptr<sway::Subscription> news);
    void drain();

    x11::Connection& m_x;
    win32::EventLoop& m_loop;
    wlroots::PickSource& m_pick;
    std::unique_ptr<sway::Subscription> m_news;
    bool m_watched = true;
};

}  // namespace session
