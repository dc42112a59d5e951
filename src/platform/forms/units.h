// Twips and pixels. Geometry of forms and controls is in twips (1/1440 inch),
// the screen is in pixels; this is the one place that converts between them.
//
// A twip is a length, not a pixel: 15 to the pixel of a 96 dpi desktop. A
// desktop scaled by S (QT_SCALE_FACTOR=2, or Xft.dpi 192) has S device pixels
// to each of those, so a device pixel is 15 / S twips (7.5 at 192 dpi) and the
// windows grow with the desktop. Controls are laid out in the toolkit's
// unscaled pixels; what is measured on the screen (a window's outer rectangle,
// the cursor, the magnifier's picture) is in device pixels.
#pragma once

#include <cstdint>

#include "platform/forms/numbers.h"

namespace forms {

using Twips = float;

inline constexpr int32_t kTwipsPerPixel = 15;  // 96 dots per inch

inline Twips twips_from_pixels(int32_t pixels) { return static_cast<Twips>(pixels * kTwipsPerPixel); }

// A twip value that is not a whole number of pixels goes to the nearest pixel,
// a tie to the even one, like every other rounding in the program.
inline int32_t pixels_from_twips(double twips) { return round_to_int32(twips / kTwipsPerPixel); }

inline Twips twips_from_device_pixels(int32_t pixels, double scale) {
    return static_cast<Twips>(pixels * kTwipsPerPixel / scale);
}
inline double device_pixels_from_twips(double twips, double scale) { return twips * scale / kTwipsPerPixel; }

}  // namespace forms
