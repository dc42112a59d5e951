// Errors of our own X requests, caught where they are made. The process-wide
// error handler belongs to the toolkit: Qt's xcb plugin installs its own once
// the application exists, over anything set before. So none of ours may rely
// on it: each operation that makes requests on our connection holds a trap
// while it does, and an error there is a failed operation, never the end of
// the program.
#pragma once

#include <X11/Xlib.h>

namespace x11desktop {

class ErrorTrap {
public:
    explicit ErrorTrap(::Display* display);
    // Hands back to the handler there was, once every error of the requests
    // made meanwhile has come.
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Whether a request made since the trap was set failed.
    bool failed();

private:
    ::Display* m_display;
    unsigned long m_errors_before;
};

}  // namespace x11desktop
