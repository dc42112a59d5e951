// Which of Xwayland's monitors each granted stream of a screen cast shows, so
// that its place and size can be taken live from Xwayland's RandR.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win32/portal/portal_answers.h"

namespace portal {

// A monitor as Xwayland's RandR shows it, in the compositor's layout units.
struct XwaylandMonitor {
    unsigned long name = 0;  // the same for a monitor as long as it is there
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const XwaylandMonitor&) const = default;
};

// Each stream's monitor, by name; nothing where none matches. A stream the
// portal placed shows the monitor of that place and size (GNOME). KDE 5.27
// places none, and a monitor there is named by its position only in the
// permission it keeps: an unplaced stream shows the first monitor of its
// size that no other stream shows, streams and monitors both in the
// compositor's order.
std::vector<std::optional<unsigned long>> stream_monitors(const std::vector<CastStream>& streams,
                                                          const std::vector<XwaylandMonitor>& monitors);

}  // namespace portal
