// The built program started for one test case, its picker window found, and
// whatever the case put on the screen taken away again when it ends.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry.h"
#include "program.h"
#include "screen_fixtures.h"
#include "waiting.h"
#include "x_desktop.h"

namespace x11test {

inline const std::string kPickerCaption = "RAVA ZAZID UvUZIR I1.5";

// The program a test executable drives with this fixture. Each executable
// defines program_under_test() once: the x11 tests the built deviv, the wine
// tests the Windows build under Wine.
struct ProgramUnderTest {
    std::vector<std::string> command;      // the first word an absolute path
    std::vector<std::string> environment;  // "NAME=value", for every start
    std::string output_dir;                // screenshots and logs, below the working directory
    Clock::duration start_deadline;        // from the start to the picker on the screen
};
const ProgramUnderTest& program_under_test();

class PickerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program and waits for its window. Window ids are reused, so
    // the window of an earlier run must be gone first.
    void start_program(const std::string& log_suffix);

    // Closes the picker window the way a user does, through the window manager.
    void close_window();
    // Ends the program as a session that ends does.
    void terminate();
    // Waits for the program, asked to end, to end by itself with status 0.
    void expect_exit_with_status_zero();

    // The test's connection to the fixture's display.
    virtual std::unique_ptr<Desktop> make_desktop() const;

    // What a suite changes on the server before the program starts, and puts
    // back once the program is gone (so that it never sees the change).
    virtual void before_start() {}
    virtual void after_stop() {}
    // Entries ("NAME=value") added to the program's environment.
    virtual std::vector<std::string> program_environment() const { return {}; }

    // Where a test leaves its screenshot and the program's output.
    static std::string artefact(const std::string& suffix);
    // The picker's window as the program drew it, to artefact("picker.png").
    void save_picker_window() const;

    Point client_origin() const { return desktop_->origin_on_root(window_); }
    // A place in the picker's client area, given in its unscaled pixels (the
    // layout's), on the root in device pixels.
    Rect on_root(const Rect& client_rect) const;
    Point on_root(Point client_point) const;

    // A twip is 1/15 of an unscaled pixel, so 15 / scale of a device pixel.
    double twips_per_pixel() const { return 15.0 / scale_; }
    // Where a window put at a place in twips lands, in device pixels: on the
    // nearest unscaled pixel, a tie to the even one (the default rounding mode).
    int landing(double twips) const {
        return scale_ * static_cast<int>(std::nearbyint(twips / twips_per_pixel() / scale_));
    }

    void paint(const std::vector<ColourBlocks::Block>& blocks);

    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<ColourBlocks> blocks_;
    std::unique_ptr<FocusWindow> focus_;
    ::Window window_ = 0;
    bool program_may_end_ = false;  // the test ends the program itself
    int scale_ = 1;                 // device pixels to an unscaled pixel, as the suite scales the program
};

}  // namespace x11test
