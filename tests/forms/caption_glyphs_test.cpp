// A caption put together from its characters' pictures is, pixel for pixel,
// the caption Qt lays out and draws itself, in every face and alignment the
// windows use; what cannot be put together so is left to Qt.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/caption_glyphs.h"

namespace {

QFont crisp(const forms::Font& font) {
    QFont made = forms::to_qfont(font);
    made.setStyleStrategy(QFont::NoAntialias);
    return made;
}

QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage drawn_by_qt(const QFont& font, QSize size, Qt::Alignment align, const QString& text) {
    QImage image = blank(size);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), static_cast<int>(align | Qt::AlignTop | Qt::TextWordWrap), text);
    return image;
}

constexpr forms::Font kFaces[] = {forms::kSmallFonts, {"Tahoma", 8}, {"MS Sans Serif", 9.75f, true}};
constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
// The readouts' widths in pixels, and one a pixel wider: centring then falls
// between two pixels.
constexpr QSize kSizes[] = {{65, 15}, {66, 15}, {67, 13}};

// Pairs a face may kern or join ("AV", "To", "fi") are drawn as Qt draws them
// too, or left to it.
TEST(CaptionGlyphs, TheReadoutsAreDrawnAsQtDrawsThem) {
    const struct {
        const char* text;
        bool readout;
    } captions[] = {{"PiXEL:1023x767", true}, {"PiXEL:-1x-1", true}, {"8980A5", true}, {"16777215", true},
                    {"0", true},  {"137,128,165", true},  {"255,255,255", true}, {"AVATAR", false},
                    {"To.fi", false}};
    for (const forms::Font& face : kFaces)
        for (const Qt::Alignment align : kAlignments)
            for (const QSize size : kSizes)
                for (const auto& [readout, must_be_quick] : captions) {
                    const QString text = QString::fromLatin1(readout);
                    SCOPED_TRACE(std::string(face.face) + " \"" + readout + "\", alignment " +
                                 std::to_string(align) + ", width " + std::to_string(size.width()));
                    forms::CaptionGlyphs glyphs(crisp(face), Qt::black);
                    QImage image = blank(size);
                    QPainter painter(&image);
                    const bool drawn = glyphs.draw(painter, QRect(QPoint(0, 0), size), align, text);
                    painter.end();
                    const QImage expected = drawn_by_qt(crisp(face), size, align, text);
                    if (drawn) {
                        EXPECT_EQ(image, expected);
                    } else {
                        EXPECT_EQ(image, blank(size)) << "a caption left to Qt was drawn all the same";
                    }
                    // The readouts' own face takes the quick way with every readout that fits.
                    if (must_be_quick && std::string(face.face) == forms::kSmallFonts.face &&
                        QFontMetricsF(crisp(face)).horizontalAdvance(text) <= size.width()) {
                        EXPECT_TRUE(drawn) << "a readout that fits was left to Qt";
                    }
                }
}

// Drawn by Qt: characters it may lay out otherwise, texts that wrap.
TEST(CaptionGlyphs, WhatCannotBePutTogetherIsLeftToQt) {
    const struct {
        const char* why;
        QString text;
    } cases[] = {
        {"a space, where the line may wrap", QStringLiteral("Hold Space")},
        {"a character beyond ASCII", QStringLiteral("caf\u00e9")},
        {"too wide for the rectangle", QStringLiteral("PiXEL:10231023x767767")},
        {"nothing", QString()},
    };
    forms::CaptionGlyphs glyphs(crisp(forms::kSmallFonts), Qt::black);
    for (const auto& with : cases) {
        QImage image = blank({65, 15});
        QPainter painter(&image);
        EXPECT_FALSE(glyphs.draw(painter, QRect(0, 0, 65, 15), Qt::AlignLeft, with.text)) << with.why;
        painter.end();
        EXPECT_EQ(image, blank({65, 15})) << with.why;
    }
}

}  // namespace
