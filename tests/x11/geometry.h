// Places and sizes on the root window, in pixels.
#pragma once

namespace x11test {

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    Point centre() const { return {x + width / 2, y + height / 2}; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

struct Margins {
    long left = 0, right = 0, top = 0, bottom = 0;
};

}  // namespace x11test
