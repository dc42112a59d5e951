// One magnifier frame on the X11 backend, and where its time goes: the screen
// read, the grid, and showing the surface. Next to them the bare XGetImage a
// frame cannot avoid.   Usage: frame_bench [X_SERVER_PID]
// Run under an X server with a window manager (bench/run.sh starts both); given
// the server's pid, it also prints the server's CPU time per call.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "magnifier/frmZoom.h"
#include "magnifier/zoom_drawing.h"
#include "platform/forms/forms.h"
#include "platform/forms/qt/native_control.h"
#include "platform/win32/win32.h"
#include "timing.h"

// Last: Xlib's macros (None, Bool) would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Off the picker and the magnifier, so the frame shows neither being redrawn.
constexpr int kCursorX = 300, kCursorY = 200;

// Lets the window manager map the window and Qt see it exposed: a repaint of a
// window that is not on screen yet stops short of the server.
bool wait_until_exposed(QWidget& window) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() && window.windowHandle()->isExposed() && waited.elapsed() > 500) return true;
    }
    return false;
}

// The rectangle DrawZoom copies: whole source pixels around the point, the last
// column and row enlarged past the box and clipped by it.
struct Copy {
    int32_t width, height;  // in the box
    int32_t source_x, source_y, source_width, source_height;
};

Copy copy_for(const forms::PictureBox& box, float zoom, const win32::POINT& point) {
    const double w = box.ScaleWidth(), h = box.ScaleHeight();
    const auto source_width = static_cast<int32_t>(std::ceil(w / zoom));
    const auto source_height = static_cast<int32_t>(std::ceil(h / zoom));
    return {static_cast<int32_t>(source_width * zoom),
            static_cast<int32_t>(source_height * zoom),
            point.x - static_cast<int32_t>(std::floor(w / 2 / zoom)),
            point.y - static_cast<int32_t>(std::floor(h / 2 / zoom)),
            source_width,
            source_height};
}

void print_row(const char* label, const bench::Figures& f, bool with_server) {
    std::printf("%-32s %8.1f us  %8.1f us", label, f.wall_us, f.cpu_us);
    if (with_server) std::printf("  %8.1f us", f.server_us);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    forms::Application application(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "frame_bench: no X server\n");
        return 1;
    }
    const bench::OtherProcessClock server_clock(argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 0);
    const bool with_server = argc > 1 && server_clock.readable();

    const ::Window root = DefaultRootWindow(display);
    XWarpPointer(display, None, root, 0, 0, 0, 0, kCursorX, kCursorY);
    XSync(display, False);

    frmZoom& zoom = forms::instance<frmZoom>();
    zoom.Show();
    if (!wait_until_exposed(*zoom.native().widget)) {
        std::fprintf(stderr, "frame_bench: the magnifier did not come on screen\n");
        return 1;
    }
    win32::POINT point{};
    win32::GetCursorPos(&point);
    forms::PictureBox& box = zoom.picZoom;
    const float factor = zoom.ZoomFactor;
    const Copy copy = copy_for(box, factor, point);
    QWidget& box_widget = *box.native().widget;

    // The copy's corner on the root: the point counts from the primary monitor's.
    const int root_x = copy.source_x + kCursorX - point.x, root_y = copy.source_y + kCursorY - point.y;
    const auto bare_read = [&] {
        // Not XDestroyImage(XGetImage(...)): the macro would make the request twice.
        XImage* image = XGetImage(display, root, root_x, root_y, static_cast<unsigned>(copy.source_width),
                                  static_cast<unsigned>(copy.source_height), AllPlanes, ZPixmap);
        if (image) XDestroyImage(image);
    };
    const auto frame = [&] { DrawZoom(box, factor, point); };
    const auto cls = [&] { box.Cls(); };
    const auto screen_read = [&] {
        win32::HWND desktop = win32::GetDesktopWindow();
        win32::HDC screen = win32::GetDC(desktop);
        win32::StretchBlt(box.hDC(), 0, 0, copy.width, copy.height, screen, copy.source_x, copy.source_y,
                          copy.source_width, copy.source_height, win32::SRCCOPY);
        win32::ReleaseDC(desktop, screen);
    };
    const auto grid = [&] { DrawGrid(box, factor); };
    const auto refresh = [&] { box.Refresh(); };
    const auto repaint = [&] { box_widget.repaint(); };

    for (int i = 0; i < 20; ++i) frame();  // warm up: first image, first paint
    const auto f = bench::median_us({bare_read, frame, cls, screen_read, grid, refresh, repaint}, 41, 100,
                                    with_server ? &server_clock : nullptr);

    // As the timer draws them while the cursor moves.
    const auto spaced = bench::spaced_median_us(frame, std::chrono::milliseconds(50), 101,
                                                with_server ? &server_clock : nullptr);

    std::printf("one magnifier frame: %d x %d box at %gx, %d x %d pixels read at (%d, %d)\n",
                static_cast<int>(box.ScaleWidth()), static_cast<int>(box.ScaleHeight()), factor, copy.source_width,
                copy.source_height, copy.source_x, copy.source_y);
    std::printf("%-32s %11s  %11s", "", "wall time", "own CPU");
    if (with_server) std::printf("  %11s", "X server CPU");
    std::printf("\n");
    print_row("bare XGetImage of those pixels", f[0], with_server);
    print_row("one frame (DrawZoom)", f[1], with_server);
    print_row("  Cls", f[2], with_server);
    print_row("  StretchBlt from the screen", f[3], with_server);
    print_row("  DrawGrid", f[4], with_server);
    print_row("  Refresh", f[5], with_server);
    print_row("    of it the widget's repaint", f[6], with_server);
    const bench::Figures parts{f[2].wall_us + f[3].wall_us + f[4].wall_us + f[5].wall_us,
                               f[2].cpu_us + f[3].cpu_us + f[4].cpu_us + f[5].cpu_us,
                               f[2].server_us + f[3].server_us + f[4].server_us + f[5].server_us};
    print_row("  the four parts together", parts, with_server);
    print_row("one frame, 50 ms after the last", spaced, with_server);
    // The timer draws a frame every 50 ms while the cursor moves, every 250 ms while it is still.
    std::printf("frames alone, share of one core: moving %.2f %%, still %.2f %% (own CPU, spaced frames)\n",
                spaced.cpu_us * 20 / 1e4, spaced.cpu_us * 4 / 1e4);
    if (with_server) {
        std::printf("                with the X server: moving %.2f %%, still %.2f %%\n",
                    (spaced.cpu_us + spaced.server_us) * 20 / 1e4, (spaced.cpu_us + spaced.server_us) * 4 / 1e4);
    }
    XCloseDisplay(display);
    return 0;
}
