// Windows torn down as the program tears them down: the forms runtime's
// objects go with their windows. A hook sees each window at the moment Windows
// starts destroying it, when its procedure still gets messages (a form that
// was active gets WM_ACTIVATE): by then the window no longer leads to our
// objects, the edit control has its own procedure back, and its font still
// exists. The built program, too, ends cleanly with both companions up.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/forms/forms.h"
#include "started_program.h"

namespace {

using windows_test::click;
using windows_test::kPickerCaption;
using windows_test::StartedProgram;

struct AtDestroy {
    LONG_PTR user_data;
    LONG_PTR procedure;
    DWORD font_type;  // 0 for a font that is gone, or none
};
std::map<HWND, AtDestroy> g_seen;

LRESULT CALLBACK watch(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_DESTROYWND) {
        const auto window = reinterpret_cast<HWND>(wparam);
        const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
        g_seen[window] = {GetWindowLongPtrA(window, GWLP_USERDATA), GetWindowLongPtrA(window, GWLP_WNDPROC),
                          font ? GetObjectType(font) : 0};
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A form like the picker, with a text box and a picture box in its tab order.
struct TestForm : forms::Form {
    TestForm()
        : Form({.caption = "teardown", .client_width = 1935, .client_height = 1095}),
          box{*this, {480, 120, 1005, 285}, {.back = rgb(255, 255, 255)}},
          picture{*this, {120, 120, 285, 285}, {}} {
        tab_order({&picture, &box});
    }
    forms::TextBox box;
    forms::PictureBox picture;
};

TEST(Teardown, EachWindowIsLetGoOfBeforeItIsDestroyedAndItsFontOutlivesIt) {
    auto form = std::make_unique<TestForm>();
    const auto window = reinterpret_cast<HWND>(form->hWnd());
    const HWND edit = FindWindowExA(window, nullptr, "EDIT", nullptr);
    const HWND picture = FindWindowExA(window, nullptr, "deviv picture", nullptr);
    ASSERT_TRUE(edit && picture);
    form->Show();
    SetForegroundWindow(window);  // the active window, as the magnifier can be at exit
    SetFocus(edit);
    ASSERT_EQ(GetActiveWindow(), window);

    const HWND plain = CreateWindowExA(0, "EDIT", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const LONG_PTR edit_procedure = GetWindowLongPtrA(plain, GWLP_WNDPROC);
    DestroyWindow(plain);

    g_seen.clear();
    const HHOOK hook = SetWindowsHookExA(WH_CBT, watch, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    form.reset();
    UnhookWindowsHookEx(hook);

    for (const HWND destroyed : {window, edit, picture}) {
        ASSERT_TRUE(g_seen.contains(destroyed)) << "a window was never destroyed";
        EXPECT_EQ(g_seen[destroyed].user_data, 0) << "a destroyed window still leads to its object";
    }
    EXPECT_EQ(g_seen[edit].procedure, edit_procedure) << "the text box's procedure was still in place";
    EXPECT_EQ(g_seen[edit].font_type, static_cast<DWORD>(OBJ_FONT)) << "the font went before the text box";
    EXPECT_FALSE(IsWindow(window) || IsWindow(edit) || IsWindow(picture));
}

// The picker closed with the magnifier active and the help window shown, as
// a user ends it; a fault while tearing down would end it otherwise.
TEST(Teardown, ProgramClosedWithBothCompanionsUpEndsWithStatusZero) {
    for (int run = 0; run < 3; ++run) {
        const StartedProgram program(DEVIV_PROGRAM);
        ASSERT_TRUE(program.started());
        const HWND picker = program.wait_for_window(nullptr, kPickerCaption);
        ASSERT_NE(picker, nullptr) << "the picker window never showed";
        click(picker, {60, 128});  // the magnifier strip's caption
        const HWND magnifier = program.wait_for_window(nullptr, "Screen Zoom");
        ASSERT_NE(magnifier, nullptr) << "the magnifier never showed";
        click(picker, {113, 97});  // the "?" label
        ASSERT_NE(program.wait_for_window(nullptr, "Form1"), nullptr) << "the help window never showed";
        // Asked again until it holds: the help window, shown just before, may
        // still take the foreground after the first asking.
        for (int waited = 0; waited < 5000 && GetForegroundWindow() != magnifier; waited += 50) {
            SetForegroundWindow(magnifier);
            Sleep(50);
        }
        ASSERT_EQ(GetForegroundWindow(), magnifier) << "the magnifier could not be made active";

        PostMessageA(picker, WM_CLOSE, 0, 0);  // its close box
        EXPECT_EQ(program.wait_for_exit(10000), 0u) << "run " << run;
    }
}

}  // namespace
