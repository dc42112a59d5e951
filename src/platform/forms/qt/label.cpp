#include <QImage>
#include <QLabel>
#include <QPainter>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/caption_glyphs.h"
#include "platform/forms/qt/frame_pacing.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

// Keeps the caption as the program last wrote it and shows it at the next
// frame. A caption written several times (the hex value is built in three
// steps a tick) that ends as it began costs no repaint.
// The text is laid out and drawn once per new caption, into a 32-bit picture
// that every repaint copies: the readouts are repainted many times a second,
// and Qt 6.4 draws unsmoothed glyphs out of place straight onto a 16-bit screen.
// It is still a QLabel, whose name is what a screen reader reads.
class CaptionLabel : public QLabel {
public:
    CaptionLabel(std::string_view caption, QWidget* parent)
        : QLabel(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())), parent), m_caption(caption),
          m_shown(caption) {
        setTextFormat(Qt::PlainText);
    }

    const std::string& caption() const { return m_caption; }

    void set_caption(const std::string& text) {
        if (text == m_caption) return;
        m_caption = text;
        show_at_next_frame(*this, [this] { show_caption(); });
    }

    void set_alignment(Qt::Alignment align) { m_align = align; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect inside = text_rect();
        const double scale = devicePixelRatioF();
        if (m_picture.isNull() || m_picture.size() != inside.size() * scale) draw_picture(inside.size(), scale);
        QPainter painter(this);
        // Of QLabel's own painting, only the border: a frameless label skips the style call.
        if (frameWidth() > 0) drawFrame(&painter);
        painter.drawImage(inside.topLeft(), m_picture);
    }

private:
    void show_caption() {
        if (m_caption == m_shown) return;
        m_shown = m_caption;
        m_picture = QImage();
        // What a screen reader reads, without QLabel's own layout of the text.
        setAccessibleName(QString::fromStdString(m_shown));
        update();
    }

    // A bordered label keeps half an "x" of space inside its border on the
    // sides its text is aligned to, as QLabel does.
    QRect text_rect() const {
        QRect inside = contentsRect();
        if (frameWidth() == 0) return inside;
        const int indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        if (m_align & Qt::AlignLeft) inside.setLeft(inside.left() + indent);
        if (m_align & Qt::AlignRight) inside.setRight(inside.right() - indent);
        inside.setTop(inside.top() + indent);
        return inside;
    }

    void draw_picture(QSize size, double scale) {
        m_picture = QImage(size * scale, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(scale);
        m_picture.fill(Qt::transparent);
        QPainter painter(&m_picture);
        // Unsmoothed on every screen: the picture is 32-bit whatever the screen's depth.
        QFont crisp = font();
        crisp.setStyleStrategy(QFont::NoAntialias);
        const QColor ink = palette().color(QPalette::WindowText);
        const QRect inside(QPoint(0, 0), size);
        const QString text = QString::fromStdString(m_shown);
        // The characters' pictures are a screen pixel each way.
        if (scale == 1.0) {
            if (!m_glyphs || !m_glyphs->draws(crisp, ink)) m_glyphs.emplace(crisp, ink);
            if (m_glyphs->draw(painter, inside, m_align, text)) return;
        }
        painter.setFont(crisp);
        painter.setPen(ink);
        painter.drawText(inside, static_cast<int>(m_align | Qt::AlignTop | Qt::TextWordWrap), text);
    }

    std::string m_caption;
    std::string m_shown;
    Qt::Alignment m_align = Qt::AlignLeft;
    QImage m_picture;
    std::optional<CaptionGlyphs> m_glyphs;
};

CaptionLabel& label_of(const Control& control) { return static_cast<CaptionLabel&>(*control.native().widget); }

Qt::Alignment to_qt(Alignment align) {
    switch (align) {
        case Alignment::Right: return Qt::AlignRight;
        case Alignment::Center: return Qt::AlignHCenter;
        case Alignment::Left: break;
    }
    return Qt::AlignLeft;
}

}  // namespace

Label::Label(Control& container, Rect rect, const LabelSettings& settings)
    : Control(std::make_unique<NativeControl>(make_child<CaptionLabel>(container, rect, settings.caption))) {
    CaptionLabel& label = label_of(*this);
    label.set_alignment(to_qt(settings.align));
    label.setFont(to_qfont(settings.font));
    set_colour(label, QPalette::WindowText, settings.fore);
    if (!settings.transparent) {
        label.setAutoFillBackground(true);
        set_colour(label, QPalette::Window, settings.back);
    }
    if (settings.border) give_sunken_border(label);
}

std::string Label::Caption() const { return label_of(*this).caption(); }

void Label::Caption(const std::string& text) { label_of(*this).set_caption(text); }

void Label::on_click(std::function<void()> procedure) { call_on_click(label_of(*this), std::move(procedure)); }

}  // namespace forms
