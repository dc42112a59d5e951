/*
 * Matches cast streams to Xwayland monitors one to one, in two passes over the streams that share
 * one taken mask.
 */
#include "platform/win32/portal/stream_monitors.h"

namespace portal {

std::vector<std::optional<unsigned long>> stream_monitors(const std::vector<CastStream>& streams,
                                                          const std::vector<XwaylandMonitor>& monitors) {
    std::vector<std::optional<unsigned long>> names(streams.size());
    std::vector<bool> taken(monitors.size(), false);
    // Gives the stream the first untaken monitor that fits and marks that monitor taken; a stream
    // with no fit keeps nullopt.
    const auto take = [&](std::size_t stream, auto&& fits) {
        for (std::size_t m = 0; m < monitors.size(); ++m) {
            if (taken[m] || !fits(monitors[m])) continue;
            taken[m] = true;
            names[stream] = monitors[m].name;
            return;
        }
    };
    const auto same_size = [](const CastStream& s, const XwaylandMonitor& m) {
        return m.width == s.width && m.height == s.height;
    };
    // The placed first, so that an unplaced stream takes none of theirs.
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const CastStream& s = streams[i];
        if (s.placed) take(i, [&](const XwaylandMonitor& m) { return m.x == s.x && m.y == s.y && same_size(s, m); });
    }
    // Two unplaced 1920x1080 streams and monitors A and B of that size, in that order, get A and
    // then B.
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (!streams[i].placed) take(i, [&](const XwaylandMonitor& m) { return same_size(streams[i], m); });
    return names;
}

}  // namespace portal
