// What stands behind a forms::Control in the Qt backend.
#pragma once

#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <string_view>

#include "platform/forms/forms.h"

namespace forms {

struct NativeControl {
    explicit NativeControl(QWidget* widget) : widget(widget) {}
    virtual ~NativeControl() { delete widget.data(); }

    QPointer<QWidget> widget;  // null for controls without a window (timers)
};

QWidget* container_widget(Control& container);

// Device pixels to one unscaled pixel on the primary monitor, from which every
// window is measured (see units.h).
inline double device_scale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

// One of our pictures (resources/), read as the XPM it is: Qt would otherwise
// load every image format plugin to ask whether it reads it.
QPixmap picture(std::string_view name);

// Calls the procedure, as an event, when the left button goes down and up again
// on the widget.
void call_on_click(QWidget& widget, std::function<void()> procedure);

// A new control's widget in its container, below the controls made before it.
template <class W, class... Args>
W* make_child(Control& container, Rect rect, Args&&... args) {
    auto* widget = new W(std::forward<Args>(args)..., container_widget(container));
    widget->setGeometry(pixels_from_twips(rect.left), pixels_from_twips(rect.top), pixels_from_twips(rect.width),
                        pixels_from_twips(rect.height));
    widget->lower();
    return widget;
}

}  // namespace forms
