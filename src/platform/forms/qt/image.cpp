/*
 * Builds an Image control as a top-left aligned label holding one XPM picture read from the
 * program's resources, and forwards its clicks.
 */
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include "platform/forms/forms.h"
#include "platform/forms/qt/native_control.h"

namespace forms {

Image::Image(Control& container, Rect rect, const ImageSettings& settings)
    : Control(std::make_unique<NativeControl>(make_child<QLabel>(container, rect))) {
    auto& image = static_cast<QLabel&>(*native().widget);
    image.setPixmap(picture(settings.picture));
    image.setAlignment(Qt::AlignLeft | Qt::AlignTop);  // drawn as it is, never stretched
}

QPixmap picture(std::string_view name) {
    // A name such as "eye" is read from ":/pictures/eye.xpm"; a missing or unreadable file gives a
    // null image and so an empty pixmap.
    QImageReader reader(QStringLiteral(":/pictures/%1.xpm").arg(QString::fromUtf8(name.data(), static_cast<int>(name.size()))),
                        "XPM");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

void Image::on_click(std::function<void()> procedure) { call_on_click(*native().widget, std::move(procedure)); }

}  // namespace forms
