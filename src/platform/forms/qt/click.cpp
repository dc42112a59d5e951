#include <QEvent>
#include <QMouseEvent>
#include <utility>

#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QWidget& widget, std::function<void()> procedure)
        : QObject(&widget), m_widget(widget), m_procedure(std::move(procedure)) {}

    // The second press of a quick pair comes as a double click; it is a click
    // all the same, so that every click toggles.
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        if (!press && type != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        if (press) {
            m_pressed = true;
        } else if (std::exchange(m_pressed, false) && m_widget.rect().contains(mouse->position().toPoint())) {
            dispatch(m_procedure);  // released where it went down: a click
        }
        return false;
    }

private:
    QWidget& m_widget;
    std::function<void()> m_procedure;
    bool m_pressed = false;
};

}  // namespace

void call_on_click(QWidget& widget, std::function<void()> procedure) {
    widget.installEventFilter(new ClickFilter(widget, std::move(procedure)));
}

}  // namespace forms
