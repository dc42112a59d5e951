// One magnifier frame, pixel by pixel, on the in-memory desktop.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "magnifier/zoom_drawing.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"
#include "platform/win32/fake/fake_desktop.h"
#include "platform/win32/gdi/objects.h"

using namespace win32;

namespace {

// Grid and marker pixels alternate between these two greys by the parity of x + y.
constexpr DevivRef kDark = 0x808080, kLight = 0xC0C0C0;
constexpr DevivRef kWhite = rgb(255, 255, 255);

// A form holding one picture box whose inside is width x height pixels, with the
// magnifier's flat border and back colour.
class BoxForm : public forms::Form {
public:
    // Client and box are each two pixels larger both ways than the inside, for the one-pixel flat
    // border on every side. ScaleWidth and ScaleHeight are then width x height.
    BoxForm(int32_t width, int32_t height)
        : Form({.caption = "box", .client_width = twips(width + 2), .client_height = twips(height + 2)}),
          box(*this, {0, 0, twips(width + 2), twips(height + 2)},
              {.back = kSysWindow, .border = forms::Border::Flat}) {}
    forms::PictureBox box;

private:
    // Sizes are given to the forms in twips, converted from the wanted pixels.
    static forms::Twips twips(int32_t pixels) { return forms::twips_from_pixels(pixels); }
};

// Every screen pixel a colour of its own.
DevivRef screen_colour(int32_t x, int32_t y) { return rgb(x % 251, y % 241, (x / 251) * 16 + y / 241); }

// Paints each of the 1024 x 768 pixels its own colour: red x % 251 and green y % 241 repeat, but
// blue (x / 251) * 16 + y / 241 tells the repeats apart.
void paint_desktop() {
    fake::Desktop& desktop = fake::desktop();
    desktop.reset(0, 0, 1024, 768);
    for (int32_t y = 0; y < 768; ++y)
        for (int32_t x = 0; x < 1024; ++x) desktop.fill(x, y, 1, 1, screen_colour(x, y));
}

// A half-open rectangle: x up to x + width - 1, y up to y + height - 1.
struct Bar {
    int32_t x, y, width, height;
    bool contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Multiples of step from 0 to last inclusive; every(10, 200) gives 21 values, 0 to 200.
std::vector<int32_t> every(int32_t step, int32_t last) {
    std::vector<int32_t> at;
    for (int32_t i = 0; i <= last; i += step) at.push_back(i);
    return at;
}

// Even x + y takes the dark grey, odd the light.
DevivRef checker(int32_t x, int32_t y) { return (x + y) % 2 == 0 ? kDark : kLight; }

// Differences between the box and the expected picture, the first few spelled out.
template <class Expected>
std::string differences(forms::PictureBox& box, Expected expected) {
    // GetPixel reads the box's own image through its device context, not the screen. Every
    // mismatch is counted, only the first five are described, and an empty string means the box
    // matches exactly.
    std::ostringstream out;
    int count = 0;
    for (int32_t y = 0; y < box.ScaleHeight(); ++y)
        for (int32_t x = 0; x < box.ScaleWidth(); ++x)
            if (const DevivRef got = GetPixel(box.hDC(), x, y), want = expected(x, y); got != want && ++count <= 5)
                out << "(" << x << "," << y << ") is " << std::hex << got << " not " << want << std::dec << "; ";
    if (count > 0) out << count << " pixels differ";
    return out.str();
}

// The pixels drawn over the zoomed picture: grid columns and rows, plus four bars forming the
// square marker.
struct Overlay {
    std::vector<int32_t> columns, rows;
    std::vector<Bar> bars;
    // A pixel is overlay if it lies on a grid line or in any bar; all other pixels show the
    // enlarged screen.
    bool paints(int32_t x, int32_t y) const {
        return std::count(columns.begin(), columns.end(), x) || std::count(rows.begin(), rows.end(), y) ||
               std::any_of(bars.begin(), bars.end(), [&](const Bar& bar) { return bar.contains(x, y); });
    }
};

// For 200 x 150 the marker spans x 91 to 110 and y 66 to 85. The bottom bar stops at x 108 and the
// right bar at y 83, leaving the corner at 109..110, 84..85 unpainted.
const Overlay& overlay_200x150() {
    static const Overlay overlay{every(10, 200), every(10, 150),
                                 {{91, 66, 18, 5}, {91, 66, 5, 18}, {91, 81, 18, 5}, {106, 66, 5, 18}}};
    return overlay;
}
// The same marker shape placed for the 109 x 47 box, with grid lines up to 100 across and 40 down.
const Overlay& overlay_109x47() {
    static const Overlay overlay{every(10, 100), every(10, 40),
                                 {{46, 14, 18, 5}, {46, 14, 5, 18}, {46, 30, 18, 5}, {60, 14, 5, 18}}};
    return overlay;
}

}  // namespace

// source is the screen pixel drawn at the box's top-left, and block is where the point's 10 x 10
// block starts. For 200 x 150 around (640, 480): 200 / 10 / 2 = 10 and 150 / 10 / 2 = 7 give
// source (630, 473). The block then starts at ((640 - 630) * 10, (480 - 473) * 10) = (100, 70).
// The 109 x 47 rows use halves 5 and 2, so the corner row's source is (-5, -2).
TEST(ZoomDrawing, TheScreenAroundThePointTenTimesWithGridAndMarker) {
    paint_desktop();
    const struct {
        const char* name;
        int32_t width, height;
        POINT point;
        int32_t source_x, source_y;
        int32_t block_column, block_row;  // where the point's enlarged pixel starts
        const Overlay& overlay;
    } rows[] = {
        {"box a whole number of pixels", 200, 150, {640, 480}, 630, 473, 100, 70, overlay_200x150()},
        {"the magnifier's box", 109, 47, {500, 300}, 495, 298, 50, 20, overlay_109x47()},
        {"the screen's corner", 109, 47, {0, 0}, -5, -2, 50, 20, overlay_109x47()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BoxForm form(row.width, row.height);
        DrawZoom(form.box, 10, row.point);

        const auto expected = [&](int32_t x, int32_t y) {
            if (row.overlay.paints(x, y)) return checker(x, y);
            // Each box pixel shows the screen pixel one tenth as far from the source corner.
            const int32_t sx = row.source_x + x / 10, sy = row.source_y + y / 10;
            // Screen pixels left of or above the screen come out black.
            return sx < 0 || sy < 0 ? 0 : screen_colour(sx, sy);  // off the screen: black
        };
        EXPECT_EQ(differences(form.box, expected), "");
        // Inside the grid cell, the point's own colour.
        const DevivRef at_point = row.point.x < 0 ? 0 : screen_colour(row.point.x, row.point.y);
        // Five pixels into the block keeps the probe clear of the grid line on its edge.
        EXPECT_EQ(GetPixel(form.box.hDC(), row.block_column + 5, row.block_row + 5), at_point);
        // DrawZoom releases every device context and GDI object it creates.
        EXPECT_EQ(gdi::live().contexts, 0);
        EXPECT_EQ(gdi::live().objects, 0);
    }
}

// (55, 25) lies in the block for (500, 300), which spans 50..59 and 20..29. The second frame must
// show that pixel's new colour, not keep the first frame's.
TEST(ZoomDrawing, ARepeatedFrameClearsTheOneBefore) {
    paint_desktop();
    BoxForm form(109, 47);
    DrawZoom(form.box, 10, {500, 300});
    const DevivRef before = GetPixel(form.box.hDC(), 55, 25);
    fake::desktop().fill(500, 300, 1, 1, rgb(1, 2, 3));
    DrawZoom(form.box, 10, {500, 300});
    // Guards the test: the colour must actually have changed.
    EXPECT_NE(before, rgb(1, 2, 3));
    EXPECT_EQ(GetPixel(form.box.hDC(), 55, 25), rgb(1, 2, 3));
}

// Below a zoom of 3 DrawGrid paints nothing, and the box stays white as Cls left it.
TEST(ZoomDrawing, GridNeedsAZoomOfThreeOrMore) {
    BoxForm form(109, 47);
    form.box.Cls();
    DrawGrid(form.box, 2.5f);
    EXPECT_EQ(differences(form.box, [](int32_t, int32_t) { return kWhite; }), "");

    // At 3 the lines fall every third pixel; the marker does not depend on the zoom.
    DrawGrid(form.box, 3);
    // At 3 the columns are 0, 3, ..., 108 and the rows 0, 3, ..., 45. The marker bars are the same
    // as at zoom 10.
    const Overlay overlay{every(3, 109), every(3, 47), overlay_109x47().bars};
    EXPECT_EQ(differences(form.box, [&](int32_t x, int32_t y) { return overlay.paints(x, y) ? checker(x, y) : kWhite; }),
              "");
    EXPECT_EQ(gdi::live().objects, 0);
}

TEST(ZoomDrawing, TheMarkersBottomRightCornerStaysOpen) {
    BoxForm form(40, 40);  // centre (20, 20): bars from 11 to 30, the corner at 29..30
    form.box.Cls();
    // At 100 the only lines are column 0 and row 0, so they cannot reach the corner.
    DrawGrid(form.box, 100);  // one line each way, at 0
    for (const auto& [x, y] : {std::pair{29, 29}, {30, 29}, {29, 30}, {30, 30}})
        EXPECT_EQ(GetPixel(form.box.hDC(), x, y), kWhite) << x << "," << y;
    EXPECT_EQ(GetPixel(form.box.hDC(), 28, 29), checker(28, 29));  // bottom bar
    EXPECT_EQ(GetPixel(form.box.hDC(), 29, 28), checker(29, 28));  // right bar
    EXPECT_EQ(GetPixel(form.box.hDC(), 20, 20), kWhite);           // the opening
}

// Negative colour values name system colours: kSysWindow resolves to index 5 and kSysButtonFace to
// index 15.
TEST(ZoomDrawing, CheckerBrushTakesSystemColoursForNegativeValues) {
    const struct { const char* name; DevivRef a, b, want_a, want_b; } rows[] = {
        {"plain colours", rgb(1, 2, 3), rgb(4, 5, 6), rgb(1, 2, 3), rgb(4, 5, 6)},
        {"system colours", kSysWindow, kSysButtonFace, GetSysDeviv(5), GetSysDeviv(15)},
    };
    for (const auto& row : rows) {
        // An 8 x 8 memory bitmap filled by PATCOPY with the selected brush exposes the brush's
        // two-colour pattern pixel by pixel.
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(memory, 8, 8);
        HGDIOBJ kept_bitmap = SelectObject(memory, bitmap);
        HBRUSH brush = CreateCheckerBrush(memory, row.a, row.b);
        HGDIOBJ kept_brush = SelectObject(memory, brush);
        PatBlt(memory, 0, 0, 8, 8, PATCOPY);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(GetPixel(memory, x, y), (x + y) % 2 == 0 ? row.want_a : row.want_b)
                    << row.name << " at " << x << "," << y;
        // SelectObject hands back the checker brush while restoring the old one, so it can be
        // deleted. The bitmap is deselected before it and the DC are deleted, leaving the live
        // counts at zero.
        DeleteObject(SelectObject(memory, kept_brush));
        SelectObject(memory, kept_bitmap);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(gdi::live().contexts, 0);
    EXPECT_EQ(gdi::live().objects, 0);
}

// The drawing layer knows system colours without the toolkit; they must match
// what the forms paint.
TEST(ZoomDrawing, SystemColoursMatchTheForms) {
    // For each index, the drawing layer's colour must survive a round trip through the toolkit's
    // colour unchanged.
    for (int32_t index : {5, 8, 15, 18}) {
        EXPECT_EQ(GetSysDeviv(index), forms::to_deviv(forms::to_qcolor(system_colour(index)))) << index;
    }
}

// When DrawZoom returns, its frame is already on the widget. Cls then changes only the box's
// image, and the widget keeps the old picture until Refresh shows the cleared one.
TEST(ZoomDrawing, NothingReachesTheScreenBeforeRefresh) {
    paint_desktop();
    BoxForm form(109, 47);
    QWidget& widget = *form.box.native().widget;
    const QPoint inside(1 + 55, 1 + 25);  // past the one-pixel border
    DrawZoom(form.box, 10, {500, 300});
    const QColor shown = widget.grab().toImage().pixelColor(inside);
    // (55, 25) inside lies in the point's enlarged block, so the point's own screen colour shows
    // there.
    EXPECT_EQ(shown, forms::to_qcolor(screen_colour(500, 300)));

    form.box.Cls();
    EXPECT_EQ(widget.grab().toImage().pixelColor(inside), shown);
    form.box.Refresh();
    EXPECT_EQ(widget.grab().toImage().pixelColor(inside), QColor(Qt::white));
}
