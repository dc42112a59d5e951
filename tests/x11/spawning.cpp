/*
 * Prepares children for the fixture's display and ends them: child_environment copies this
 * process's environment minus display and Qt scaling variables, then adds DISPLAY and xcb;
 * c_strings gives posix_spawn its null-terminated array; end_child stops a child by pid.
 */
#include "spawning.h"

#include <signal.h>
#include <sys/wait.h>

#include <string_view>
#include <thread>

extern char** environ;

namespace x11test {

std::vector<std::string> child_environment(const std::string& display_name) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // Prefix matches, so "QT_SCALE_FACTOR" without "=" also drops every variable whose name
        // begins with it.
        if (text.starts_with("DISPLAY=") || text.starts_with("QT_QPA_PLATFORM=") ||
            text.starts_with("WAYLAND_DISPLAY=") || text.starts_with("XDG_SESSION_TYPE=") ||
            text.starts_with("QT_SCALE_FACTOR") ||
            text.starts_with("QT_SCREEN_SCALE_FACTORS=") || text.starts_with("QT_AUTO_SCREEN_SCALE_FACTOR=") ||
            text.starts_with("QT_ENABLE_HIGHDPI_SCALING=") || text.starts_with("QT_FONT_DPI="))
            continue;
        env.emplace_back(text);
    }
    env.emplace_back("DISPLAY=" + display_name);
    env.emplace_back("QT_QPA_PLATFORM=xcb");
    return env;
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    // The pointers point into the strings' own buffers, so the vector must outlive them unchanged.
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int end_child(pid_t pid, Clock::duration grace) {
    int status = 0;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // A negative result, as for a pid already reaped, returns at once with status still 0.
        if (done == pid || done < 0) return status;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace x11test
