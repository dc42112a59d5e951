// One picker tick on the X11 backend next to the bare X round trips it cannot
// avoid: a tick reads the cursor six times and four single pixels.
// Run under an X server (bench/run.sh starts one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "picker/frmMain.h"
#include "platform/forms/forms.h"

// Last: Xlib's macros (None, Bool) would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Medians {
    double a_us, b_us;
};

// Median over rounds of the mean time per call, in microseconds. The two kinds of
// work alternate round by round, so load from elsewhere falls on both alike.
Medians median_us(const std::function<void()>& a, const std::function<void()>& b, int rounds = 41,
                  int calls = 100) {
    std::vector<double> a_means, b_means;
    const auto mean_of = [calls](const std::function<void()>& work) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) work();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
    };
    for (int round = 0; round < rounds; ++round) {
        a_means.push_back(mean_of(a));
        b_means.push_back(mean_of(b));
    }
    const auto median = [rounds](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + rounds / 2, values.end());
        return values[rounds / 2];
    };
    return {median(a_means), median(b_means)};
}

void ten_round_trips(Display* display) {
    const Window root = DefaultRootWindow(display);
    Window r, c;
    int rx, ry, wx, wy;
    unsigned mask;
    for (int i = 0; i < 6; ++i) XQueryPointer(display, root, &r, &c, &rx, &ry, &wx, &wy, &mask);
    for (int i = 0; i < 4; ++i) XDestroyImage(XGetImage(display, root, rx, ry, 1, 1, AllPlanes, ZPixmap));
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
    const auto [bare, tick] = median_us([display] { ten_round_trips(display); }, [&picker] { picker.tmr1_Timer(); });
    std::printf("ten bare round trips  %8.1f us\n", bare);
    std::printf("one tmr1_Timer tick   %8.1f us\n", tick);
    std::printf("ratio tick / bare     %8.2f   (goal: at most 1.2)\n", tick / bare);
    XCloseDisplay(display);
    return 0;
}
