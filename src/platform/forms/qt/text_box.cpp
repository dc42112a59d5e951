/*
 * Gives a TextBox a frameless QLineEdit that paints its own sunken panel over itself, with the
 * text kept inside that panel and colours taken from the settings.
 */
#include <QLineEdit>
#include <QPainter>
#include <qdrawutil.h>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

constexpr int kBorder = 2;

// A single-line edit inside a sunken edge.
class EditBox : public QLineEdit {
public:
    explicit EditBox(QWidget* parent) : QLineEdit(parent) {
        setFrame(false);
        setAutoFillBackground(true);
        // Keeps the text clear of the panel that paintEvent draws, kBorder pixels on each side.
        setTextMargins(kBorder, kBorder, kBorder, kBorder);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        // Drawn after the line edit's own painting, so the edge sits on top of its background.
        qDrawWinPanel(&painter, rect(), palette(), true);
    }
};

EditBox& box_of(const Control& control) { return static_cast<EditBox&>(*control.native().widget); }

}  // namespace

TextBox::TextBox(Control& container, Rect rect, const TextBoxSettings& settings)
    : Control(std::make_unique<NativeControl>(make_child<EditBox>(container, rect))) {
    set_colour(box_of(*this), QPalette::Text, settings.fore);
    BackDeviv(settings.back);
}

std::string TextBox::Text() const { return box_of(*this).text().toStdString(); }
void TextBox::Text(const std::string& text) { box_of(*this).setText(QString::fromStdString(text)); }

void TextBox::BackDeviv(DevivRef colour) {
    EditBox& box = box_of(*this);
    // Both roles are set: Window fills the widget through setAutoFillBackground, and Base is what
    // the line edit paints behind its text.
    set_colour(box, QPalette::Window, colour);
    set_colour(box, QPalette::Base, colour);
}

}  // namespace forms
