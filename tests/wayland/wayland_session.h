// The desktop session.sh started for the test's fixture, as it left it in
// its state folder ($DEVIV_WAYLAND_STATE): the environment of a program on
// it, the portal backends' logs and handles, and the native clients to run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands.h"

namespace wayland_test {

class Session {
public:
    // The fixture's session; throws when the tests run outside ctest.
    static const Session& current();

    const std::string& folder() const { return m_folder; }

    // "NAME=value" entries for a program on this desktop: with the portal on
    // its session bus, or on a bus of its own where nothing answers.
    const std::vector<std::string>& environment() const { return m_environment; }
    const std::vector<std::string>& environment_without_portal() const { return m_without_portal; }
    // One variable of environment(); empty when it has none.
    std::string value(const std::string& name) const;

    std::string pointer_socket() const { return m_folder + "/pointer.sock"; }

    // The monitors as session.sh laid them out (scaled_monitors.py's
    // arguments); empty where it kept mutter's own layout.
    std::string layout() const;

    // What the portal backend logged, one SelectSources a line: "new" or "restored".
    std::vector<std::string> grants() const;

    // Stops every screen cast the portal backend granted, as a user who stops
    // sharing the screen does; how many there were, or nothing when the
    // backend did not answer.
    std::optional<int> stop_casts() const;

    // How the portal backend answers later requests to start a cast, as the
    // user answers its dialog: "grant", "refuse", "cancel", or "hold" (no
    // answer yet; those held are answered by the next other answer).
    bool answer_starts(const std::string& how) const;

    // Has the native pattern client paint its redrawn block over the pattern,
    // or take it away again (test_pattern.h); false when it is not running.
    bool toggle_redrawn_block() const;

    // What a native Wayland client gets when it pastes text (wl-paste).
    std::optional<std::string> paste_on_wayland() const;

    // What the native pattern client's keyboard brought, a line each:
    // "keyboard enter", "keyboard leave", "key CODE pressed|released".
    std::vector<std::string> pattern_keyboard() const;

    // Whether the portal frontend offers GlobalShortcuts; asked after a
    // program's own question, it is answered after it.
    bool portal_offers_shortcuts() const;

    // The GlobalShortcuts backend's log (shortcuts_portal.py), on a desktop
    // started with one: a call each, its fields as the backend wrote them
    // (method, session path, then id, description and preferred trigger of
    // each shortcut it was given).
    std::vector<std::vector<std::string>> shortcut_calls() const;
    // The desktop's key for that shortcut going down or up in that session
    // (its path), if it is open and has the shortcut bound: 1 then, once the
    // frontend has passed the signal on, else 0; nothing when the backend
    // did not answer.
    std::optional<int> press_shortcut(const std::string& id, const std::string& session) const;
    std::optional<int> release_shortcut(const std::string& id, const std::string& session) const;
    // Closes every shortcuts session as the desktop does; how many there were.
    std::optional<int> close_shortcut_sessions() const;
    // The backend forgets every binding, as a desktop never used.
    bool forget_shortcuts() const;

private:
    explicit Session(std::string folder);
    // A method of a backend's /org/deviv/Test, the backend named in the state folder's file.
    x11test::Output call_backend(const std::string& name_file,
                                 const std::vector<std::string>& method_and_arguments) const;
    std::optional<int> count_from_shortcuts(const std::vector<std::string>& method_and_arguments) const;

    std::string m_folder;
    std::vector<std::string> m_environment, m_without_portal;
};

}  // namespace wayland_test
