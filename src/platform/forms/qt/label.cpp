#include <QLabel>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

QLabel& label_of(const Control& control) { return static_cast<QLabel&>(*control.native().widget); }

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
    : Control(std::make_unique<NativeControl>(make_child<QLabel>(container, rect))) {
    QLabel& label = label_of(*this);
    label.setText(QString::fromUtf8(settings.caption.data(), static_cast<int>(settings.caption.size())));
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

std::string Label::Caption() const { return label_of(*this).text().toStdString(); }

// QLabel repaints only when the text differs, so rewriting the same caption every
// tick costs no drawing.
void Label::Caption(const std::string& text) { label_of(*this).setText(QString::fromStdString(text)); }

void Label::on_click(std::function<void()> procedure) { call_on_click(label_of(*this), std::move(procedure)); }

}  // namespace forms
