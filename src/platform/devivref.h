// Colours as the program passes them around: 0x00BBGGRR, red in the low byte.
#pragma once

#include <cstdint>

using DevivRef = int32_t;

// What a pixel read gives when the platform cannot read the pixel.
inline constexpr DevivRef CLR_INVALID = -1;

// A value with the top bit set names a system colour by its low byte.
constexpr DevivRef system_colour(int32_t index) {
    return static_cast<DevivRef>(0x80000000u | static_cast<uint32_t>(index));
}

inline constexpr DevivRef kSysWindow = system_colour(5);
inline constexpr DevivRef kSysWindowText = system_colour(8);
inline constexpr DevivRef kSysButtonFace = system_colour(15);
inline constexpr DevivRef kSysButtonText = system_colour(18);

constexpr DevivRef rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<DevivRef>(red | (green << 8) | (blue << 16));
}
constexpr uint8_t red_of(DevivRef c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t green_of(DevivRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t blue_of(DevivRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
