// How the built program is aware of the monitors' dots per inch: what its
// manifest declares, read back through Windows' own activation context
// reader, and what Windows then reports for its windows.
#include <gtest/gtest.h>

#include <string>

#include "started_program.h"

namespace {

using windows_test::kPickerCaption;
using windows_test::StartedProgram;

constexpr const wchar_t* kSettings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr const wchar_t* kSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// The program's manifest made an activation context, as the loader makes it.
class Manifest : public ::testing::Test {
protected:
    void SetUp() override {
        ACTCTXA context{};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = DEVIV_PROGRAM_FILE;
        context.lpResourceName = MAKEINTRESOURCEA(1);  // the one the loader reads for a program
        m_context = CreateActCtxA(&context);
    }
    void TearDown() override {
        if (m_context != INVALID_HANDLE_VALUE) ReleaseActCtx(m_context);
    }

    // A windowsSettings value; empty when it is not there.
    std::wstring setting(const wchar_t* space, const wchar_t* name) const {
        wchar_t value[256] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, m_context, space, name, value, std::size(value), &written)) return {};
        return value;
    }

    HANDLE m_context = INVALID_HANDLE_VALUE;
};

TEST_F(Manifest, DeclaresPerMonitorV2WithPerMonitorAndSystemFallbacks) {
    ASSERT_NE(m_context, INVALID_HANDLE_VALUE) << "no manifest in " << DEVIV_PROGRAM_FILE;
    // Windows 10 takes the first name it knows from the list.
    EXPECT_EQ(setting(kSettings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    // Older ones read this: per monitor on 8.1, the system's DPI before it.
    EXPECT_EQ(setting(kSettings2005, L"dpiAware"), L"true/pm");
}

// Per monitor, and the second version of it where the system has one (Wine
// 8 has not). Only where a program that declares nothing, as this test
// program, is not per-monitor aware already: Wine 8 makes every program so.
TEST(Awareness, ProgramsWindowsArePerMonitorAware) {
    if (GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) == DPI_AWARENESS_PER_MONITOR_AWARE)
        GTEST_SKIP() << "this system makes every program per-monitor aware, declared or not";
    const StartedProgram program(DEVIV_PROGRAM_FILE);
    ASSERT_TRUE(program.started());
    const HWND picker = program.wait_for_window(nullptr, kPickerCaption);
    ASSERT_NE(picker, nullptr) << "the picker window never showed";
    const DPI_AWARENESS_CONTEXT awareness = GetWindowDpiAwarenessContext(picker);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(awareness), DPI_AWARENESS_PER_MONITOR_AWARE);
    if (IsValidDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
        EXPECT_TRUE(AreDpiAwarenessContextsEqual(awareness, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
    }
}

}  // namespace
