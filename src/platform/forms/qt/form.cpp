#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"
#include "platform/forms/qt/sway_placement.h"
#include "platform/forms/qt/window_manager.h"

namespace forms {
namespace {

class FormWindow : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        // The action may unload the form, which deletes this window: not inside its
        // own event. Queued on the window, it is dropped if the window goes first.
        if (closed) QTimer::singleShot(0, this, closed);
    }
};

FormWindow& window_of(const Control& form) { return static_cast<FormWindow&>(*form.native().widget); }

// A borderless form is a frameless utility window.
Qt::WindowFlags window_flags(const FormSettings& settings) {
    if (settings.borderless) return Qt::Tool | Qt::FramelessWindowHint;
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
           Qt::WindowCloseButtonHint;
}

QWidget* make_window(const FormSettings& settings) {
    auto* window = new FormWindow(nullptr, window_flags(settings));
    window->setWindowTitle(QString::fromUtf8(settings.caption.data(), static_cast<int>(settings.caption.size())));
    window->setWindowIcon(picture(settings.icon));
    window->setFixedSize(pixels_from_twips(settings.client_width), pixels_from_twips(settings.client_height));
    window->setAutoFillBackground(true);
    set_colour(*window, QPalette::Window, kSysButtonFace);
    window->setFont(to_qfont(kDefaultFont));
    // The borderless companions hold no control that takes keys.
    if (settings.borderless) refuse_focus(*window);
    return window;
}

// The outer rectangle in device pixels, relative to the primary monitor. Qt
// keeps a screen's top-left where it is and scales positions from there; the
// window manager's frame is in device pixels already.
QRect outer_rect(QWidget& window, const QMargins& frame) {
    const double scale = device_scale();
    const QRect client = window.geometry().translated(-primary_origin());
    return QRect(qRound(client.x() * scale), qRound(client.y() * scale), qRound(client.width() * scale),
                 qRound(client.height() * scale))
        .marginsAdded(frame);
}
QRect outer_rect(QWidget& window) { return outer_rect(window, frame_extents(window)); }

// Moves the outer rectangle's top-left, given in twips; a coordinate not given
// stays where it is. The window lands on the nearest unscaled pixel.
void move_outer(QWidget& window, std::optional<Twips> left, std::optional<Twips> top) {
    const double scale = device_scale();
    const QMargins frame = frame_extents(window);
    const QRect outer = outer_rect(window, frame);
    // The outer edge lands on a device pixel first: the frame is whole pixels,
    // so the result does not depend on the frame's parity.
    const int32_t outer_x = left ? round_to_int32(device_pixels_from_twips(*left, scale)) : outer.x();
    const int32_t outer_y = top ? round_to_int32(device_pixels_from_twips(*top, scale)) : outer.y();
    const QPoint client(round_to_int32((outer_x + frame.left()) / scale), round_to_int32((outer_y + frame.top()) / scale));
    window.setGeometry(QRect(client + primary_origin(), window.size()));
    keep_place_on_sway(window);
}

}  // namespace

Form::Form(const FormSettings& settings) : Control(std::make_unique<NativeControl>(make_window(settings))) {}

Twips Form::Left() const { return twips_from_device_pixels(outer_rect(*native().widget).x(), device_scale()); }
Twips Form::Top() const { return twips_from_device_pixels(outer_rect(*native().widget).y(), device_scale()); }
Twips Form::Width() const { return twips_from_device_pixels(outer_rect(*native().widget).width(), device_scale()); }
Twips Form::Height() const { return twips_from_device_pixels(outer_rect(*native().widget).height(), device_scale()); }

void Form::Left(Twips value) { move_outer(*native().widget, value, std::nullopt); }
void Form::Top(Twips value) { move_outer(*native().widget, std::nullopt, value); }

win32::HWND Form::hWnd() const { return reinterpret_cast<win32::HWND>(native_window(*native().widget)); }

int16_t Form::WindowState() const {
    const Qt::WindowStates state = native().widget->windowState();
    if (state & Qt::WindowMinimized) return 1;
    if (state & Qt::WindowMaximized) return 2;
    return 0;
}

bool Form::Visible() const { return native().widget->isVisible(); }
void Form::Show() {
    QWidget& window = *native().widget;
    if (!window.isVisible() && window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        keep_off_taskbars(window);
        belong_to_startup_window(window);
    }
    if (!window.isVisible()) keep_place_on_sway(window);
    window.show();
}
void Form::Hide() { native().widget->hide(); }

void Form::when_closed(std::function<void()> action) { window_of(*this).closed = std::move(action); }

void Form::tab_order(std::initializer_list<const Control*> controls) {
    QWidget* previous = nullptr;
    for (const Control* control : controls) {
        QWidget* widget = control->native().widget;
        widget->setFocusPolicy(Qt::StrongFocus);
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    // Qt would start from the focus-taker made first, not the first in tab order.
    if (controls.size() > 0) (*controls.begin())->native().widget->setFocus();
}

}  // namespace forms
