#include "help/frmHelp.h"

#include "picker/frmMain.h"

using namespace forms;

frmHelp::frmHelp()
    : Form({.caption = "Form1", .client_width = 1935, .client_height = 1095, .icon = "deviv", .borderless = true}),
      // control container  left  top  width height  settings
      fraHelp    {*this,   {0,     0, 1935, 1095}, {}},
      lblHelp    {fraHelp, {120, 120, 1695,  855}, {.caption = "Hover your mouse cursor over the color and hit "
                                                                "SpaceBar to copy the Hex Code.",
                                                    .align = Alignment::Center, .transparent = true,
                                                    .fore = kSysButtonText, .font = kSmallFonts}} {}

// Docks under the picker window as it stands now; it does not follow it later.
void frmHelp::Form_Load() {
    frmMain& main = instance<frmMain>();
    Left(main.Left() + 40);
    Top(main.Height() + main.Top() - 40);
}
