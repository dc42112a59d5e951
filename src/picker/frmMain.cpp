#include "picker/frmMain.h"

#include "help/frmHelp.h"
#include "magnifier/frmZoom.h"
#include "platform/forms/text.h"
#include "platform/win32/win32.h"
#include "sampling/deviv32.h"

using namespace forms;

namespace {

// So small that the gap left in the frame's top edge for a caption all but vanishes.
constexpr Font kFrameFont{"Tahoma", 1.5f};
constexpr Font kHelpFont{"MS Sans Serif", 9.75f, true};
constexpr DevivRef kWhite = rgb(255, 255, 255);
constexpr DevivRef kBlack = rgb(0, 0, 0);

// A pixel that cannot be read gets no colour of its own.
DevivRef paintable(DevivRef colour) { return colour == CLR_INVALID ? kSysWindow : colour; }

// Reading Visible is the first reference that loads a companion, hidden.
void toggle(Form& window) {
    if (window.Visible())
        window.Hide();
    else
        window.Show();
}

}  // namespace

frmMain::frmMain()
    : Form({.caption = "RAVA ZAZID UvUZIR I1.5", .client_width = 1935, .client_height = 2175, .icon = "deviv"}),
      // control     container    left   top  width height  settings
      fraMagnify    {*this,      {120, 1680, 1725,  375}, {}},
      lblMagnify    {fraMagnify, {120,  120, 1455,  255}, {.caption = "MAGNiFIER", .align = Alignment::Center,
                                                           .transparent = true, .fore = kSysWindowText,
                                                           .font = kSmallFonts}},
      imgCaret      {fraMagnify, {1440, 120,  240,  240}, {.picture = "caret"}},
      imgMagnify    {fraMagnify, {120,  120,  240,  240}, {.picture = "magnify"}},
      txtResult     {*this,      {480, 1320, 1005,  285}, {.back = kWhite, .fore = kBlack}},
      tmr1          {*this,                               {.interval = 1, .enabled = true}},
      pctPreview    {*this,      {120, 1320,  285,  285}, {.back = kSysWindow, .border = Border::Sunken}},
      Frame2        {*this,      {120,  120, 1725, 1125}, {.font = kFrameFont}},
      lblCursorY    {Frame2,     {1200, 120,  405,  195}, {.align = Alignment::Left, .transparent = true,
                                                           .font = kSmallFonts}},
      lblCursorX    {Frame2,     {480,  120,  405,  195}, {.align = Alignment::Right, .transparent = true,
                                                           .font = kSmallFonts}},
      Label13       {Frame2,     {120,  120, 1485,  195}, {.caption = "PiXEL:                  x",
                                                           .font = kSmallFonts}},
      lblRGBValue   {Frame2,     {600,  840, 1005,  195}, {.font = kSmallFonts}},
      lblRGB        {Frame2,     {120,  840,  795,  225}, {.caption = "RGB:", .font = kSmallFonts}},
      lblHexValue   {Frame2,     {600,  360,  975,  225}, {.font = kSmallFonts}},
      lblDecimalValue{Frame2,    {600,  600,  975,  225}, {.font = kSmallFonts}},
      lblDecimal    {Frame2,     {120,  600,  735,  225}, {.caption = "DEC:", .font = kSmallFonts}},
      lblHex        {Frame2,     {120,  360,  615,  225}, {.caption = "HEX:", .font = kSmallFonts}},
      lblHelp       {*this,      {1560, 1320, 285,  285}, {.caption = "?", .align = Alignment::Center,
                                                           .back = kWhite, .fore = kSysWindowText,
                                                           .font = kHelpFont, .border = true}} {
    tab_order({&pctPreview, &txtResult});
    tmr1.on_timer([this] { tmr1_Timer(); });
    imgMagnify.on_click([this] { imgMagnify_Click(); });
    lblMagnify.on_click([this] { lblMagnify_Click(); });
    imgCaret.on_click([this] { imgCaret_Click(); });
    lblHelp.on_click([this] { lblHelp_Click(); });
}

void frmMain::Form_Load() { CenterForm(*this); }

// One sample for the whole tick: every readout, and a copy, describe the same
// pixel, however the pointer moves meanwhile.
void frmMain::tmr1_Timer() {
    win32::POINT cursor{};
    const DevivRef colour = GetCursorDeviv(cursor);
    pctPreview.BackDeviv(paintable(colour));
    lblDecimalValue.Caption(decimal_text(colour));
    lblCursorY.Caption(decimal_text(cursor.y));
    lblCursorX.Caption(decimal_text(cursor.x));
    lblHexValue.Caption(Hex(colour));
    lblHexValue.Caption(PadHex(lblHexValue.Caption()));
    lblHexValue.Caption(SwapHex(lblHexValue.Caption()));
    ShowRGB(colour);

    if (win32::GetAsyncKeyState(win32::VK_SPACE) == 0) return;
    Clipboard.SetText(lblHexValue.Caption());
    // What the clipboard holds now, which another program may have replaced.
    txtResult.Text("#" + Clipboard.GetText());
    txtResult.BackDeviv(paintable(colour));
}

// Anywhere on the magnifier strip does the same.
void frmMain::imgMagnify_Click() { toggle(instance<frmZoom>()); }
void frmMain::lblMagnify_Click() { toggle(instance<frmZoom>()); }
void frmMain::imgCaret_Click() { toggle(instance<frmZoom>()); }

void frmMain::lblHelp_Click() { toggle(instance<frmHelp>()); }
