// The picker window: live readouts of the pixel under the cursor, Space copies
// its hex code; the strip and "?" show and hide the magnifier and the help.
// Members are listed in layout order, top of the pile first.
#pragma once

#include "platform/forms/forms.h"

class frmMain : public forms::Form {
public:
    frmMain();

    forms::Frame fraMagnify;
    forms::Label lblMagnify;
    forms::Image imgCaret;
    forms::Image imgMagnify;
    forms::TextBox txtResult;
    forms::Timer tmr1;
    forms::PictureBox pctPreview;
    forms::Frame Frame2;
    forms::Label lblCursorY;
    forms::Label lblCursorX;
    forms::Label Label13;
    forms::Label lblRGBValue;
    forms::Label lblRGB;
    forms::Label lblHexValue;
    forms::Label lblDecimalValue;
    forms::Label lblDecimal;
    forms::Label lblHex;
    forms::Label lblHelp;

    void Form_Load() override;
    void tmr1_Timer();
    void imgMagnify_Click();
    void lblMagnify_Click();
    void imgCaret_Click();
    void lblHelp_Click();
};
