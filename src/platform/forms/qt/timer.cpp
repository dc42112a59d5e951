#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/qt/native_control.h"
#include "platform/forms/qt/screen_changes.h"
#include "platform/win32/screen_source.h"

namespace forms {
namespace {

// No monitor shows more than one picture per refresh, so no timer ticks more
// often than the monitor under the pointer refreshes: a faster tick reads what
// nobody sees. 60 Hz where its rate is unknown. Asked when the clock starts,
// not at every tick: it costs a round trip.
int frame_interval() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    return static_cast<int>(std::ceil(1000 / rate));
}

// How long a timer ticks on after the screen's last change: long enough for
// the magnifier's redraw of a still pointer (every 250 ms of its ticks) to
// come once, so a still pointer over a screen that changed gets its frame.
// Counted in ticks, as that redraw is, so a loaded machine cannot cut it short.
constexpr int kQuietMs = 250;

struct NativeTimer;

// Every running timer ticks on one clock, a whole number of frames apart, so
// that the picker's ticks and the magnifier's frames fall in the same pass of
// the loop: one wake-up, and one read of the pointer that both share.
class FrameClock {
public:
    FrameClock() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void add(NativeTimer* timer) {
        if (std::find(m_running.begin(), m_running.end(), timer) != m_running.end()) return;
        m_running.push_back(timer);
        timer_ticking(true);
        if (m_timer.isActive()) return;
        m_timer.setInterval(frame_interval());
        m_timer.start();
    }

    void remove(NativeTimer* timer) {
        const auto found = std::find(m_running.begin(), m_running.end(), timer);
        if (found == m_running.end()) return;
        m_running.erase(found);
        timer_ticking(false);
        if (m_running.empty()) m_timer.stop();
    }

    int interval() const { return m_timer.interval(); }

private:
    void tick();

    QTimer m_timer;
    std::vector<NativeTimer*> m_running;
};

FrameClock& clock() {
    static auto* made = new FrameClock;  // never destroyed: Qt may be gone by then
    return *made;
}

struct NativeTimer : NativeControl {
    explicit NativeTimer(int32_t interval) : NativeControl(nullptr), interval(interval) {}
    ~NativeTimer() override { clock().remove(this); }

    // Called by the clock every frame; ticks once its interval has passed.
    void frame(int frame_ms) {
        waited_ms += frame_ms;
        if (waited_ms < interval) return;
        waited_ms = 0;
        tick(frame_ms);
    }

    // Every tick reads the screen; with nothing new on it for a while, the
    // timer stops until the screen tells of a change, which ticks at once.
    void tick(int frame_ms) {
        take_screen_news();
        if (screen_changes() != changes_seen) {
            changes_seen = screen_changes();
            quiet_ticks = 0;
        }
        if (screen_tells_changes() && quiet_ticks * std::max(interval, frame_ms) >= kQuietMs &&
            !win32::space_held()) {
            clock().remove(this);
            // A form closed meanwhile takes its timer with it.
            wake_at_next_change([this, alive = QPointer<QObject>(&lifetime)] {
                if (!alive) return;
                clock().add(this);
                waited_ms = 0;
                QMetaObject::invokeMethod(&lifetime, [this] { tick(clock().interval()); }, Qt::QueuedConnection);
            });
            return;
        }
        ++quiet_ticks;
        if (procedure) dispatch(procedure);
    }

    int32_t interval;
    int waited_ms = 0;
    QObject lifetime;  // what a wake-up checks the timer is still there by
    unsigned long long changes_seen = 0;
    int quiet_ticks = 0;  // since the last change
    std::function<void()> procedure;
};

// A timer a tick stops or ends leaves the list while it is walked.
void FrameClock::tick() {
    const std::vector<NativeTimer*> running = m_running;
    for (NativeTimer* timer : running)
        if (std::find(m_running.begin(), m_running.end(), timer) != m_running.end()) timer->frame(interval());
}

NativeTimer& timer_of(const Control& control) { return static_cast<NativeTimer&>(control.native()); }

}  // namespace

Timer::Timer(Control&, const TimerSettings& settings) : Control(std::make_unique<NativeTimer>(settings.interval)) {
    if (settings.enabled) clock().add(&timer_of(*this));
}

int32_t Timer::Interval() const { return timer_of(*this).interval; }

void Timer::on_timer(std::function<void()> procedure) { timer_of(*this).procedure = std::move(procedure); }

}  // namespace forms
