// The runtime's number conversions. Every narrowing the program does goes
// through one of these, so overflow is a run-time error, never a wrapped value.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/forms/runtime_error.h"

namespace forms {

// Floor toward minus infinity, as a floating value.
inline double Int(double value) { return std::floor(value); }

// Nearest integer, a tie going to the even one.
inline double round_half_even(double value) { return std::nearbyint(value); }

namespace detail {
template <class T>
T narrow(double value) {
    const double rounded = round_half_even(value);
    if (!(rounded >= std::numeric_limits<T>::min() && rounded <= std::numeric_limits<T>::max()))
        throw RuntimeError::overflow();  // also NaN
    return static_cast<T>(rounded);
}
}  // namespace detail

inline int32_t round_to_int32(double value) { return detail::narrow<int32_t>(value); }
inline int16_t round_to_int16(double value) { return detail::narrow<int16_t>(value); }

// 32-bit addition; a sum out of range is a run-time error.
inline int32_t add_int32(int32_t a, int32_t b) { return detail::narrow<int32_t>(static_cast<double>(a) + b); }

}  // namespace forms
