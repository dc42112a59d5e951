// Twips and pixels. Geometry of forms and controls is in twips (1/1440 inch),
// the screen is in pixels; this is the one place that converts between them.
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

}  // namespace forms
