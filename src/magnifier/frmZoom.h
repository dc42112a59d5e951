// The magnifier: the screen around the cursor, ten times enlarged, with a pixel
// grid and a centre marker, kept on top. Members are listed in layout order.
#pragma once

#include <cstdint>

#include "platform/forms/forms.h"

class frmZoom : public forms::Form {
public:
    frmZoom();

    forms::Timer tmrZoom;
    forms::PictureBox picZoom;
    forms::Frame fraMagnify;

    float ZoomFactor = 0;
    int32_t LastCursorX = 0;
    int32_t LastCursorY = 0;
    int32_t ElapsedMs = 0;  // interval time since the last frame; tmrZoom_Timer's own

    void Form_Load() override;
    void tmrZoom_Timer();

private:
    void InitZoom();
};
