// Where a pick's overlays let the pointer through to the program's own
// windows on sway: where sway shows them, and only there. sway hides
// floating windows behind a fullscreen one while X11 still calls them
// viewable, and stacks other floating windows over them; its tree says both.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace sway {

struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;  // in the layout
    bool operator==(const Area&) const = default;
};

// The input region over the whole layout, step by step from all of it: a
// hole where a window of the process stands shown (its own rectangle, inside
// sway's border and title bar), an area taken back where another floating
// window stands over it (with its decoration). Bottom to top.
struct RegionStep {
    Area area;
    bool hole = false;
    bool operator==(const RegionStep&) const = default;
};

// From sway's tree (get_tree), for the windows of process `pid`.
std::vector<RegionStep> input_holes(const QByteArray& tree, qint64 pid);

}  // namespace sway
