/*
 * Draws a caption by stamping cached pictures of single characters instead of laying the text out
 * each time. draw first checks that every character is printable ASCII, that every neighbouring
 * pair is laid apart and that the sum of advances fits, and only then places each picture at the
 * running advance. glyph renders and caches one character with a margin on every side. laid_apart
 * caches, per ordered pair, whether the font's width for the pair equals the two advances added.
 */
#include "platform/forms/qt/caption_glyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace forms {

// Room around each character for what it draws outside its advance.
CaptionGlyphs::CaptionGlyphs(const QFont& font, QColor colour)
    : m_font(font), m_colour(colour), m_margin(qCeil(QFontMetricsF(font).height())) {}

bool CaptionGlyphs::draw(QPainter& painter, const QRect& rect, Qt::Alignment align, const QString& text) {
    // An empty caption is left to drawText.
    if (text.isEmpty()) return false;
    qreal width = 0;
    char16_t left = 0;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        // Space, control characters, DEL and anything beyond ASCII all fall back.
        if (code <= u' ' || code > u'~') return false;
        // One kerned or joined pair anywhere sends the whole caption back to drawText.
        if (left != 0 && !laid_apart(left, code)) return false;
        width += glyph(code).advance;
        left = code;
    }
    // The fractional sum is compared with the whole-pixel width: advances adding up to 40.5 in a
    // 40-pixel rectangle fall back.
    if (width > rect.width()) return false;

    // Where drawText starts the line, and how it puts each character on a pixel.
    qreal x = rect.left();
    if (align & Qt::AlignRight) x = rect.left() + rect.width() - width;
    // Centring floors the slack: a 41-pixel rectangle and a 20-pixel text start 10 pixels in.
    if (align & Qt::AlignHCenter) x = rect.left() + qFloor((rect.width() - width) / 2);
    for (const QChar character : text) {
        const Glyph& drawn = glyph(character.unicode());
        // Each pen position is rounded on its own, and the picture is shifted back by the margin
        // so the character's origin lands there.
        painter.drawImage(QPoint(qRound(x) - m_margin, rect.top() - m_margin), drawn.picture);
        x += drawn.advance;
    }
    return true;
}

const CaptionGlyphs::Glyph& CaptionGlyphs::glyph(char16_t character) {
    const auto found = m_glyphs.find(character);
    if (found != m_glyphs.end()) return found->second;
    const QString text(QChar{character});
    const QFontMetricsF metrics(m_font);
    Glyph made;
    made.advance = metrics.horizontalAdvance(text);
    made.picture = QImage(qCeil(made.advance) + 2 * m_margin, qCeil(metrics.height()) + 2 * m_margin,
                          QImage::Format_ARGB32_Premultiplied);
    made.picture.fill(Qt::transparent);
    QPainter painter(&made.picture);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    painter.drawText(QRect(m_margin, m_margin, made.picture.width() - m_margin, made.picture.height() - m_margin),
                     static_cast<int>(Qt::AlignLeft | Qt::AlignTop), text);
    // std::map keeps references valid across later inserts, so the returned reference outlives
    // further calls.
    return m_glyphs.emplace(character, std::move(made)).first->second;
}

// Whether the font puts the two side by side at their own advances, with no
// kerning or ligature between them.
bool CaptionGlyphs::laid_apart(char16_t left, char16_t right) {
    // Left goes in the high 16 bits and right in the low, so each ordered pair has its own key.
    const char32_t pair = static_cast<char32_t>(left) << 16 | right;
    const auto found = m_pairs.find(pair);
    if (found != m_pairs.end()) return found->second;
    const QFontMetricsF metrics(m_font);
    const qreal together = metrics.horizontalAdvance(QString(QChar{left}) + QChar{right});
    // Exact floating equality: any kerning at all changes the pair's width and makes this false.
    const bool apart = together == glyph(left).advance + glyph(right).advance;
    m_pairs.emplace(pair, apart);
    return apart;
}

}  // namespace forms
