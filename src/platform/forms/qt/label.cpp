#include <QFrame>
#include <QPainter>
#include <QStaticText>
#include <QTextOption>
#include <string>
#include <string_view>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

// Keeps the caption as the program last wrote it and shows it once per turn
// of the event loop. A caption written several times in one tick (the hex
// value is built in three steps) that ends as it began costs no repaint.
// The text is laid out once per new caption and drawn from that layout: the
// readouts are repainted many times a second.
class CaptionLabel : public QFrame {
public:
    CaptionLabel(std::string_view caption, QWidget* parent) : QFrame(parent), m_caption(caption), m_shown(caption) {
        m_text.setTextFormat(Qt::PlainText);
        m_text.setPerformanceHint(QStaticText::AggressiveCaching);
        m_text.setText(QString::fromStdString(m_shown));
    }

    const std::string& caption() const { return m_caption; }

    void set_caption(const std::string& text) {
        if (text == m_caption) return;
        m_caption = text;
        if (m_queued) return;
        m_queued = true;
        QMetaObject::invokeMethod(this, [this] { show_caption(); }, Qt::QueuedConnection);
    }

    void set_alignment(Qt::Alignment align) {
        QTextOption option(align);
        option.setWrapMode(QTextOption::WordWrap);
        m_text.setTextOption(option);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QRect inside = contentsRect();
        // A bordered label keeps half an "x" of space inside its border on the
        // sides its text is aligned to, as QLabel does.
        if (frameWidth() > 0) {
            const int indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
            const Qt::Alignment align = m_text.textOption().alignment();
            if (align & Qt::AlignLeft) inside.setLeft(inside.left() + indent);
            if (align & Qt::AlignRight) inside.setRight(inside.right() - indent);
            inside.setTop(inside.top() + indent);
        }
        // Wrapped and aligned within the width the label has now.
        if (m_text.textWidth() != inside.width()) m_text.setTextWidth(inside.width());
        QPainter painter(this);
        painter.setClipRect(inside);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawStaticText(inside.topLeft(), m_text);
    }

private:
    void show_caption() {
        m_queued = false;
        if (m_caption == m_shown) return;
        m_shown = m_caption;
        m_text.setText(QString::fromStdString(m_shown));
        update();
    }

    std::string m_caption;
    std::string m_shown;
    QStaticText m_text;
    bool m_queued = false;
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
