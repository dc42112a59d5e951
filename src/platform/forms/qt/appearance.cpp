#include "platform/forms/qt/appearance.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <utility>

namespace forms {

QColor to_qcolor(DevivRef colour) {
    if (colour >= 0) return {red_of(colour), green_of(colour), blue_of(colour)};
    const QPalette palette = QApplication::palette();
    switch (colour & 0xFF) {
        case 5: return palette.color(QPalette::Base);
        case 8: return palette.color(QPalette::Text);
        case 15: return palette.color(QPalette::Button);
        case 18: return palette.color(QPalette::ButtonText);
    }
    throw RuntimeError::invalid_property_value();
}

DevivRef to_deviv(const QColor& colour) {
    return rgb(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
               static_cast<uint8_t>(colour.blue()));
}

// The faces the windows were designed with are Windows fonts; these free faces
// stand in for them at the same pixel size and keep every text inside its label.
QFont to_qfont(const Font& font) {
    static const std::pair<std::string_view, const char*> kStandIns[] = {
        {"Small Fonts", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans"},
    };
    QFont qfont(QString::fromUtf8(font.face.data(), static_cast<int>(font.face.size())));
    for (const auto& [face, stand_in] : kStandIns)
        if (face == font.face) qfont.setFamily(stand_in);
    // Points at 96 dots per inch, whatever the X server says about its size.
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.points * 96.0 / 72.0))));
    qfont.setBold(font.bold);
    qfont.setHintingPreference(QFont::PreferFullHinting);
    // Unsmoothed glyphs are crisp at these small sizes, like the bitmap faces they
    // replace; but Qt 6.4 draws them out of place on 16-bit screens, so smooth there.
    if (QGuiApplication::primaryScreen()->depth() >= 24) qfont.setStyleStrategy(QFont::NoAntialias);
    return qfont;
}

void set_colour(QWidget& widget, QPalette::ColorRole role, DevivRef colour) {
    QPalette palette = widget.palette();
    palette.setColor(role, to_qcolor(colour));
    widget.setPalette(palette);
}

void give_sunken_border(QFrame& frame) { frame.setFrameStyle(QFrame::WinPanel | QFrame::Sunken); }

void give_flat_border(QFrame& frame) {
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setLineWidth(1);
    set_colour(frame, QPalette::WindowText, kSysWindowText);
}

}  // namespace forms
