// One picker tick on the X11 backend next to the bare X round trips a tick
// used to make (six pointer queries and four single pixels). A tick now reads
// the pointer and its pixel once, and from what it kept while the server has
// told of no change, as here, where the pointer rests.
// Run under an X server (bench/run.sh starts one).
#include <cstdio>

#include "picker/frmMain.h"
#include "platform/forms/forms.h"
#include "platform/win32/win32.h"
#include "timing.h"

// Last: Xlib's macros (None, Bool) would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

void ten_round_trips(Display* display) {
    const Window root = DefaultRootWindow(display);
    Window r, c;
    int rx, ry, wx, wy;
    unsigned mask;
    for (int i = 0; i < 6; ++i) XQueryPointer(display, root, &r, &c, &rx, &ry, &wx, &wy, &mask);
    for (int i = 0; i < 4; ++i) {
        // Not XDestroyImage(XGetImage(...)): the macro would make the request twice.
        XImage* image = XGetImage(display, root, rx, ry, 1, 1, AllPlanes, ZPixmap);
        if (image) XDestroyImage(image);
    }
}

// The same ten through our win32 layer, so the rest of a tick stands out.
void ten_win32_calls() {
    win32::POINT point{};
    for (int i = 0; i < 6; ++i) win32::GetCursorPos(&point);
    win32::HDC screen = win32::GetDC(nullptr);
    for (int i = 0; i < 4; ++i) win32::GetPixel(screen, point.x, point.y);
    win32::ReleaseDC(nullptr, screen);
}

}  // namespace

int main(int argc, char** argv) {
    forms::Application application(argc, argv);
    frmMain& picker = forms::instance<frmMain>();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tick_bench: no X server\n");
        return 1;
    }
    picker.tmr1_Timer();  // warm up: first connection, first captions
    const auto tick = [&picker] { picker.tmr1_Timer(); };
    const auto m = bench::median_us({[display] { ten_round_trips(display); }, tick});
    std::printf("                       wall time   own CPU time\n");
    std::printf("ten bare round trips  %8.1f us    %8.1f us\n", m[0].wall_us, m[0].cpu_us);
    std::printf("one tmr1_Timer tick   %8.1f us    %8.1f us\n", m[1].wall_us, m[1].cpu_us);
    std::printf("ratio tick / bare     %8.2f       %8.2f   (goal: at most 1.2)\n", m[1].wall_us / m[0].wall_us,
                m[1].cpu_us / m[0].cpu_us);
    const auto w = bench::median_us({ten_win32_calls, tick});
    std::printf("ten win32 calls       %8.1f us    %8.1f us\n", w[0].wall_us, w[0].cpu_us);
    std::printf("one tmr1_Timer tick   %8.1f us    %8.1f us\n", w[1].wall_us, w[1].cpu_us);
    std::printf("ratio tick / calls    %8.2f       %8.2f\n", w[1].wall_us / w[0].wall_us, w[1].cpu_us / w[0].cpu_us);
    XCloseDisplay(display);
    return 0;
}
