// Colours and fonts of the forms, as Qt paints them.
#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPalette>

#include "platform/forms/forms.h"

namespace forms {

// A system colour takes the desktop palette's counterpart; other values are RGB.
QColor to_qcolor(DevivRef colour);
DevivRef to_deviv(const QColor& colour);
QFont to_qfont(const Font& font);

void set_colour(QWidget& widget, QPalette::ColorRole role, DevivRef colour);

// The sunken two-pixel edge of a control with a fixed single border.
void give_sunken_border(QFrame& frame);
// The one-pixel line of a control with a flat fixed single border.
void give_flat_border(QFrame& frame);

}  // namespace forms
