/*
 * Unit tests pin the number-to-text and rounding helpers: decimal and hex text, one-based
 * substrings, flooring, half-to-even rounding, and narrowing that throws RuntimeError number 6
 * when the rounded value leaves the target range. The table-driven tests stream each input into
 * the failure message so the failing row is named.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/forms/numbers.h"
#include "platform/forms/text.h"

using namespace forms;

TEST(TextFunctions, DecimalTextOfIntegers) {
    const struct { int32_t value; const char* text; } rows[] = {
        {0, "0"}, {5649426, "5649426"}, {-1, "-1"}, {-2147483647 - 1, "-2147483648"}, {2147483647, "2147483647"},
    };
    for (const auto& row : rows) EXPECT_EQ(decimal_text(row.value), row.text) << row.value;
}

TEST(TextFunctions, DecimalTextOfWholeDoublesHasNoPoint) {
    EXPECT_EQ(decimal_text(255.0), "255");
    EXPECT_EQ(decimal_text(-1.0), "-1");
    EXPECT_EQ(decimal_text(0.0), "0");
    EXPECT_EQ(decimal_text(2.5), "2.5");
}

TEST(TextFunctions, Hex) {
    const struct { int32_t value; const char* text; } rows[] = {
        {0, "0"}, {255, "FF"}, {0xA0B0C, "A0B0C"}, {16777215, "FFFFFF"}, {-1, "FFFFFFFF"}, {-256, "FFFFFF00"},
    };
    // The -1 and -256 rows show that negatives print as their 32-bit two's-complement pattern.
    for (const auto& row : rows) EXPECT_EQ(Hex(row.value), row.text) << row.value;
}

TEST(TextFunctions, MidIsOneBasedAndEmptyPastTheEnd) {
    EXPECT_EQ(Mid("ABCDEF", 1, 2), "AB");
    EXPECT_EQ(Mid("ABCDEF", 5, 2), "EF");
    EXPECT_EQ(Mid("ABCDE", 5, 2), "E");
    // Start 5 of a four-character string is past the end and gives empty text, not an error.
    EXPECT_EQ(Mid("ABCD", 5, 2), "");
    EXPECT_EQ(Mid("", 1, 2), "");
    EXPECT_EQ(Len("PiXEL:"), 6);
}

TEST(Numbers, IntFloorsTowardMinusInfinity) {
    EXPECT_EQ(Int(2.9), 2);
    EXPECT_EQ(Int(-0.5), -1);
    // A tiny negative fraction still floors to -1, not 0.
    EXPECT_EQ(Int(-1.0 / 65536), -1);
}

TEST(Numbers, RoundingGoesHalfToEven) {
    const struct { double value; int32_t rounded; } rows[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {45.5, 46}, {60.5, 60}, {14.5, 14}, {29.5, 30}, {2.4, 2},
    };
    // Ties go to the even neighbour: 45.5 rounds up to 46, while 60.5 rounds down to 60.
    for (const auto& row : rows) EXPECT_EQ(round_to_int32(row.value), row.rounded) << row.value;
}

TEST(Numbers, NarrowingPastTheRangeIsAnOverflowError) {
    EXPECT_EQ(round_to_int16(32767.4), 32767);
    EXPECT_EQ(round_to_int16(-32768.5), -32768);  // the tie goes to the even end, inside
    // 32767.5 rounds to the even 32768, one past the int16 range.
    const double outside[] = {32767.5, -32769.0, 1e10, std::numeric_limits<double>::quiet_NaN()};
    for (double value : outside) {
        try {
            round_to_int16(value);
            ADD_FAILURE() << value << " narrowed without an error";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), 6) << value;
        }
    }
    EXPECT_THROW(round_to_int32(2147483647.5), RuntimeError);
}
