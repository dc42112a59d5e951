#include "platform/x11desktop/error_trap.h"

namespace x11desktop {
namespace {

// Traps nest (an operation calling another); the outermost sets the handler.
int g_depth = 0;
::Display* g_display = nullptr;
unsigned long g_first_serial = 0;  // of the outermost trap
unsigned long g_errors = 0;
XErrorHandler g_toolkit_handler = nullptr;

int on_error(::Display* display, XErrorEvent* error) {
    if (display == g_display && error->serial >= g_first_serial) {
        ++g_errors;
        return 0;
    }
    return g_toolkit_handler ? g_toolkit_handler(display, error) : 0;
}

// Every request made so far has been answered or has failed.
void wait_for_errors(::Display* display) {
    if (LastKnownRequestProcessed(display) + 1 < NextRequest(display)) XSync(display, False);
}

}  // namespace

ErrorTrap::ErrorTrap(::Display* display) : m_display(display), m_errors_before(g_errors) {
    if (g_depth++ > 0) return;
    g_display = display;
    g_first_serial = NextRequest(display);
    g_toolkit_handler = XSetErrorHandler(on_error);
}

ErrorTrap::~ErrorTrap() {
    if (--g_depth > 0) return;
    wait_for_errors(m_display);
    XSetErrorHandler(g_toolkit_handler);
    g_display = nullptr;
}

bool ErrorTrap::failed() {
    wait_for_errors(m_display);
    return g_errors != m_errors_before;
}

}  // namespace x11desktop
