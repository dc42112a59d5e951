/*
 * Tracks one desktop shortcut from its signals alone: the first Deactivated switches on hold
 * tracking, and held() expires a hold kLongestHold after its Activated.
 */
#include "platform/win32/portal/shortcut_hold.h"

#include <utility>

namespace portal {

void ShortcutHold::activated(Clock::time_point now) {
    m_pressed = true;
    if (m_tells_releases) m_held_since = now;
}

void ShortcutHold::deactivated() {
    m_tells_releases = true;
    m_held_since.reset();
}

void ShortcutHold::ended() { m_held_since.reset(); }

bool ShortcutHold::take_press() { return std::exchange(m_pressed, false); }

bool ShortcutHold::held(Clock::time_point now) const { return m_held_since && now - *m_held_since < kLongestHold; }

}  // namespace portal
