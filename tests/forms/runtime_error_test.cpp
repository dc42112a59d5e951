// A run-time error escaping an event procedure: the runtime reports it in a
// message box and the program ends with a nonzero status. Each case runs in a
// process of its own, since the error ends the whole runtime.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/forms/forms.h"

namespace {

// Reads the message box and closes it as a user would, once it is up.
void dismiss_message_box_when_shown() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "message box: %s\n", qPrintable(box->text().replace('\n', ' ')));
            box->close();
        }
    });
    poll->start(20);
}

class FailsOnLoad : public forms::Form {
public:
    FailsOnLoad() : Form({.caption = "fails on load", .client_width = 1500, .client_height = 1500, .icon = "deviv"}) {}
    void Form_Load() override { throw forms::RuntimeError::overflow(); }
};

class FailsOnTick : public forms::Form {
public:
    FailsOnTick()
        : Form({.caption = "fails on tick", .client_width = 1500, .client_height = 1500, .icon = "deviv"}),
          tmrFail(*this, {.interval = 10, .enabled = true}) {
        tmrFail.on_timer([this] { tmrFail_Timer(); });
    }
    forms::Timer tmrFail;
    int ticks = 0;

    void tmrFail_Timer() {
        // A second tick would mean events ran on after the error.
        if (++ticks > 1) std::_Exit(3);
        throw forms::RuntimeError::invalid_property_value();
    }
};

template <class F>
int run_program() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "deviv";
    char* argv[] = {name, nullptr};
    forms::Application application(argc, argv);
    dismiss_message_box_when_shown();
    return application.run<F>();
}

}  // namespace

TEST(RuntimeError, InFormLoadEndsTheProgramWithAMessage) {
    EXPECT_EXIT(std::exit(run_program<FailsOnLoad>()), ::testing::ExitedWithCode(1),
                "message box: Run-time error '6':  Overflow");
}

TEST(RuntimeError, InATimerEventEndsTheProgramAndNoEventRunsAfter) {
    EXPECT_EXIT(std::exit(run_program<FailsOnTick>()), ::testing::ExitedWithCode(1),
                "message box: Run-time error '380':  Invalid property value");
}
