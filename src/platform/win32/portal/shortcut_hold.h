// Whether the desktop's shortcut is held, from its Activated and Deactivated
// alone. A desktop may send Activated without ever a Deactivated (KDE does for
// a shortcut invoked through D-Bus): a press is always one press, and counts
// as held only once the session has shown that it tells releases. Even then
// a release may be lost, so a hold ends by itself after kLongestHold.
#pragma once

#include <chrono>
#include <optional>

namespace portal {

class ShortcutHold {
public:
    using Clock = std::chrono::steady_clock;

    // Long enough for a sweep of the pointer with the key held; short enough
    // that a lost release leaves another program's clipboard alone soon after.
    static constexpr std::chrono::seconds kLongestHold{10};

    void activated(Clock::time_point now);
    void deactivated();
    // The desktop took the shortcut back: no release will come.
    void ended();

    // Whether it was activated since the last asking; each press is taken once.
    bool take_press();
    bool held(Clock::time_point now) const;

private:
    bool m_tells_releases = false;
    bool m_pressed = false;
    std::optional<Clock::time_point> m_held_since;
};

}  // namespace portal
