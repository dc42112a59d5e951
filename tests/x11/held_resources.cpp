/*
 * Reads what a running program holds in two ways. The X server's X-Resource extension gives
 * resource counts by type for every client of the program's pid. The program itself answers
 * SIGUSR1 with a line in its log, which is polled until it appears.
 */
#include "held_resources.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <csignal>
#include <regex>

#include "waiting.h"

namespace x11test {

std::optional<std::map<std::string, long>> x_resources_of(const Desktop& desktop, pid_t pid) {
    ::Display* display = desktop.display();
    int event_base = 0, error_base = 0;
    if (!XResQueryExtension(display, &event_base, &error_base)) return std::nullopt;

    // Client 0 with the pid mask asks about every client, each answer carrying its pid.
    XResClientIdSpec every_client{0, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display, 1, &every_client, &count, &ids) != Success) return std::nullopt;
    std::map<std::string, long> resources;
    bool found = false;
    for (long i = 0; i < count; ++i) {
        // A process may hold several connections; counts of the same type add up across them.
        if (XResGetClientPid(&ids[i]) != pid) continue;
        found = true;
        const auto& [client, length, value] = ids[i];
        int types = 0;
        XResType* held = nullptr;
        // Any resource id of the client names it. Unlike the call above, this
        // one answers in Xlib's way: nonzero when it worked.
        if (!XResQueryClientResources(display, client.client, &types, &held)) continue;
        for (int t = 0; t < types; ++t) {
            char* name = XGetAtomName(display, held[t].resource_type);
            resources[name ? name : "?"] += held[t].count;
            if (name) XFree(name);
        }
        XFree(held);
    }
    XResClientIdsDestroy(count, ids);
    // Also nothing when the process's clients hold no resources at all.
    if (!found || resources.empty()) return std::nullopt;
    return resources;
}

std::optional<DrawingResources> drawing_resources_of(Program& program, const std::string& log_path) {
    // Only log text written after the signal is searched, so an earlier answer cannot match.
    const std::size_t before = read_log(log_path).size();
    program.send_signal(SIGUSR1);
    std::optional<DrawingResources> answer;
    wait_until([&] {
        const std::string log = read_log(log_path).substr(before);
        std::smatch match;
        if (!std::regex_search(log, match, std::regex("deviv: (\\d+) device contexts and (\\d+) drawing objects held")))
            return false;
        answer = DrawingResources{std::stoi(match[1]), std::stoi(match[2])};
        return true;
    });
    // Still empty if the line never came before the deadline.
    return answer;
}

}  // namespace x11test
