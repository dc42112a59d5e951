// Our raster drawing behind the win32 drawing operations, on the in-memory desktop.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/fake/fake_desktop.h"
#include "platform/win32/gdi/objects.h"

using namespace win32;

namespace {

constexpr DevivRef kA = rgb(10, 20, 30);
constexpr DevivRef kB = rgb(200, 100, 50);

// A memory context with a bitmap of its own, given back on leaving scope.
class Canvas {
public:
    Canvas(int32_t width, int32_t height)
        : m_dc(CreateCompatibleDC(nullptr)), m_bitmap(CreateCompatibleBitmap(m_dc, width, height)),
          m_kept(SelectObject(m_dc, m_bitmap)) {}
    ~Canvas() {
        SelectObject(m_dc, m_kept);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }

    // One letter per pixel, row by row, from a legend of colours.
    std::string picture(int32_t width, int32_t height, const std::string& letters,
                        std::initializer_list<DevivRef> colours) const {
        std::string out;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const DevivRef colour = GetPixel(m_dc, x, y);
                char letter = '?';
                std::size_t i = 0;
                for (DevivRef c : colours) {
                    if (c == colour) letter = letters[i];
                    ++i;
                }
                out += letter;
            }
            out += '\n';
        }
        return out;
    }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_kept;
};

HBRUSH two_colour_brush(DevivRef first, DevivRef second) {
    Canvas pattern(2, 1);
    SetPixelV(pattern.dc(), 0, 0, first);
    SetPixelV(pattern.dc(), 1, 0, second);
    return CreatePatternBrush(pattern.bitmap());
}

class Drawing : public ::testing::Test {
protected:
    fake::Desktop& desktop = fake::desktop();
    void SetUp() override { desktop.reset(0, 0, 8, 6, rgb(1, 1, 1)); }
    void TearDown() override {
        EXPECT_EQ(gdi::live().contexts, 0);
        EXPECT_EQ(gdi::live().objects, 0);
    }
};

}  // namespace

TEST_F(Drawing, PatBltTilesTheBrushFromTheContextsOriginAndClips) {
    Canvas canvas(5, 3);
    HBRUSH brush = two_colour_brush(kA, kB);
    HGDIOBJ kept = SelectObject(canvas.dc(), brush);
    // The pattern does not restart at the rectangle: column 1 takes the pattern's
    // second colour. The rectangle reaches past the right and bottom edges.
    EXPECT_EQ(PatBlt(canvas.dc(), 1, 1, 9, 9, PATCOPY), TRUE);
    EXPECT_EQ(canvas.picture(5, 3, ".ab", {0, kA, kB}),
              ".....\n"
              ".baba\n"
              ".baba\n");
    EXPECT_EQ(PatBlt(canvas.dc(), 0, 0, 1, 1, SRCCOPY), FALSE);  // not a pattern operation
    EXPECT_EQ(SelectObject(canvas.dc(), kept), brush);
    EXPECT_EQ(DeleteObject(brush), TRUE);
}

TEST_F(Drawing, ABrushKeepsItsPatternAfterItsBitmapIsGone) {
    HBRUSH brush = two_colour_brush(kA, kB);  // its bitmap was deleted inside
    Canvas canvas(4, 1);
    HGDIOBJ kept = SelectObject(canvas.dc(), brush);
    PatBlt(canvas.dc(), 0, 0, 4, 1, PATCOPY);
    EXPECT_EQ(canvas.picture(4, 1, "ab", {kA, kB}), "abab\n");
    DeleteObject(SelectObject(canvas.dc(), kept));
}

TEST_F(Drawing, SelectedObjectsCannotBeDeleted) {
    Canvas canvas(2, 2);
    HBRUSH brush = two_colour_brush(kA, kB);
    HGDIOBJ kept = SelectObject(canvas.dc(), brush);
    EXPECT_EQ(DeleteObject(brush), FALSE);
    EXPECT_EQ(DeleteObject(canvas.bitmap()), FALSE);
    // Still usable: the refused delete freed nothing.
    EXPECT_EQ(PatBlt(canvas.dc(), 0, 0, 2, 2, PATCOPY), TRUE);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), kB);

    // A bitmap goes into one memory context at a time.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, canvas.bitmap()), nullptr);
    EXPECT_EQ(DeleteDC(other), TRUE);

    EXPECT_EQ(SelectObject(canvas.dc(), kept), brush);
    EXPECT_EQ(DeleteObject(brush), TRUE);
}

TEST_F(Drawing, StretchBltReplicatesScreenPixelsAndBlackensWhatIsOffTheScreen) {
    desktop.fill(0, 0, 1, 1, kA);
    desktop.fill(1, 0, 1, 1, kB);
    Canvas canvas(6, 4);
    HDC screen = GetDC(GetDesktopWindow());
    // Source (-1, 0) 3 x 2 enlarged twice: a column off the screen, then A, B.
    EXPECT_EQ(StretchBlt(canvas.dc(), 0, 0, 6, 4, screen, -1, 0, 3, 2, SRCCOPY), TRUE);
    EXPECT_EQ(canvas.picture(6, 4, "kab.", {0, kA, kB, rgb(1, 1, 1)}),
              "kkaabb\n"
              "kkaabb\n"
              "kk....\n"
              "kk....\n");
    // The screen is a source only.
    EXPECT_EQ(StretchBlt(screen, 0, 0, 1, 1, canvas.dc(), 0, 0, 1, 1, SRCCOPY), FALSE);
    EXPECT_EQ(PatBlt(screen, 0, 0, 1, 1, PATCOPY), FALSE);
    EXPECT_EQ(DeleteDC(screen), FALSE);  // screen contexts go back through ReleaseDC
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), screen), 1);
}

TEST_F(Drawing, StretchBltIntoARectangleThatReachesPastTheCanvas) {
    desktop.fill(0, 0, 1, 1, kA);
    desktop.fill(1, 0, 1, 1, kB);
    Canvas canvas(3, 1);
    HDC screen = GetDC(nullptr);
    // 2 source pixels to 4 destination columns from x = 1: the canvas clips the last.
    StretchBlt(canvas.dc(), 1, 0, 4, 1, screen, 0, 0, 2, 1, SRCCOPY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(canvas.picture(3, 1, ".ab", {0, kA, kB}), ".aa\n");
}

TEST_F(Drawing, WhatIsTakenIsCountedUntilGivenBack) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HBRUSH brush = CreatePatternBrush(bitmap);
    EXPECT_EQ(gdi::live().contexts, 2);
    EXPECT_EQ(gdi::live().objects, 2);
    ReleaseDC(nullptr, screen);
    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(brush);
}

TEST(SystemColours, TheFourTheWindowsUse) {
    EXPECT_EQ(GetSysDeviv(5), rgb(255, 255, 255));
    EXPECT_EQ(GetSysDeviv(8), rgb(0, 0, 0));
    EXPECT_EQ(GetSysDeviv(18), rgb(0, 0, 0));
    EXPECT_EQ(GetSysDeviv(99), 0);
}
