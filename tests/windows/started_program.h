// A program of the Windows build started by a test, as another process, and
// its windows found by caption. Ended by the test, or at the latest when the
// object goes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace windows_test {

class StartedProgram {
public:
    // A program in the working directory, by file name.
    explicit StartedProgram(const std::string& file_name) {
        std::string command = "\"" + file_name + "\"";  // names may have blanks
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &m_process))
            return;
        CloseHandle(m_process.hThread);
    }
    ~StartedProgram() {
        if (!m_process.hProcess) return;
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_process.hProcess, 99);
            WaitForSingleObject(m_process.hProcess, 5000);
        }
        CloseHandle(m_process.hProcess);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return m_process.hProcess != nullptr; }

    // Its shown top-level window of the class (any, when null) and caption;
    // null when none shows within 20 seconds.
    HWND wait_for_window(const char* window_class, const char* caption) const {
        for (int waited = 0; waited < 20000; waited += 50) {
            const HWND window = FindWindowA(window_class, caption);
            DWORD owner = 0;
            if (window) GetWindowThreadProcessId(window, &owner);
            if (window && owner == m_process.dwProcessId && IsWindowVisible(window)) return window;
            Sleep(50);
        }
        return nullptr;
    }

    // Its exit status, once it has ended by itself within the time.
    std::optional<DWORD> wait_for_exit(DWORD milliseconds) const {
        if (WaitForSingleObject(m_process.hProcess, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
        DWORD status = 0;
        GetExitCodeProcess(m_process.hProcess, &status);
        return status;
    }

private:
    PROCESS_INFORMATION m_process{};
};

inline constexpr const char* kPickerCaption = "RAVA ZAZID UvUZIR I1.5";

inline void click(HWND window, POINT client_point) {
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client_point.x, client_point.y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(client_point.x, client_point.y));
}

}  // namespace windows_test
