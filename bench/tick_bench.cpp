// One picker tick on the X11 backend next to the bare X round trips it cannot
// avoid: a tick reads the cursor six times and four single pixels.
// Run under an X server (bench/run.sh starts one).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "picker/frmMain.h"
#include "platform/forms/forms.h"
#include "platform/win32/win32.h"

// Last: Xlib's macros (None, Bool) would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

// What this process itself spends, apart from waiting for the server.
double process_cpu_us() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

struct Medians {
    double a_us, b_us;          // wall time per call
    double a_cpu_us, b_cpu_us;  // this process's CPU time per call
};

// Median over rounds of the mean time per call, in microseconds. The two kinds of
// work alternate, so load from elsewhere falls on both alike.
Medians median_us(const std::function<void()>& a, const std::function<void()>& b, int rounds = 41,
                  int calls = 100) {
    std::vector<double> a_means, b_means, a_cpu, b_cpu;
    const auto mean_of = [calls](const std::function<void()>& work, std::vector<double>& wall,
                                 std::vector<double>& cpu) {
        const auto start = Clock::now();
        const double cpu_start = process_cpu_us();
        for (int i = 0; i < calls; ++i) work();
        cpu.push_back((process_cpu_us() - cpu_start) / calls);
        wall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls);
    };
    for (int round = 0; round < rounds; ++round) {
        // Which goes first changes too: the first of a pair was seen to run slower.
        if (round % 2 == 0) {
            mean_of(a, a_means, a_cpu);
            mean_of(b, b_means, b_cpu);
        } else {
            mean_of(b, b_means, b_cpu);
            mean_of(a, a_means, a_cpu);
        }
    }
    const auto median = [rounds](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + rounds / 2, values.end());
        return values[rounds / 2];
    };
    return {median(a_means), median(b_means), median(a_cpu), median(b_cpu)};
}

void ten_round_trips(Display* display) {
    const Window root = DefaultRootWindow(display);
    Window r, c;
    int rx, ry, wx, wy;
    unsigned mask;
    for (int i = 0; i < 6; ++i) XQueryPointer(display, root, &r, &c, &rx, &ry, &wx, &wy, &mask);
    for (int i = 0; i < 4; ++i) XDestroyImage(XGetImage(display, root, rx, ry, 1, 1, AllPlanes, ZPixmap));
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
    const Medians m = median_us([display] { ten_round_trips(display); }, [&picker] { picker.tmr1_Timer(); });
    std::printf("                       wall time   own CPU time\n");
    std::printf("ten bare round trips  %8.1f us    %8.1f us\n", m.a_us, m.a_cpu_us);
    std::printf("one tmr1_Timer tick   %8.1f us    %8.1f us\n", m.b_us, m.b_cpu_us);
    std::printf("ratio tick / bare     %8.2f       %8.2f   (goal: at most 1.2)\n", m.b_us / m.a_us,
                m.b_cpu_us / m.a_cpu_us);
    const Medians w = median_us(ten_win32_calls, [&picker] { picker.tmr1_Timer(); });
    std::printf("ten win32 calls       %8.1f us    %8.1f us\n", w.a_us, w.a_cpu_us);
    std::printf("one tmr1_Timer tick   %8.1f us    %8.1f us\n", w.b_us, w.b_cpu_us);
    std::printf("ratio tick / calls    %8.2f       %8.2f\n", w.b_us / w.a_us, w.b_cpu_us / w.a_cpu_us);
    XCloseDisplay(display);
    return 0;
}
