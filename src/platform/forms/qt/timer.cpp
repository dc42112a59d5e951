#include <QTimer>
#include <algorithm>

#include "platform/forms/forms.h"
#include "platform/forms/qt/native_control.h"

namespace forms {
namespace {

// Like the platform the program was designed for, no timer ticks more often than
// every 10 ms: a faster poll burns CPU for updates no screen can show.
constexpr int kShortestInterval = 10;

struct NativeTimer : NativeControl {
    explicit NativeTimer(int32_t interval) : NativeControl(nullptr), interval(interval) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(std::max<int>(interval, kShortestInterval));
    }
    int32_t interval;
    QTimer timer;
    std::function<void()> procedure;
};

NativeTimer& timer_of(const Control& control) { return static_cast<NativeTimer&>(control.native()); }

}  // namespace

Timer::Timer(Control&, const TimerSettings& settings) : Control(std::make_unique<NativeTimer>(settings.interval)) {
    NativeTimer& timer = timer_of(*this);
    QObject::connect(&timer.timer, &QTimer::timeout, [&timer] {
        if (timer.procedure) dispatch(timer.procedure);
    });
    if (settings.enabled) timer.timer.start();
}

int32_t Timer::Interval() const { return timer_of(*this).interval; }

void Timer::on_timer(std::function<void()> procedure) { timer_of(*this).procedure = std::move(procedure); }

}  // namespace forms
