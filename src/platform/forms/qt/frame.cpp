#include <QFontMetrics>
#include <QPainter>

#include "platform/forms/forms.h"
#include "platform/forms/qt/appearance.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

// An etched rectangle whose top edge sits half a line of the frame's font down,
// where a caption would go.
class EtchedFrame : public QWidget {
public:
    explicit EtchedFrame(QWidget* parent) : QWidget(parent) {
        setAutoFillBackground(true);
        set_colour(*this, QPalette::Window, kSysButtonFace);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box = rect().adjusted(0, QFontMetrics(font()).height() / 2, -1, -1);
        const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
        painter.setPen(shadow);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(light);
        painter.drawLine(box.left() + 1, box.top() + 1, box.right() - 2, box.top() + 1);
        painter.drawLine(box.left() + 1, box.top() + 1, box.left() + 1, box.bottom() - 2);
        painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
        painter.drawLine(box.right(), box.top(), box.right(), box.bottom());
    }
};

}  // namespace

Frame::Frame(Control& container, Rect rect, const FrameSettings& settings)
    : Control(std::make_unique<NativeControl>(make_child<EtchedFrame>(container, rect))) {
    native().widget->setFont(to_qfont(settings.font));
}

}  // namespace forms
