#include "platform/forms/qt/appearance.h"

#include <QApplication>
#include <QFontDatabase>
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

namespace {

// The free "Small Fonts" (Debian's fonts-wine) is a bitmap face with one strike,
// 11 pixels: drawn at that size on an unscaled screen it keeps every readout
// character a column apart from the next, which no outline face does at 8
// pixels. A scaled screen would draw the strike at its device size, tiny;
// there, and where the face is missing, an outline face stands in.
constexpr const char* kSmallFontsFile = "/usr/share/wine/fonts/small_fonts.ttf";
constexpr int kSmallFontsStrike = 11;

bool small_fonts_strike_usable() {
    static const bool usable = [] {
        if (QGuiApplication::primaryScreen()->devicePixelRatio() != 1.0) return false;
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kSmallFontsFile));
        return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Small Fonts"));
    }();
    return usable;
}

}  // namespace

// The faces the windows were designed with are Windows fonts; these free faces
// stand in for them at the same pixel size and keep every text inside its label.
QFont to_qfont(const Font& font) {
    static const std::pair<std::string_view, const char*> kStandIns[] = {
        {"Small Fonts", "DejaVu Sans Condensed"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans"},
    };
    QFont qfont(QString::fromUtf8(font.face.data(), static_cast<int>(font.face.size())));
    // Points at 96 dots per inch, whatever the X server says about its size.
    int pixels = std::max(1, static_cast<int>(std::lround(font.points * 96.0 / 72.0)));
    if (font.face == "Small Fonts" && small_fonts_strike_usable()) {
        pixels = kSmallFontsStrike;
    } else {
        for (const auto& [face, stand_in] : kStandIns)
            if (face == font.face) qfont.setFamily(stand_in);
        // The condensed face's 8 pixels would not fit "-32768" into the position labels.
        if (font.face == "Small Fonts") pixels = std::max(1, pixels - 1);
    }
    qfont.setPixelSize(pixels);
    qfont.setBold(font.bold);
    qfont.setHintingPreference(QFont::PreferFullHinting);
    // Unsmoothed glyphs are crisp at these small sizes and stay a column apart;
    // but Qt 6.4 draws them out of place on 16-bit screens, so smooth there.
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
