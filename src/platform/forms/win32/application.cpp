// The message loop, event dispatch and the run-time error report.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

bool g_ended = false;
std::vector<void (*)()> g_unloads;

}  // namespace

namespace detail {
void at_shutdown(void (*unload)()) { g_unloads.push_back(unload); }
}  // namespace detail

// Pixels are the screen's own on every monitor, not ones the system scales
// for us: the program's manifest (resources/deviv.manifest) makes it aware
// of each monitor's dots per inch before any of its code runs. Twips follow
// them (units.h).
Application::Application(int&, char**) {}

Application::~Application() {
    for (auto unload = g_unloads.rbegin(); unload != g_unloads.rend(); ++unload) (*unload)();
    g_unloads.clear();
}

int Application::exec(Form& startup) {
    if (g_ended) return 1;
    // Closing the start-up form ends the program, whatever else is still loaded.
    startup.when_closed([] { PostQuitMessage(0); });
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Tab moves the focus between a form's controls.
        const HWND form = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (form && IsDialogMessageA(form, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

bool has_ended() { return g_ended; }

void report_and_end(const RuntimeError& error) {
    g_ended = true;
    const std::string text = "Run-time error '" + std::to_string(error.number()) + "':\n\n" + error.what();
    std::fprintf(stderr, "deviv: Run-time error '%d': %s\n", error.number(), error.what());
    MessageBoxA(nullptr, text.c_str(), "deviv", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    PostQuitMessage(1);
}

}  // namespace forms
