#include <QFontMetrics>
#include <QPainter>
#include <qdrawutil.h>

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
        const QRect box = rect().adjusted(0, QFontMetrics(font()).height() / 2, 0, 0);
        qDrawShadeRect(&painter, box, palette(), true, 1, 0);  // sunken outline, raised inner line: etched
    }
};

}  // namespace

Frame::Frame(Control& container, Rect rect, const FrameSettings& settings)
    : Control(std::make_unique<NativeControl>(make_child<EtchedFrame>(container, rect))) {
    native().widget->setFont(to_qfont(settings.font));
}

}  // namespace forms
