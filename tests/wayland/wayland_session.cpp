/*
 * Describes the desktop that session.sh started, as read from the state folder named by
 * DEVIV_WAYLAND_STATE: its environment files, layout, logs and process list, and the bus names of
 * its test backends. A single Session is built lazily by current(), and the constructor refuses a
 * folder whose environment files are empty. Backend calls go through gdbus under env, with the
 * session's bus address and DISPLAY, and are run by x11test::run_command. Count-returning calls
 * parse gdbus's printed reply, while the other readers go back to the folder on every call and so
 * see whatever the session has written since.
 */
#include "wayland_session.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "commands.h"

namespace wayland_test {
namespace {

// Blank lines are dropped. A missing or unreadable file gives an empty list, which the constructor
// takes to mean there is no session.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Only the first whitespace-separated word is kept; a missing file gives an empty string.
std::string read_word(const std::string& path) {
    std::ifstream file(path);
    std::string word;
    file >> word;
    return word;
}

// The number a backend's method answered, "(uint32 N,)"; nothing when it failed.
std::optional<int> count_of(const x11test::Output& reply) {
    std::smatch match;
    // A non-zero exit status wins even when the text matches; otherwise the first "(uint32 N,)" in
    // gdbus's output is used, so "(uint32 2,)" gives 2.
    if (reply.exit_status != 0 || !std::regex_search(reply.out, match, std::regex(R"(\(uint32 (\d+),\))")))
        return std::nullopt;
    return std::stoi(match[1]);
}

}  // namespace

const Session& Session::current() {
    // This is a function-local static, so it is built on the first call; if the lambda throws, the
    // next call tries again.
    static const Session session = [] {
        const char* folder = std::getenv("DEVIV_WAYLAND_STATE");
        if (!folder || !*folder) throw std::runtime_error("DEVIV_WAYLAND_STATE is not set; run these tests through ctest");
        return Session(folder);
    }();
    return session;
}

Session::Session(std::string folder)
    : m_folder(std::move(folder)),
      m_environment(lines_of(m_folder + "/env")),
      m_without_portal(lines_of(m_folder + "/env-noportal")) {
    if (m_environment.empty() || m_without_portal.empty())
        throw std::runtime_error("no Wayland session described in " + m_folder + " (session.sh start)");
}

// The search is linear, and the first entry wins. Matching on name plus "=" keeps "DISPLAY" from
// matching "DISPLAY_X=...". A missing name yields an empty value, which is then passed on as is.
std::string Session::value(const std::string& name) const {
    for (const std::string& entry : m_environment)
        if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
    return {};
}

// Only the first line is read; a missing file gives an empty string.
std::string Session::layout() const {
    std::ifstream file(m_folder + "/layout");
    std::string line;
    std::getline(file, line);
    return line;
}

std::vector<std::string> Session::grants() const { return lines_of(m_folder + "/grants.log"); }

x11test::Output Session::call_backend(const std::string& name_file,
                                      const std::vector<std::string>& method_and_arguments) const {
    // env puts the session's bus address in place for gdbus alone. The destination is read from
    // the name file on every call.
    std::vector<std::string> command{"env", "DBUS_SESSION_BUS_ADDRESS=" + value("DBUS_SESSION_BUS_ADDRESS"),
                                     "gdbus", "call", "--session", "--dest", read_word(m_folder + "/" + name_file),
                                     "--object-path", "/org/deviv/Test", "--method"};
    command.insert(command.end(), method_and_arguments.begin(), method_and_arguments.end());
    return x11test::run_command(command, value("DISPLAY"), std::chrono::seconds(10));
}

std::optional<int> Session::stop_casts() const {
    return count_of(call_backend("portal.name", {"org.deviv.Test.StopCasts"}));
}

// Only gdbus's exit status is checked; the reply text is ignored.
bool Session::answer_starts(const std::string& how) const {
    return call_backend("portal.name", {"org.deviv.Test.Answer", how}).exit_status == 0;
}

// The "key" prefix also matches the "keyboard enter" and "keyboard leave" lines, so all keyboard
// lines are kept.
std::vector<std::string> Session::pattern_keyboard() const {
    std::vector<std::string> events;
    for (const std::string& line : lines_of(m_folder + "/pattern.log"))
        if (line.starts_with("key")) events.push_back(line);
    return events;
}

bool Session::portal_offers_shortcuts() const {
    const x11test::Output reply = x11test::run_command(
        {"env", "DBUS_SESSION_BUS_ADDRESS=" + value("DBUS_SESSION_BUS_ADDRESS"), "gdbus", "call", "--session",
         "--dest", "org.freedesktop.portal.Desktop", "--object-path", "/org/freedesktop/portal/desktop", "--method",
         "org.freedesktop.DBus.Properties.Get", "org.freedesktop.portal.GlobalShortcuts", "version"},
        value("DISPLAY"), std::chrono::seconds(10));
    // Any failure, such as no frontend or no such interface, counts as not offered; the version
    // value itself is never examined.
    return reply.exit_status == 0;
}

std::vector<std::vector<std::string>> Session::shortcut_calls() const {
    std::vector<std::vector<std::string>> calls;
    for (const std::string& line : lines_of(m_folder + "/shortcuts.log")) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Empty fields between two tabs are kept, but a trailing tab adds no empty last field,
        // because getline finds nothing after it.
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        calls.push_back(fields);
    }
    return calls;
}

std::optional<int> Session::count_from_shortcuts(const std::vector<std::string>& method_and_arguments) const {
    return count_of(call_backend("shortcuts.name", method_and_arguments));
}

std::optional<int> Session::press_shortcut(const std::string& id, const std::string& session) const {
    return count_from_shortcuts({"org.deviv.Test.Shortcuts.Press", id, session});
}

std::optional<int> Session::release_shortcut(const std::string& id, const std::string& session) const {
    return count_from_shortcuts({"org.deviv.Test.Shortcuts.Release", id, session});
}

std::optional<int> Session::close_shortcut_sessions() const {
    return count_from_shortcuts({"org.deviv.Test.Shortcuts.CloseSessions"});
}

bool Session::forget_shortcuts() const {
    return call_backend("shortcuts.name", {"org.deviv.Test.Shortcuts.Forget"}).exit_status == 0;
}

std::optional<std::string> Session::paste_on_wayland() const {
    const x11test::Output pasted =
        x11test::run_command({"env", "WAYLAND_DISPLAY=" + value("WAYLAND_DISPLAY"),
                              "XDG_RUNTIME_DIR=" + value("XDG_RUNTIME_DIR"), "wl-paste", "--no-newline"},
                             value("DISPLAY"));
    // Any non-zero exit from wl-paste, whatever the cause, gives nothing.
    if (pasted.exit_status != 0) return std::nullopt;
    return pasted.out;
}

}  // namespace wayland_test

namespace wayland_test {

// Each pids line reads "PID:name". stoi stops at the ':', and SIGUSR1 goes to the first matching
// process; the result is false when no line matches or kill fails.
bool Session::toggle_redrawn_block() const {
    std::ifstream pids(m_folder + "/pids");
    for (std::string line; std::getline(pids, line);)
        if (line.ends_with(":wayland_pattern_client")) return kill(std::stoi(line), SIGUSR1) == 0;
    return false;
}

}  // namespace wayland_test
