// The program's own event loop doing a fixed amount of work for callgrind
// (bench/profile.sh): COUNT picker ticks or COUNT magnifier frames, each with
// the repaints and X events the loop handles until the next one.
//
//   profile_run tick|frame COUNT
//
// Under valgrind --instr-atstart=no only the counted ticks are instrumented:
// start-up and the warm-up ticks (first connection, glyph caches) run natively.
// The pointer is warped one pixel along a line before each tick, so every tick
// reads a new position and, over a gradient, a new colour (a still pointer
// makes no ticks); the warp itself is not counted.
#include <valgrind/callgrind.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "magnifier/frmZoom.h"
#include "picker/frmMain.h"
#include "platform/forms/forms.h"

// Last: Xlib's macros (None, Bool) would clash with our names.
#include <X11/Xlib.h>

namespace {

constexpr int kWarmUp = 30;
// Off the picker and the magnifier, which openbox puts in the screen's middle.
constexpr int kLeft = 60, kRight = 160, kY = 100;

int usage() {
    std::fprintf(stderr, "usage: profile_run tick|frame COUNT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string what = argv[1];
    const int count = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    if ((what != "tick" && what != "frame") || count <= 0) return usage();

    // Our arguments are not the program's, which refuses what it does not know.
    int program_argc = 1;
    forms::Application application(program_argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "profile_run: no X server\n");
        return 1;
    }
    const ::Window root = DefaultRootWindow(display);
    int x = kLeft, step = 1;
    const auto place_pointer = [&] {
        XWarpPointer(display, None, root, 0, 0, 0, 0, x, kY);
        XSync(display, False);
    };
    place_pointer();

    int ticks = 0;
    std::function<void()> work;
    // One timer does the counted work; the other window's, if shown, idles.
    frmMain& picker = forms::instance<frmMain>();
    const auto counted = [&] {
        if (ticks == kWarmUp) {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
        }
        CALLGRIND_TOGGLE_COLLECT;
        x += step;
        if (x == kRight || x == kLeft) step = -step;
        place_pointer();
        CALLGRIND_TOGGLE_COLLECT;
        work();
        if (++ticks == kWarmUp + count) {
            CALLGRIND_DUMP_STATS_AT(what.c_str());
            CALLGRIND_STOP_INSTRUMENTATION;
            QApplication::quit();
        }
    };
    if (what == "tick") {
        work = [&picker] { picker.tmr1_Timer(); };
        picker.tmr1.on_timer(counted);
    } else {
        frmZoom& zoom = forms::instance<frmZoom>();
        work = [&zoom] { zoom.tmrZoom_Timer(); };
        zoom.tmrZoom.on_timer(counted);
        picker.tmr1.on_timer([] {});
        forms::dispatch([&zoom] { zoom.Show(); });
    }
    const int status = application.run<frmMain>();
    XCloseDisplay(display);
    if (ticks < kWarmUp + count) {
        std::fprintf(stderr, "profile_run: ended after %d of %d\n", ticks, kWarmUp + count);
        return 1;
    }
    return status;
}
