// Colours as 8-bit channels, and what a test read of them from the screen,
// printable for failure messages.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace x11test {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);
std::string hex_of(const Rgb& colour);  // "RRGGBB"

// Text and lines drawn in black, whatever the smoothing left around them.
inline bool is_dark(const Rgb& c) { return c.r + c.g + c.b < 60; }

// Colours read from the screen, row by row.
struct Capture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::size_t count(const std::function<bool(const Rgb&)>& test) const;
};
// The commonest colours of a capture with their counts, for failure messages.
std::string describe(const Capture& capture);

}  // namespace x11test
