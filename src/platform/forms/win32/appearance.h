// Colours, fonts and drawing handles of the forms, as Win32 paints them.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/forms/win32/native_control.h"

namespace forms {

// A system colour takes the desktop's own; other values are RGB already.
COLORREF to_colorref(DevivRef colour);

struct GdiDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
template <class Handle>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, GdiDeleter>;
using OwnedFont = Owned<HFONT>;
using OwnedBrush = Owned<HBRUSH>;

// Points at a window's scale (device pixels to a 96 dpi pixel).
OwnedFont make_font(const Font& font, double scale);
OwnedBrush make_brush(DevivRef colour);

// An object selected into a context while in scope.
class Selected {
public:
    Selected(HDC hdc, HGDIOBJ object) : m_hdc(hdc), m_kept(SelectObject(hdc, object)) {}
    ~Selected() { SelectObject(m_hdc, m_kept); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_kept;
};

// Fills a rectangle with a colour.
void fill(HDC hdc, const RECT& rect, DevivRef colour);

}  // namespace forms
