// The Windows program on a desktop at 192 dots per inch, which Wine sets up
// from the registry for each program it starts: the windows grow with the
// desktop, their twips being lengths.
#include <gtest/gtest.h>

#include "started_program.h"

namespace {

using windows_test::click;
using windows_test::kPickerCaption;
using windows_test::StartedProgram;

constexpr const char* kDesktopKey = "Control Panel\\Desktop";

class ScaledDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        const DWORD dpi = 192;
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &dpi, sizeof dpi),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels"); }
};

SIZE client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

TEST_F(ScaledDesktop, WindowsAreTwiceTheirSizeAtNinetySixDotsPerInch) {
    const StartedProgram program(DEVIV_PROGRAM);
    ASSERT_TRUE(program.started());
    const HWND picker = program.wait_for_window(nullptr, kPickerCaption);
    ASSERT_NE(picker, nullptr) << "the picker window never showed";
    EXPECT_EQ(client_size(picker).cx, 258);  // 1935 twips at 7.5 twips a pixel
    EXPECT_EQ(client_size(picker).cy, 290);

    click(picker, {40, 248});  // the magnifier strip's picture, where the doubled layout puts it
    const HWND magnifier = program.wait_for_window(nullptr, "Screen Zoom");
    ASSERT_NE(magnifier, nullptr) << "the magnifier never showed at the doubled strip";
    EXPECT_EQ(client_size(magnifier).cx, 258);
    EXPECT_EQ(client_size(magnifier).cy, 146);
}

}  // namespace
