// The pointer as a user moves it, through XTest, for bench/cpu_share.sh.
//
//   pointer move X Y                   to that root position
//   pointer click X Y                  there, and the left button down and up
//   pointer move-pattern SECONDS [X Y RADIUS]
//                                      round a circle, one step every 10 ms
//   pointer window NAME [SECONDS]      waits for a viewable window of that WM_NAME
//                                      and prints its client area's root position
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "viewable_window.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: pointer move X Y | click X Y | move-pattern SECONDS [X Y RADIUS] | window NAME [SECONDS]\n");
    std::exit(2);
}

void move(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XFlush(display);
}

void sleep_ms(long ms) {
    const timespec pause{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&pause, nullptr);
}

void click(Display* display, int x, int y) {
    move(display, x, y);
    sleep_ms(50);  // lets the program see the pointer arrive before the press
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    sleep_ms(50);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// Steps on an absolute clock, so a late step does not push the rest back.
void move_pattern(Display* display, double seconds, int x, int y, int radius) {
    constexpr long kStepNs = 10'000'000;
    constexpr double kTurnSeconds = 2;
    const long steps = std::lround(seconds * 1e9 / kStepNs);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (long step = 0; step < steps; ++step) {
        const double angle = 2 * std::numbers::pi * step * kStepNs / 1e9 / kTurnSeconds;
        move(display, x + static_cast<int>(std::lround(radius * std::cos(angle))),
             y + static_cast<int>(std::lround(radius * std::sin(angle))));
        next.tv_nsec += kStepNs;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

bool named(Display* display, Window window, const char* name) {
    char* window_name = nullptr;
    if (!XFetchName(display, window, &window_name) || !window_name) return false;
    const bool same = std::strcmp(window_name, name) == 0;
    XFree(window_name);
    return same;
}


// A window may go between the tree walk and the question about it; that is no failure.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

int print_window(Display* display, const char* name, double seconds) {
    XSetErrorHandler(ignore_errors);
    const Window root = DefaultRootWindow(display);
    for (long waited_ms = 0; waited_ms <= seconds * 1000; waited_ms += 100) {
        if (const Window window =
                find_viewable(display, root, [&](Window candidate) { return named(display, candidate, name); })) {
            int x = 0, y = 0;
            Window child = 0;
            if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
                std::printf("%d %d\n", x, y);
                return 0;
            }
        }
        sleep_ms(100);
    }
    std::fprintf(stderr, "pointer: no window \"%s\" on screen\n", name);
    return 1;
}

int number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end) usage();
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) usage();
    const std::string command = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pointer: no X server\n");
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (command != "window" && !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "pointer: the X server has no XTest\n");
        return 1;
    }
    int status = 0;
    if ((command == "move" || command == "click") && argc == 4) {
        const int x = number(argv[2]), y = number(argv[3]);
        if (command == "move") {
            move(display, x, y);
            XSync(display, False);
        } else {
            click(display, x, y);
        }
    } else if (command == "move-pattern" && (argc == 3 || argc == 6)) {
        const double seconds = std::strtod(argv[2], nullptr);
        if (argc == 6) {
            move_pattern(display, seconds, number(argv[3]), number(argv[4]), number(argv[5]));
        } else {
            move_pattern(display, seconds, 200, 200, 50);
        }
    } else if (command == "window" && (argc == 3 || argc == 4)) {
        status = print_window(display, argv[2], argc == 4 ? std::strtod(argv[3], nullptr) : 10);
    } else {
        usage();
    }
    XCloseDisplay(display);
    return status;
}
