// Where the pointer lies in an output's device pixels, from its place on an
// overlay: layout units with fractions, as the compositor reports them.
#pragma once

#include <cstdint>

namespace wlroots {

// floor(coordinate x scale), the scale being device pixels over layout
// units, within [0, device_size): at scale 2 the place 500.5 is device pixel
// 1001, so every device pixel can be named. An edge reported as the output's
// full width (a pointer resting on it) is its last pixel.
int32_t device_pixel(double coordinate, int32_t device_size, int32_t layout_size);

}  // namespace wlroots
