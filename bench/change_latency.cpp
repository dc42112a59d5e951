// From a change of the screen under a resting pointer to the picker's swatch
// showing it: a window of our own under the pointer takes a new colour, and
// the swatch is read back from the screen until it has it. Run against a
// running picker on the same X server (compare.sh starts one).
//
//   change_latency CHANGES     prints the median and the worst, in ms
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "viewable_window.h"

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

unsigned long pixel_at(Display* display, int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

// The picker's client area on the root.
bool picker_origin(Display* display, int& x, int& y) {
    const Window picker = find_viewable(display, DefaultRootWindow(display), [display](Window w) {
        char* name = nullptr;
        const bool is_it = XFetchName(display, w, &name) && name && std::strcmp(name, "RAVA ZAZID UvUZIR I1.5") == 0;
        if (name) XFree(name);
        return is_it;
    });
    Window child = 0;
    return picker && XTranslateCoordinates(display, picker, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

}  // namespace

int main(int argc, char** argv) {
    const int changes = argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 50;
    Display* display = XOpenDisplay(nullptr);
    int picker_x = 0, picker_y = 0;
    if (!display || !picker_origin(display, picker_x, picker_y)) {
        std::fprintf(stderr, "change_latency: no X server, or no picker on it\n");
        return 1;
    }
    // The swatch's inside, in the picker's client pixels (an unscaled screen).
    const int swatch_x = picker_x + 17, swatch_y = picker_y + 97;

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window canvas = XCreateWindow(display, DefaultRootWindow(display), 40, 40, 40, 40, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, canvas);
    XTestFakeMotionEvent(display, DefaultScreen(display), 60, 60, CurrentTime);
    XSync(display, False);

    const unsigned long colours[] = {0x123456, 0xA0522D};  // as pixels of a 24-bit screen
    std::vector<double> latencies;
    for (int i = 0; i < changes; ++i) {
        const unsigned long colour = colours[i % 2];
        // The picker at rest first: well past its quarter second of ticks.
        timespec rest{0, 400L * 1000 * 1000};
        nanosleep(&rest, nullptr);
        XSetWindowBackground(display, canvas, colour);
        XClearWindow(display, canvas);
        XSync(display, False);
        const double start = now_ms();
        while (pixel_at(display, swatch_x, swatch_y) != colour) {
            if (now_ms() - start > 5000) {
                std::fprintf(stderr, "change_latency: the swatch did not follow change %d\n", i);
                return 1;
            }
        }
        latencies.push_back(now_ms() - start);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("from a change under the resting pointer to the swatch, %d changes: median %.1f ms, worst %.1f ms\n",
                changes, latencies[latencies.size() / 2], latencies.back());
    XDestroyWindow(display, canvas);
    XCloseDisplay(display);
    return 0;
}
