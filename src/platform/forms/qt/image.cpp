#include <QLabel>
#include <QPixmap>

#include "platform/forms/forms.h"
#include "platform/forms/qt/native_control.h"

namespace forms {

Image::Image(Control& container, Rect rect, const ImageSettings& settings)
    : Control(std::make_unique<NativeControl>(make_child<QLabel>(container, rect))) {
    auto& image = static_cast<QLabel&>(*native().widget);
    const QString name = QString::fromUtf8(settings.picture.data(), static_cast<int>(settings.picture.size()));
    // Named format: Qt would otherwise load every image format plugin to ask it.
    image.setPixmap(QPixmap(QStringLiteral(":/pictures/%1.xpm").arg(name), "XPM"));
    image.setAlignment(Qt::AlignLeft | Qt::AlignTop);  // drawn as it is, never stretched
}

void Image::on_click(std::function<void()> procedure) { call_on_click(*native().widget, std::move(procedure)); }

}  // namespace forms
