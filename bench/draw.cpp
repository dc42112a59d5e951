// Drawing elsewhere on the screen, for bench/busy_elsewhere.sh: a small
// window of its own at X Y, drawn into as a busy program would.
//
//   draw flood X Y SECONDS          one-pixel drawings as fast as the server takes them
//   draw animate X Y FPS SECONDS    the whole window in a new colour FPS times a second
#include <X11/Xlib.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void usage() {
    std::fprintf(stderr, "usage: draw flood X Y SECONDS | animate X Y FPS SECONDS\n");
    std::exit(2);
}

constexpr int kSize = 100;

// A number argument, or the usage.
double number(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0') usage();
    return value;
}

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Window open_window(Display* display, int x, int y) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // where it was put, whatever the window manager does
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), x, y, kSize, kSize, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

// Xlib buffers the requests; a round trip now and then keeps the server's
// queue for us from growing without bound.
void flood(Display* display, Window window, double seconds) {
    GC gc = XCreateGC(display, window, 0, nullptr);
    const double end = now() + seconds;
    for (unsigned long n = 0; now() < end; ++n) {
        XSetForeground(display, gc, n & 0xFFFFFF);
        XDrawPoint(display, window, gc, static_cast<int>(n % kSize), static_cast<int>((n / kSize) % kSize));
        if (n % 4096 == 0) XSync(display, False);
    }
}

// On an absolute clock, so a late frame does not push the rest back.
void animate(Display* display, Window window, double fps, double seconds) {
    GC gc = XCreateGC(display, window, 0, nullptr);
    const double start = now();
    for (long frame = 0; frame / fps < seconds; ++frame) {
        XSetForeground(display, gc, frame % 2 ? 0xFF8000 : 0x0080FF);
        XFillRectangle(display, window, gc, 0, 0, kSize, kSize);
        XSync(display, False);
        const double wait = start + static_cast<double>(frame + 1) / fps - now();
        if (wait > 0) {
            const timespec pause{static_cast<time_t>(wait), static_cast<long>((wait - static_cast<long>(wait)) * 1e9)};
            nanosleep(&pause, nullptr);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) usage();
    const std::string mode = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "draw: cannot open display\n");
        return 1;
    }
    const Window window =
        open_window(display, static_cast<int>(number(argv[2])), static_cast<int>(number(argv[3])));
    if (mode == "flood")
        flood(display, window, number(argv[4]));
    else if (mode == "animate" && argc == 6)
        animate(display, window, number(argv[4]), number(argv[5]));
    else
        usage();
    XCloseDisplay(display);
    return 0;
}
