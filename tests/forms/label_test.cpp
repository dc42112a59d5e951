// A label's caption is what the program last wrote; the label is repainted,
// at the next frame, only when the caption differs by then, as the hex
// readout, written three times a tick, mostly does not.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include "platform/forms/forms.h"
#include "platform/forms/qt/native_control.h"

namespace {

class Paints : public QObject {
public:
    explicit Paints(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

class Shown : public forms::Form {
public:
    Shown() : Form({.caption = "label", .client_width = 1500, .client_height = 600, .icon = "deviv"}),
              label(*this, {120, 120, 1200, 225}, {.caption = "ABC"}) {}
    forms::Label label;
};

// Past the next frame, with its repaints.
void let_events_run() {
    QEventLoop frame;
    QTimer::singleShot(40, &frame, &QEventLoop::quit);
    frame.exec();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(Label, ACaptionChangedAndRestoredInOneEventIsNotRepainted) {
    Shown form;
    form.Show();
    let_events_run();
    QWidget& widget = *form.label.native().widget;
    const QImage abc = widget.grab().toImage();
    Paints paints(widget);

    form.label.Caption("XYZ");
    EXPECT_EQ(form.label.Caption(), "XYZ");
    form.label.Caption("ABC");
    let_events_run();
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(widget.grab().toImage(), abc);

    form.label.Caption("123456");
    EXPECT_EQ(form.label.Caption(), "123456");
    let_events_run();
    EXPECT_GE(paints.count, 1);
    EXPECT_NE(widget.grab().toImage(), abc) << "the new caption is not shown";
}

// A screen reader reads the caption shown, from the label's accessible name.
TEST(Label, AScreenReaderReadsTheCaptionShown) {
    Shown form;
    form.Show();
    let_events_run();
    QAccessibleInterface* readout = QAccessible::queryAccessibleInterface(form.label.native().widget);
    ASSERT_TRUE(readout);
    EXPECT_EQ(readout->role(), QAccessible::StaticText);
    EXPECT_EQ(readout->text(QAccessible::Name), QStringLiteral("ABC"));
    form.label.Caption("8980A5");
    let_events_run();
    EXPECT_EQ(readout->text(QAccessible::Name), QStringLiteral("8980A5"));
}

}  // namespace
