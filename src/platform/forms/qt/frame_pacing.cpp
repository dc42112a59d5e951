/*
 * Queues shows per control in one list; the first request into an empty list arms a single 16 ms
 * timer, and that timer or an early show_next_frame_now runs them all.
 */
#include "platform/forms/qt/frame_pacing.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <utility>
#include <vector>

namespace forms {
namespace {

using namespace std::chrono_literals;

constexpr auto kFrame = 16ms;

struct Waiting {
    QPointer<QObject> control;
    std::function<void()> show;
};

std::vector<Waiting> g_waiting;

}  // namespace

void show_next_frame_now() {
    std::vector<Waiting> due;
    // Emptied before the shows run, so any show asking again lands in the next frame and arms a
    // new timer.
    due.swap(g_waiting);
    for (Waiting& waiting : due)
        if (waiting.control) waiting.show();
}

void show_at_next_frame(QObject& control, std::function<void()> show) {
    for (Waiting& waiting : g_waiting)
        if (waiting.control == &control) {
            waiting.show = std::move(show);
            return;
        }
    if (g_waiting.empty()) QTimer::singleShot(kFrame, Qt::PreciseTimer, QCoreApplication::instance(), show_next_frame_now);
    g_waiting.push_back({&control, std::move(show)});
}

}  // namespace forms
