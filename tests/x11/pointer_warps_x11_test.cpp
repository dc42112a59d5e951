// The pointer put somewhere by another program: a warp (XWarpPointer, as
// xdotool's mousemove sends it, or XIWarpPointer) makes no motion the
// program sees when it lands on a window that asks for motion itself, or
// while another client grabs the pointer; nor does a grab that confines the
// pointer to a window elsewhere. The readouts and every copy must still
// follow it.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <X11/extensions/XInput2.h>

#include <functional>
#include <string>

#include "picker_checks.h"
#include "screen_fixtures.h"

using namespace x11test;

namespace {

constexpr Rect kStart{40, 40, 50, 50};
constexpr Rect kRoot{100, 40, 50, 50};
constexpr Rect kMotionWindow{160, 40, 60, 50};
constexpr Rgb kGreen{0x3C, 0xB4, 0x71};

// A window of another program that asks for pointer motion, as every toolkit's does.
class MotionWindow {
public:
    MotionWindow(const Desktop& desktop, const Rect& rect, const Rgb& colour) : m_desktop(desktop) {
        ::Display* display = desktop.display();
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = desktop.pixel_of(colour);
        attributes.event_mask = PointerMotionMask;
        m_window = XCreateWindow(display, desktop.root(), rect.x, rect.y, static_cast<unsigned>(rect.width),
                                 static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XMapRaised(display, m_window);
        XSync(display, False);
        if (!wait_until([&] { return desktop.rgb_of(desktop.read_raw_pixel(rect.centre())) == colour; })) {
            XDestroyWindow(display, m_window);
            throw std::runtime_error("the motion window did not reach the screen");
        }
    }
    ~MotionWindow() {
        XDestroyWindow(m_desktop.display(), m_window);
        XSync(m_desktop.display(), False);
    }
    MotionWindow(const MotionWindow&) = delete;
    MotionWindow& operator=(const MotionWindow&) = delete;

    ::Window window() const { return m_window; }

private:
    const Desktop& m_desktop;
    ::Window m_window = 0;
};

// Another client holding the pointer grabbed, as a drag or a menu does; one
// that confines it to a window moves it there.
class PointerGrab {
public:
    explicit PointerGrab(const std::string& display_name, ::Window confine_to = 0)
        : m_display(XOpenDisplay(display_name.c_str())) {
        if (!m_display ||
            XGrabPointer(m_display, DefaultRootWindow(m_display), False, PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, confine_to, 0, CurrentTime) != GrabSuccess)
            throw std::runtime_error("the pointer could not be grabbed");
        XSync(m_display, False);
    }
    ~PointerGrab() { XCloseDisplay(m_display); }
    PointerGrab(const PointerGrab&) = delete;
    PointerGrab& operator=(const PointerGrab&) = delete;

private:
    ::Display* m_display;
};

void warp(const Desktop& desktop, Point to) {
    XWarpPointer(desktop.display(), 0, desktop.root(), 0, 0, 0, 0, to.x, to.y);
    XSync(desktop.display(), False);
}

void xi_warp(const Desktop& desktop, Point to) {
    int device = 0;
    XIGetClientPointer(desktop.display(), 0, &device);
    XIWarpPointer(desktop.display(), device, 0, desktop.root(), 0, 0, 0, 0, to.x, to.y);
    XSync(desktop.display(), False);
}

class Depth24PointerWarps : public Picker {
protected:
    void SetUp() override {
        Picker::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(desktop_->depth(), 24);
        ASSERT_NO_FATAL_FAILURE(paint({{kStart, desktop_->pixel_of(kNavy)}, {kRoot, desktop_->pixel_of(kRed)}}));
        ASSERT_NO_THROW(motion_ = std::make_unique<MotionWindow>(*desktop_, kMotionWindow, kGreen));
    }

    void TearDown() override {
        motion_.reset();
        Picker::TearDown();
    }

    // From a place the program has seen the pointer reach, the warp; then the
    // swatch and deviv --copy must both give the colour the warp landed on.
    void expect_followed(const std::function<void()>& warp_there, Point there) {
        ASSERT_NO_FATAL_FAILURE(hover(kStart, kNavy));
        warp_there();
        ASSERT_EQ(desktop_->pointer().x, there.x);
        const Rgb landed = desktop_->rgb_of(desktop_->read_raw_pixel(there));
        EXPECT_TRUE(wait_until([&] { return swatch_shows(landed); }))
            << "the swatch did not follow the warp to " << there.x << "," << there.y << " (" << landed
            << "); it shows " << describe(swatch());
        ASSERT_NO_FATAL_FAILURE(hover(kStart, kNavy));
        warp_there();
        EXPECT_EQ(run_command({DEVIV_PROGRAM, "--copy"}, desktop_->name(), 10s).exit_status, 0);
        expect_clipboard(hex_of(landed));
    }

    std::unique_ptr<MotionWindow> motion_;
};

TEST_F(Depth24PointerWarps, AWarpOntoAWindowThatAsksForMotionIsFollowed) {
    const Point there = kMotionWindow.centre();
    const struct {
        const char* name;
        void (*warp)(const Desktop&, Point);
    } warps[] = {{"XWarpPointer", warp}, {"XIWarpPointer", xi_warp}};
    for (const auto& row : warps) {
        SCOPED_TRACE(row.name);
        expect_followed([&] { row.warp(*desktop_, there); }, there);
    }
}

// The picker's own window asks for motion too.
TEST_F(Depth24PointerWarps, AWarpOntoThePickerIsFollowed) {
    const Point there = on_root(Point{4, 4});  // the window's plain background, left of the readouts
    expect_followed([&] { warp(*desktop_, there); }, there);
}

TEST_F(Depth24PointerWarps, AWarpDuringAnotherClientsGrabIsFollowed) {
    const Point there = kRoot.centre();
    std::unique_ptr<PointerGrab> grab;
    ASSERT_NO_THROW(grab = std::make_unique<PointerGrab>(desktop_->name()));
    expect_followed([&] { warp(*desktop_, there); }, there);
}

// The pointer stays where the grab put it after the grab ends.
TEST_F(Depth24PointerWarps, AGrabThatConfinesThePointerElsewhereIsFollowed) {
    const Point there{kMotionWindow.x, kStart.centre().y};  // the confining window's nearest pixel
    expect_followed([&] { PointerGrab confining(desktop_->name(), motion_->window()); }, there);
}

}  // namespace
