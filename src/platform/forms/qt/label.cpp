#include <QLabel>
#include <string>
#include <string_view>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

// Keeps the caption as the program last wrote it and hands it to QLabel once
// per turn of the event loop. A caption written several times in one tick (the
// hex value is built in three steps) that ends as it began costs no repaint.
class CaptionLabel : public QLabel {
public:
    CaptionLabel(std::string_view caption, QWidget* parent)
        : QLabel(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())), parent), m_caption(caption) {}

    const std::string& caption() const { return m_caption; }

    void set_caption(const std::string& text) {
        if (text == m_caption) return;
        m_caption = text;
        if (m_queued) return;
        m_queued = true;
        QMetaObject::invokeMethod(this, [this] { show_caption(); }, Qt::QueuedConnection);
    }

    void show_caption() {
        m_queued = false;
        // QLabel itself repaints only for a new text.
        setText(QString::fromStdString(m_caption));
    }

private:
    std::string m_caption;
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
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(to_qt(settings.align) | Qt::AlignTop);
    label.setWordWrap(true);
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
