#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/forms/forms.h"
#include "platform/forms/qt/native_control.h"
#include "platform/forms/qt/screen_changes.h"
#include "platform/win32/screen_source.h"

namespace forms {
namespace {

// No monitor shows more than one picture per refresh, so no timer ticks more
// often than the monitor under the pointer refreshes: a faster tick reads what
// nobody sees. 60 Hz where its rate is unknown. Asked when a timer starts or
// wakes, not at every tick: it costs a round trip.
int shortest_interval() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    return static_cast<int>(std::ceil(1000 / rate));
}

// How long a timer ticks on after the screen's last change: long enough for
// the magnifier's redraw of a still pointer (every 250 ms of its ticks) to
// come once, so a still pointer over a screen that changed gets its frame.
// Counted in ticks, as that redraw is, so a loaded machine cannot cut it short.
constexpr int kQuietMs = 250;

struct NativeTimer : NativeControl {
    explicit NativeTimer(int32_t interval) : NativeControl(nullptr), interval(interval) {
        timer.setTimerType(Qt::PreciseTimer);
    }

    ~NativeTimer() override {
        if (timer.isActive()) timer_ticking(false);
    }

    void start() {
        timer.setInterval(std::max<int>(interval, shortest_interval()));
        if (!timer.isActive()) timer_ticking(true);
        timer.start();
    }

    void stop() {
        timer.stop();
        timer_ticking(false);
    }

    // Every tick reads the screen; with nothing new on it for a while, the
    // timer stops until the screen tells of a change, which ticks at once.
    void tick() {
        take_screen_news();
        if (screen_changes() != changes_seen) {
            changes_seen = screen_changes();
            quiet_ticks = 0;
        }
        if (screen_tells_changes() && quiet_ticks * timer.interval() >= kQuietMs && !win32::space_held()) {
            stop();
            // A form closed meanwhile takes its timer with it.
            wake_at_next_change([this, alive = QPointer<QTimer>(&timer)] {
                if (!alive) return;
                start();
                QMetaObject::invokeMethod(&timer, [this] { tick(); }, Qt::QueuedConnection);
            });
            return;
        }
        ++quiet_ticks;
        if (procedure) dispatch(procedure);
    }

    int32_t interval;
    QTimer timer;
    unsigned long long changes_seen = 0;
    int quiet_ticks = 0;  // since the last change
    std::function<void()> procedure;
};

NativeTimer& timer_of(const Control& control) { return static_cast<NativeTimer&>(control.native()); }

}  // namespace

Timer::Timer(Control&, const TimerSettings& settings) : Control(std::make_unique<NativeTimer>(settings.interval)) {
    NativeTimer& timer = timer_of(*this);
    QObject::connect(&timer.timer, &QTimer::timeout, [&timer] { timer.tick(); });
    if (settings.enabled) timer.start();
}

int32_t Timer::Interval() const { return timer_of(*this).interval; }

void Timer::on_timer(std::function<void()> procedure) { timer_of(*this).procedure = std::move(procedure); }

}  // namespace forms
