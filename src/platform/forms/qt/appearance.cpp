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

constexpr const char* kSmallFontsFile = "/usr/share/wine/fonts/small_fonts.ttf";

struct Face {
    const char* family;
    int pixels;
};

// What draws "Small Fonts" of the given (designed) pixel size on this screen,
// so that every readout character stands a column apart from the next and
// "-32768" still fits the position labels:
// - unscaled, the free Small Fonts (Debian's fonts-wine), a bitmap face with
//   one 11-pixel strike; no outline face at 8 pixels keeps the columns apart;
// - scaled, where the strike would be drawn at its device size (tiny), the
//   condensed DejaVu a pixel smaller, which grows with the screen;
// - unscaled without fonts-wine, Liberation Sans at the designed size.
Face small_fonts_face(int pixels) {
    static const bool scaled = QGuiApplication::primaryScreen()->devicePixelRatio() != 1.0;
    static const bool strike = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kSmallFontsFile));
        return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Small Fonts"));
    }();
    if (scaled) return {"DejaVu Sans Condensed", std::max(1, pixels - 1)};
    if (strike) return {"Small Fonts", 11};
    return {"Liberation Sans", pixels};
}

}  // namespace

// The faces the windows were designed with are Windows fonts; these free faces
// stand in for them and keep every text inside its label.
QFont to_qfont(const Font& font) {
    static const std::pair<std::string_view, const char*> kStandIns[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans"},
    };
    QFont qfont(QString::fromUtf8(font.face.data(), static_cast<int>(font.face.size())));
    // Points at 96 dots per inch, whatever the X server says about its size.
    const int pixels = std::max(1, static_cast<int>(std::lround(font.points * 96.0 / 72.0)));
    qfont.setPixelSize(pixels);
    for (const auto& [face, stand_in] : kStandIns)
        if (face == font.face) qfont.setFamily(stand_in);
    if (font.face == "Small Fonts") {
        const Face face = small_fonts_face(pixels);
        qfont.setFamily(face.family);
        qfont.setPixelSize(face.pixels);
    }
    qfont.setBold(font.bold);
    qfont.setHintingPreference(QFont::PreferFullHinting);
    // Unsmoothed glyphs are crisp at these small sizes and stay a column apart;
    // but Qt 6.4 draws them out of place on 16-bit screens, so smooth there
    // (labels draw theirs unsmoothed into a 32-bit picture of their own).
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
