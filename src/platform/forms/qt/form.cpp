#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/frame_extents.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

QWidget* make_window(const FormSettings& settings) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(QString::fromUtf8(settings.caption.data(), static_cast<int>(settings.caption.size())));
    window->setWindowIcon(QIcon(QStringLiteral(":/pictures/%1.xpm")
                                    .arg(QString::fromUtf8(settings.icon.data(), static_cast<int>(settings.icon.size())))));
    window->setFixedSize(pixels_from_twips(settings.client_width), pixels_from_twips(settings.client_height));
    window->setAutoFillBackground(true);
    set_colour(*window, QPalette::Window, kSysButtonFace);
    window->setFont(to_qfont(kDefaultFont));
    return window;
}

QPoint primary_origin() { return QGuiApplication::primaryScreen()->geometry().topLeft(); }

// The outer rectangle in pixels, relative to the primary monitor.
QRect outer_rect(QWidget& window) {
    return window.geometry().marginsAdded(frame_extents(window)).translated(-primary_origin());
}

void move_outer(QWidget& window, QPoint outer_top_left) {
    const QMargins frame = frame_extents(window);
    window.setGeometry(QRect(outer_top_left + primary_origin() + QPoint(frame.left(), frame.top()), window.size()));
}

}  // namespace

Form::Form(const FormSettings& settings) : Control(std::make_unique<NativeControl>(make_window(settings))) {}

Twips Form::Left() const { return twips_from_pixels(outer_rect(*native().widget).x()); }
Twips Form::Top() const { return twips_from_pixels(outer_rect(*native().widget).y()); }
Twips Form::Width() const { return twips_from_pixels(outer_rect(*native().widget).width()); }
Twips Form::Height() const { return twips_from_pixels(outer_rect(*native().widget).height()); }

void Form::Left(Twips value) {
    QWidget& window = *native().widget;
    move_outer(window, {pixels_from_twips(value), outer_rect(window).y()});
}

void Form::Top(Twips value) {
    QWidget& window = *native().widget;
    move_outer(window, {outer_rect(window).x(), pixels_from_twips(value)});
}

win32::HWND Form::hWnd() const { return reinterpret_cast<win32::HWND>(native().widget->winId()); }

int16_t Form::WindowState() const {
    const Qt::WindowStates state = native().widget->windowState();
    if (state & Qt::WindowMinimized) return 1;
    if (state & Qt::WindowMaximized) return 2;
    return 0;
}

bool Form::Visible() const { return native().widget->isVisible(); }
void Form::Show() { native().widget->show(); }
void Form::Hide() { native().widget->hide(); }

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
