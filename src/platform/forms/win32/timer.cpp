/*
 * Runs a procedure at an interval with a thread timer, which has no window of its own. SetTimer's
 * id is the only link back, so start records a running timer in g_timers under its id, tick looks
 * the id up, and the destructor kills the timer and removes the entry.
 */
#include <algorithm>
#include <map>

#include "platform/forms/win32/native_control.h"

namespace forms {
namespace {

// The platform's own floor: no timer ticks more often than every 10 ms.
constexpr UINT kShortestInterval = USER_TIMER_MINIMUM;

struct NativeTimer;
// Thread timers carry no pointer of ours, only their id.
std::map<UINT_PTR, NativeTimer*> g_timers;

struct NativeTimer : NativeControl {
    NativeTimer(Control& form, int32_t interval) : NativeControl(form, {}), interval(interval) {}
    ~NativeTimer() override {
        if (id) {
            KillTimer(nullptr, id);
            g_timers.erase(id);
        }
    }
    NativeTimer(const NativeTimer&) = delete;
    NativeTimer& operator=(const NativeTimer&) = delete;

    static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
        const auto timer = g_timers.find(id);
        // A tick for an id not in the map, or before on_timer gives a procedure, does nothing.
        if (timer != g_timers.end() && timer->second->procedure) dispatch(timer->second->procedure);
    }

    void start() {
        // An interval under the floor is raised to it, so 1 ms becomes 10 ms; a failed SetTimer
        // returns 0, and the timer is then neither recorded nor killed.
        id = SetTimer(nullptr, 0, std::max(static_cast<UINT>(interval), kShortestInterval), &tick);
        if (id) g_timers[id] = this;
    }

    int32_t interval;
    UINT_PTR id = 0;
    std::function<void()> procedure;
};

NativeTimer& timer_of(const Control& control) { return static_cast<NativeTimer&>(control.native()); }

}  // namespace

Timer::Timer(Control& form, const TimerSettings& settings)
    : Control(std::make_unique<NativeTimer>(form, settings.interval)) {
    if (settings.enabled) timer_of(*this).start();
}

// The interval as set, not as raised to the floor.
int32_t Timer::Interval() const { return timer_of(*this).interval; }

void Timer::on_timer(std::function<void()> procedure) { timer_of(*this).procedure = std::move(procedure); }

}  // namespace forms
