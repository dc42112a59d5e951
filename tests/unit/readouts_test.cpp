// The three texts made from a colour: decimal, hex code (red first) and R,G,B.
#include <gtest/gtest.h>

#include "platform/forms/text.h"
#include "sampling/deviv32.h"

using forms::decimal_text;
using forms::Hex;

namespace {

// One colour value and every text expected of it: decimal, hex unpadded, hex padded to six digits,
// padded hex with byte pairs reversed, and the R,G,B triple.
struct Readout {
    const char* name;
    DevivRef value;
    const char* decimal;
    const char* hex;
    const char* padded;
    const char* code;
    const char* triple;
};

// Red sits in the low byte: 0x563412 pads to "563412", reverses to "123456" and splits from the
// low byte up as 18,52,86. For -1 the eight F digits stay unpadded, the code keeps only the first
// three pairs, and the top part keeps the sign.
const Readout kReadouts[] = {
    {"black", 0, "0", "0", "000000", "000000", "0,0,0"},
    {"white", 16777215, "16777215", "FFFFFF", "FFFFFF", "FFFFFF", "255,255,255"},
    {"pure red", 255, "255", "FF", "0000FF", "FF0000", "255,0,0"},
    {"pure blue", 16711680, "16711680", "FF0000", "FF0000", "0000FF", "0,0,255"},
    {"orange", 33023, "33023", "80FF", "0080FF", "FF8000", "255,128,0"},
    {"dark grey", 658188, "658188", "A0B0C", "0A0B0C", "0C0B0A", "12,11,10"},
    {"worked example", 0x563412, "5649426", "563412", "563412", "123456", "18,52,86"},
    {"all bits set", -1, "-1", "FFFFFFFF", "FFFFFFFF", "FFFFFF", "255,255,-1"},
};

}  // namespace

TEST(Readouts, EveryTextOfEveryColour) {
    for (const Readout& row : kReadouts) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decimal_text(row.value), row.decimal);
        EXPECT_EQ(Hex(row.value), row.hex);
        EXPECT_EQ(PadHex(Hex(row.value)), row.padded);
        EXPECT_EQ(SwapHex(PadHex(Hex(row.value))), row.code);
        EXPECT_EQ(rgb_text(row.value), row.triple);
    }
}

// Leading zeros are added only to a non-empty text shorter than six characters.
TEST(Readouts, PadHexLeavesEmptyAndLongTextsAlone) {
    EXPECT_EQ(PadHex(""), "");
    EXPECT_EQ(PadHex("1234567"), "1234567");
    EXPECT_EQ(PadHex("FFFFFFFF"), "FFFFFFFF");
    EXPECT_EQ(PadHex("1"), "000001");
}

TEST(Readouts, SwapHexReversesWhatPairsThereAre) {
    EXPECT_EQ(SwapHex("ABCDEF"), "EFCDAB");
    EXPECT_EQ(SwapHex("ABCD"), "CDAB");
    EXPECT_EQ(SwapHex("ABCDE"), "ECDAB");
    EXPECT_EQ(SwapHex("12345678"), "563412");  // characters 7 and 8 are dropped
    EXPECT_EQ(SwapHex(""), "");
}

TEST(Readouts, TripleOfNegativeValuesStaysWhole) {
    // Floor, not truncation: a negative value still splits into whole parts.
    EXPECT_EQ(rgb_text(-65536), "0,0,-1");
    // INT_MIN is written as an expression because 2147483648 does not fit an int; floored by 65536
    // it gives -32768 in the top part.
    EXPECT_EQ(rgb_text(-2147483647 - 1), "0,0,-32768");
}
