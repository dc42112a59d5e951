/*
 * Prints colours as hex text and sums up a capture for failure messages. describe packs each pixel
 * into one 24-bit key, counts each key in a map, then ranks the keys by count to list the six
 * commonest.
 */
#include "colours.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

namespace x11test {

std::ostream& operator<<(std::ostream& out, const Rgb& colour) { return out << '#' << hex_of(colour); }

std::string hex_of(const Rgb& colour) {
    // Six hex digits plus the terminating null: {255, 0, 16} gives "FF0010".
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour.r, colour.g, colour.b);
    return text;
}

std::size_t Capture::count(const std::function<bool(const Rgb&)>& test) const {
    std::size_t n = 0;
    for (const Rgb& pixel : pixels) n += test(pixel) ? 1 : 0;
    return n;
}

std::string describe(const Capture& capture) {
    std::map<uint32_t, std::size_t> counts;
    // Packs the channels as 0xRRGGBB, so {0x80, 0x80, 0x00} counts under 0x808000.
    for (const Rgb& c : capture.pixels) ++counts[uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b];
    std::vector<std::pair<std::size_t, uint32_t>> ranked;
    ranked.reserve(counts.size());
    for (const auto& [colour, n] : counts) ranked.emplace_back(n, colour);
    // Sorting through reverse iterators ranks descending: highest count first, ties going to the
    // larger colour key.
    std::sort(ranked.rbegin(), ranked.rend());
    std::ostringstream out;
    out << capture.width << "x" << capture.height << ":";
    for (std::size_t i = 0; i < ranked.size() && i < 6; ++i) {
        const uint32_t c = ranked[i].second;
        out << " " << Rgb{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)} << " x" << ranked[i].first;
    }
    if (ranked.size() > 6) out << " and " << ranked.size() - 6 << " more colours";
    return out.str();
}

}  // namespace x11test
