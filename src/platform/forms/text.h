// The runtime's text functions.
#pragma once

#include <cstdint>
#include <string>

namespace forms {

// Plain decimal, a leading "-" for negatives, no leading blank.
std::string decimal_text(int32_t value);
// Whole numbers without a decimal point; others in their shortest exact form.
std::string decimal_text(double value);

// Upper-case hexadecimal without leading zeros; negatives as eight-digit two's complement.
std::string Hex(int32_t value);

// 1-based start; empty past the end.
std::string Mid(const std::string& text, int32_t start, int32_t length);

int32_t Len(const std::string& text);

}  // namespace forms
