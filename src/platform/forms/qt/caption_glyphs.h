// One line of a label's text drawn from pictures of its characters.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <map>

class QPainter;

namespace forms {

// The readouts take a new caption nearly every tick while the pointer moves,
// and laying the text out was the largest part of a tick. Each character is
// laid out and drawn here once, and a caption is put together from those
// pictures. It draws exactly what QPainter::drawText draws at the top of a
// rectangle, or nothing: a character outside printable ASCII or a space, a
// pair of characters the font kerns or joins, or a text wider than the
// rectangle is left to drawText.
class CaptionGlyphs {
public:
    CaptionGlyphs(const QFont& font, QColor colour);

    bool draws(const QFont& font, QColor colour) const { return font == m_font && colour == m_colour; }

    // Draws text as one line at the top of rect; false, drawing nothing, when
    // it cannot be drawn exactly this way.
    bool draw(QPainter& painter, const QRect& rect, Qt::Alignment align, const QString& text);

private:
    struct Glyph {
        QImage picture;  // the character drawn kMargin pixels from each side
        qreal advance = 0;
    };

    const Glyph& glyph(char16_t character);
    bool laid_apart(char16_t left, char16_t right);

    QFont m_font;
    QColor m_colour;
    int m_margin;
    std::map<char16_t, Glyph> m_glyphs;
    std::map<char32_t, bool> m_pairs;  // left << 16 | right: advances add up
};

}  // namespace forms
