/*
 * Samples the pixel under the cursor and turns colour values into the picker's readout texts; the
 * functions keep no state, and only ShowRGB touches a window.
 */
#include "sampling/deviv32.h"

#include "picker/frmMain.h"
#include "platform/forms/text.h"
#include "platform/win32/win32.h"

using forms::decimal_text;
using forms::Int;
using forms::Len;
using forms::Mid;

DevivRef GetCursorDeviv(win32::POINT& point) {
    // Each step runs whatever the one before gave: a failed read is just a value.
    point = {0, 0};
    win32::GetCursorPos(&point);
    win32::HDC screen = win32::GetDC(nullptr);
    const DevivRef colour = win32::GetPixel(screen, point.x, point.y);
    win32::ReleaseDC(nullptr, screen);
    return colour;
}

std::string PadHex(const std::string& text) {
    const int32_t length = Len(text);
    // Empty text, or six characters or more, comes back unchanged; "80A5" becomes "0080A5".
    if (length < 1 || length > 5) return text;
    return std::string(static_cast<size_t>(6 - length), '0') + text;
}

std::string SwapHex(const std::string& text) {
    return Mid(text, 5, 2) + Mid(text, 3, 2) + Mid(text, 1, 2);
}

std::string rgb_text(DevivRef colour) {
    const double c = colour;
    const double B = Int(c / 65536);
    const double G = Int((c - B * 65536) / 256);
    // For 10846345: B = 165 leaves 32905, G = 128 leaves 137, so R = 137.
    const double R = c - (B * 65536 + G * 256);
    return decimal_text(R) + "," + decimal_text(G) + "," + decimal_text(B);
}

void ShowRGB(DevivRef colour) {
    forms::instance<frmMain>().lblRGBValue.Caption(rgb_text(colour));
}

void CenterForm(forms::Form& F) {
    const double height = F.Height();
    const double screen_height = forms::Screen.Height();
    // On an 11520-twip screen, a 2610-twip form gets Top 4896 - 1305 = 3591.
    F.Top(static_cast<forms::Twips>(screen_height * 0.85 / 2 - height / 2));
    const double width = F.Width();
    const double screen_width = forms::Screen.Width();
    F.Left(static_cast<forms::Twips>(screen_width / 2 - width / 2));
}
