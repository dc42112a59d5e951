/*
 * Asks the portal for the copy shortcut and feeds its press, release and end into m_hold. After
 * each one it wakes the listener so the ticks read the shortcut again.
 */
#include "platform/win32/session/copy_shortcut.h"

#include "platform/win32/portal/global_shortcut.h"

namespace session {

CopyShortcut::CopyShortcut(win32::ScreenListener& listener) {
    m_shortcut = std::make_unique<portal::GlobalShortcut>(
        portal::GlobalShortcut::Binding{
            .id = QStringLiteral("copy-colour"),
            .description = QStringLiteral("Copy the colour under the pointer"),
            // Super is the desktop's own modifier: terminals and editors
            // never see it, so no everyday key of theirs is taken.
            .preferred_trigger = QStringLiteral("LOGO+SHIFT+c"),
        },
        portal::GlobalShortcut::Hooks{
            .pressed =
                [this, &listener] {
                    // The press's time goes to the hold, which held() weighs against the clock.
                    m_hold.activated(portal::ShortcutHold::Clock::now());
                    listener.changed();
                },
            .released =
                [this, &listener] {
                    m_hold.deactivated();
                    listener.changed();
                },
            .ended =
                [this, &listener](const std::string& reason) {
                    // The hold is cleared before the listener wakes, so no tick sees a shortcut
                    // held after its session ended.
                    m_hold.ended();
                    listener.changed();
                    listener.tell(reason + "; Space in the picker and deviv --copy still copy", false);
                },
        });
}

CopyShortcut::~CopyShortcut() = default;

}  // namespace session
