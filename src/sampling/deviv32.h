// Module deviv32: reads the screen at the cursor and makes the readout texts.
// Stateless: every call samples afresh and gives back what it took.
#pragma once

#include <cstdint>
#include <string>

#include "platform/devivref.h"
#include "platform/forms/forms.h"
#include "platform/win32/win32.h"

// The pixel under the cursor, exactly as GetPixel reports it (-1 when
// unreadable), and where the cursor is, in screen pixels: both from one read,
// so that they describe the same pixel. (0, 0) when the platform cannot say.
DevivRef GetCursorDeviv(win32::POINT& point);

// Left-pads a one- to five-character text with zeros to six; others unchanged.
std::string PadHex(const std::string& text);
// Reverses the order of the first three two-character groups.
std::string SwapHex(const std::string& text);

// "R,G,B" of a colour, components split off by floor division.
std::string rgb_text(DevivRef colour);
// Writes rgb_text of the colour to the picker window's RGB readout.
void ShowRGB(DevivRef colour);

// Centres the form horizontally on the primary monitor, its vertical centre at
// 42.5 per cent of the monitor's height.
void CenterForm(forms::Form& F);
