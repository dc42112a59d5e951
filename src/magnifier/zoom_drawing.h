// Drawing one magnifier frame into a picture box that measures in pixels.
#pragma once

#include "platform/forms/forms.h"
#include "platform/win32/win32.h"

// The screen around the point, enlarged ZoomFactor times, with the grid and the
// centre marker over it; the frame becomes visible whole, at the end.
void DrawZoom(forms::PictureBox& picZoom, float ZoomFactor, const win32::POINT& point);

// A dotted line every ZoomFactor pixels, and a square marker around the centre.
void DrawGrid(forms::PictureBox& picZoom, float ZoomFactor);

// An 8 x 8 checkerboard brush: A where x + y is even, B where it is odd. A
// negative colour names a system colour. The caller deletes the brush.
win32::HBRUSH CreateCheckerBrush(win32::HDC hdc, DevivRef A, DevivRef B);
