// A run-time error in an event procedure of the Windows program (the one with
// a fault put in, deviv_overflowing), watched from another process: the
// message box the user sees, and the end with status 1 once it is closed.
#include <gtest/gtest.h>

#include <string>

#include "started_program.h"

namespace {

using windows_test::kPickerCaption;
using windows_test::StartedProgram;

// Every text the window shows, its own and its controls'.
std::string texts_of(HWND window) {
    std::string texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM collected) {
            char text[512] = {};
            GetWindowTextA(child, text, sizeof text);
            *reinterpret_cast<std::string*>(collected) += std::string(text) + "\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST(RunTimeError, IsShownInAMessageBoxAndEndsTheProgramWithStatusOneWhenClosed) {
    const StartedProgram program(DEVIV_OVERFLOWING_PROGRAM);
    ASSERT_TRUE(program.started());
    ASSERT_NE(program.wait_for_window(nullptr, kPickerCaption), nullptr) << "the picker window never showed";
    const HWND box = program.wait_for_window("#32770", "deviv");  // the system's dialog class
    ASSERT_NE(box, nullptr) << "no message box";
    const std::string texts = texts_of(box);
    EXPECT_NE(texts.find("Run-time error '6':"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Overflow"), std::string::npos) << texts;
    EXPECT_EQ(program.wait_for_exit(300), std::nullopt) << "the program ended before the message was closed";

    PostMessageA(box, WM_COMMAND, IDOK, 0);  // the user presses OK
    EXPECT_EQ(program.wait_for_exit(10000), 1u);
}

}  // namespace
