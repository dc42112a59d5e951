/*
 * Turns the forms' colour values into Win32 colours and builds GDI fonts and brushes from them,
 * each in an owning handle that deletes its object.
 */
#include "platform/forms/win32/appearance.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace forms {

COLORREF to_colorref(DevivRef colour) {
    // Negative values name a system colour by their low byte; only these four are accepted, and
    // any other throws error 380.
    if (colour >= 0) return static_cast<COLORREF>(colour);
    switch (colour & 0xFF) {
        case COLOR_WINDOW:
        case COLOR_WINDOWTEXT:
        case COLOR_BTNFACE:
        case COLOR_BTNTEXT: return GetSysColor(colour & 0xFF);
    }
    throw RuntimeError::invalid_property_value();
}

OwnedFont make_font(const Font& font, double scale) {
    LOGFONTA description{};
    // Points to device pixels: 12 points at scale 1 are 16 pixels.
    const double pixels = font.points * scale * 96.0 / 72.0;
    description.lfHeight = -std::max(1L, std::lround(pixels));  // character height, not cell height
    description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    const std::string face(font.face);
    // Copies one less than the array holds, so the zeroed last byte keeps a long name terminated.
    face.copy(description.lfFaceName, sizeof description.lfFaceName - 1);
    return OwnedFont(CreateFontIndirectA(&description));
}

OwnedBrush make_brush(DevivRef colour) { return OwnedBrush(CreateSolidBrush(to_colorref(colour))); }

void fill(HDC hdc, const RECT& rect, DevivRef colour) {
    const OwnedBrush brush = make_brush(colour);
    FillRect(hdc, &rect, brush.get());
}

}  // namespace forms
