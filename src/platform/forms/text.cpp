/*
 * Formats numbers as text and cuts strings for the runtime, each function on its own with no
 * shared state.
 */
#include "platform/forms/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace forms {

std::string decimal_text(int32_t value) { return std::to_string(value); }

std::string decimal_text(double value) {
    // A whole value under 1e15 prints as an integer, so 3.0 gives "3"; others go to to_chars,
    // which writes the shortest form that reads back exactly.
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return std::to_string(static_cast<int64_t>(value));
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

std::string Hex(int32_t value) {
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<uint32_t>(value));
    return buffer;
}

std::string Mid(const std::string& text, int32_t start, int32_t length) {
    // Start counts from 1, so Mid("abc", 2, 5) gives "bc": substr clips a length that runs past
    // the end.
    if (start < 1 || length <= 0 || static_cast<size_t>(start) > text.size()) return {};
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

int32_t Len(const std::string& text) { return static_cast<int32_t>(text.size()); }

}  // namespace forms
