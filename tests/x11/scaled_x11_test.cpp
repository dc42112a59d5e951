// The program on a desktop scaled by two, asked for through Qt or through the
// X resources: the windows grow with the desktop while every reading stays in
// device pixels. 1600x1000x24 with openbox.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "companion_checks.h"

#include <X11/keysym.h>

using namespace x11test;

namespace {

class Scaled : public Companions {
protected:
    Scaled() { scale_ = 2; }

    void expect_grown_and_centred() {
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(desktop_->display(), window_, &attributes));
        EXPECT_EQ(attributes.width, kClientWidth * 2);
        EXPECT_EQ(attributes.height, kClientHeight * 2);
        expect_placed_on_primary_monitor(true);
    }

    // Neighbouring device pixels, each of its own colour: a program that read
    // unscaled pixels would see pairs of them as one.
    void expect_readouts_of_device_pixels() {
        constexpr Point kCentre{300, 150};
        const Patch patch{4, 3};
        ASSERT_NO_FATAL_FAILURE(paint(patch.blocks(*desktop_, kCentre)));
        const Point offsets[] = {{0, 0}, {1, 0}, {1, 1}, {-2, 3}};
        std::vector<Capture> rows;
        for (const Point& offset : offsets) {
            const Point at{kCentre.x + offset.x, kCentre.y + offset.y};
            const Rgb colour = patch.colour(offset.x, offset.y);
            SCOPED_TRACE("pointer at " + print(at));
            ASSERT_NO_FATAL_FAILURE(hover({at.x, at.y, 1, 1}, colour));
            rows.push_back(settled(kPositionRow));
            tap_key(*desktop_, XK_space);
            expect_clipboard(hex_of(colour));
        }
        EXPECT_NE(rows[0].pixels, rows[1].pixels) << "x one device pixel apart reads the same";
        EXPECT_NE(rows[1].pixels, rows[2].pixels) << "y one device pixel apart reads the same";
    }

    // Every character of the readouts a device column apart from the next.
    void expect_legible_device_readouts() {
        const Rgb colours[] = {{0x01, 0x23, 0x45}, {0x67, 0x89, 0xAB}, {0xCD, 0xEF, 0x10}, {0x89, 0x80, 0xA5}, {0xFF, 0xFF, 0xFF}};
        std::vector<Rect> rects;
        std::vector<ColourBlocks::Block> blocks;
        for (const Rgb& colour : colours) {
            rects.push_back({60 + static_cast<int>(rects.size()) * 120, 40, 100, 100});
            blocks.push_back({rects.back(), desktop_->pixel_of(colour)});
        }
        ASSERT_NO_FATAL_FAILURE(paint(blocks));
        expect_legible_readouts(rects, {0, 0});
    }

    void expect_magnifier_of_device_pixels() {
        click(kStripLabel);
        ::Window magnifier = 0;
        ASSERT_NO_FATAL_FAILURE(expect_shown(kMagnifier, magnifier));
        expect_at(magnifier, companion_place());
        expect_kept_above(magnifier);
        // Odd on both axes, so that a picture of unscaled pixels would be off by one.
        expect_magnified_around(magnifier, {401, 151});
    }
};

class ScaledByQt : public Scaled {
protected:
    std::vector<std::string> program_environment() const override { return {"QT_SCALE_FACTOR=2"}; }
};

class ScaledByXftDpi : public Scaled {
protected:
    void before_start() override {
        ASSERT_NO_THROW(resources_ = std::make_unique<XResources>(*desktop_, "Xft.dpi:\t192\n"));
    }
    void after_stop() override { resources_.reset(); }

    std::unique_ptr<XResources> resources_;
};

TEST_F(ScaledByQt, WindowsGrowWithTheDesktopAndStayCentred) { expect_grown_and_centred(); }
TEST_F(ScaledByQt, ReadoutsNameTheDevicePixelUnderThePointer) { expect_readouts_of_device_pixels(); }
TEST_F(ScaledByQt, MagnifierShowsDevicePixelsTenTimesWithOnePixelLines) { expect_magnifier_of_device_pixels(); }
TEST_F(ScaledByQt, ReadoutCharactersStandApart) { expect_legible_device_readouts(); }

TEST_F(ScaledByXftDpi, WindowsGrowWithTheDesktopAndStayCentred) { expect_grown_and_centred(); }
TEST_F(ScaledByXftDpi, ReadoutsNameTheDevicePixelUnderThePointer) { expect_readouts_of_device_pixels(); }
TEST_F(ScaledByXftDpi, MagnifierShowsDevicePixelsTenTimesWithOnePixelLines) {
    expect_magnifier_of_device_pixels();
}

}  // namespace
