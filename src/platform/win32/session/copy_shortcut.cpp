#include "platform/win32/session/copy_shortcut.h"

#include <utility>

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
                    m_held = m_pressed = true;
                    listener.changed();
                },
            .released =
                [this, &listener] {
                    m_held = false;
                    listener.changed();
                },
            .ended =
                [this, &listener](const std::string& reason) {
                    m_held = false;
                    listener.changed();
                    listener.tell(reason + "; Space in the picker and deviv --copy still copy", false);
                },
        });
}

CopyShortcut::~CopyShortcut() = default;

bool CopyShortcut::take_press() { return std::exchange(m_pressed, false); }

}  // namespace session
