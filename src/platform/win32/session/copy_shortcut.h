// The desktop's shortcut for copying (portal/global_shortcut.h) as a second
// Space, pressed in whatever application has the keyboard: held while the
// desktop says it is held (portal/shortcut_hold.h has when that is believed),
// a press kept until a tick takes it. Every press and release wakes the ticks.
#pragma once

#include <memory>

#include "platform/win32/portal/shortcut_hold.h"
#include "platform/win32/screen_source.h"

namespace portal {
class GlobalShortcut;
}

namespace session {

class CopyShortcut {
public:
    // Asks the desktop for it at once.
    explicit CopyShortcut(win32::ScreenListener& listener);
    ~CopyShortcut();

    // Whether it was pressed since the last asking; each press is taken once.
    bool take_press() { return m_hold.take_press(); }
    bool held() const { return m_hold.held(portal::ShortcutHold::Clock::now()); }

private:
    portal::ShortcutHold m_hold;
    std::unique_ptr<portal::GlobalShortcut> m_shortcut;
};

}  // namespace session
