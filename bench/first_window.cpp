// Start-up time of a program: from just before it is started to its first
// window being viewable (mapped, and its frame too under a window manager),
// for bench/compare.sh. A window is the program's by its _NET_WM_PID.
//
//   first_window SECONDS PROGRAM [ARGUMENTS...]
//       starts the program, prints the milliseconds, its pid and its window's
//       root position, then ends it (SIGTERM) and waits for it
//   first_window --of PID SECONDS
//       waits for a window of a program running already; prints its position
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "viewable_window.h"

namespace {

using Clock = std::chrono::steady_clock;

Atom g_pid_atom = 0;

// A window may go between the tree walk and the question about it; that is no failure.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

bool owned_by(Display* display, Window window, pid_t pid) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, g_pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left,
                           &data) != Success || !data)
        return false;
    const bool ours = format == 32 && count == 1 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
    XFree(data);
    return ours;
}


int usage() {
    std::fprintf(stderr, "usage: first_window SECONDS PROGRAM [ARGUMENTS...] | --of PID SECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool running = argc > 1 && std::strcmp(argv[1], "--of") == 0;
    if (running ? argc != 4 : argc < 3) return usage();
    const double seconds = std::strtod(argv[running ? 3 : 1], nullptr);
    char** command = argv + 2;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_window: no X server\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    g_pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(display);
    // Every window mapped on the root (a frame, or a window without one) wakes us.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = running ? static_cast<pid_t>(std::strtol(argv[2], nullptr, 10)) : fork();
    if (pid < 0) return 1;
    if (pid == 0 && !running) {
        close(ConnectionNumber(display));
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }

    Window found = 0;
    double elapsed_ms = 0;
    const auto since_start = [&start] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    const auto gone = [&] { return running ? kill(pid, 0) != 0 : waitpid(pid, nullptr, WNOHANG) == pid; };
    while (!found && since_start() <= seconds * 1000 && !gone()) {
        // The tree is walked on a map on the root, and every 100 ms in case one was missed.
        if (!XPending(display)) {
            pollfd wait_for{ConnectionNumber(display), POLLIN, 0};
            poll(&wait_for, 1, 100);
        }
        elapsed_ms = since_start();  // when the map arrived, not when the walk ends
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        found = find_viewable(display, root, [&](Window window) { return owned_by(display, window, pid); });
    }
    int status = 0;
    if (found) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, found, root, 0, 0, &x, &y, &child);
        std::printf("%.1f %d %d %d\n", elapsed_ms, static_cast<int>(pid), x, y);
    } else {
        std::fprintf(stderr, "first_window: no window of %s within %g s\n", running ? argv[2] : command[0], seconds);
        status = 1;
    }
    std::fflush(stdout);
    if (!running) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(display);
    return status;
}
