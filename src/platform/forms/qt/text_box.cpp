#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

// A single-line edit inside a sunken edge.
class EditBox : public QFrame {
public:
    explicit EditBox(QWidget* parent) : QFrame(parent), edit(new QLineEdit(this)) {
        give_sunken_border(*this);
        setAutoFillBackground(true);
        edit->setFrame(false);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
        layout->addWidget(edit);
        setFocusProxy(edit);
    }
    QLineEdit* edit;
};

EditBox& box_of(const Control& control) { return static_cast<EditBox&>(*control.native().widget); }

}  // namespace

TextBox::TextBox(Control& container, Rect rect, const TextBoxSettings& settings)
    : Control(std::make_unique<NativeControl>(make_child<EditBox>(container, rect))) {
    set_colour(*box_of(*this).edit, QPalette::Text, settings.fore);
    BackDeviv(settings.back);
}

std::string TextBox::Text() const { return box_of(*this).edit->text().toStdString(); }
void TextBox::Text(const std::string& text) { box_of(*this).edit->setText(QString::fromStdString(text)); }

void TextBox::BackDeviv(DevivRef colour) {
    EditBox& box = box_of(*this);
    set_colour(box, QPalette::Window, colour);
    set_colour(*box.edit, QPalette::Base, colour);
}

}  // namespace forms
