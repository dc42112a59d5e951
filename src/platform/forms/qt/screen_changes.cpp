#include "platform/forms/qt/screen_changes.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QVarLengthArray>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/screen_source.h"

namespace forms {
namespace {

// Descriptors watched by Qt's loop; each drained again before the loop sleeps,
// since Xlib reads events into its own queue while waiting for a reply. While
// a timer ticks, the ticks drain them instead: a moving pointer's hundred
// events a second, and the screen's news, then wake nothing of their own, and
// the loop's own passes between two ticks read nothing.
class QtEventLoop : public win32::EventLoop {
public:
    QtEventLoop() {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &m_context,
                         [this] {
                             if (!m_held) drain_all();
                         });
    }

    void watch(int fd, std::function<void()> drain) override {
        auto watched = std::make_unique<Watched>();
        watched->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        watched->notifier->setEnabled(!m_held);
        watched->drain = std::move(drain);
        QObject::connect(watched->notifier.get(), &QSocketNotifier::activated, &m_context,
                         [drain = watched->drain] { drain(); });
        m_watched[fd] = std::move(watched);
    }

    // A drain may unwatch its own descriptor: its notifier goes once the
    // signal that runs the drain is done with it.
    void unwatch(int fd) override {
        const auto found = m_watched.find(fd);
        if (found == m_watched.end()) return;
        found->second->notifier->setEnabled(false);
        found->second->notifier.release()->deleteLater();
        m_watched.erase(found);
    }

    void hold(bool held) {
        m_held = held;
        for (const auto& [fd, watched] : m_watched) watched->notifier->setEnabled(!held);
    }

    void drain_all() {
        QVarLengthArray<std::function<void()>, 4> drains;  // a drain may unwatch
        for (const auto& [fd, watched] : m_watched) drains.push_back(watched->drain);
        for (const auto& drain : drains) drain();
    }

private:
    struct Watched {
        std::unique_ptr<QSocketNotifier> notifier;
        std::function<void()> drain;
    };

    QObject m_context;
    bool m_held = false;
    std::map<int, std::unique_ptr<Watched>> m_watched;
};

struct Listener : win32::ScreenListener {
    void changed() override {
        ++changes;
        std::vector<std::function<void()>> woken;
        woken.swap(wakes);
        for (const auto& wake : woken) wake();
    }

    // One box that does not hold the program up: the picker goes on ticking behind it.
    void tell(const std::string& text, bool box) override {
        const QString shown = QString::fromStdString(text);
        std::fprintf(stderr, "deviv: %s\n", qPrintable(QString(shown).replace("\n\n", " ")));
        if (!box) return;
        auto* message = new QMessageBox(QMessageBox::Information, QStringLiteral("deviv"), shown, QMessageBox::Ok);
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->setModal(false);
        message->show();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                         [message = QPointer<QMessageBox>(message)] { delete message; });
    }

    bool telling = false;  // the screen tells of every change
    unsigned long long changes = 0;
    std::vector<std::function<void()>> wakes;  // of the timers that stopped
};

// Made and ended by the application, not static objects with destructors:
// the toolkit or Xlib may end the process with exit().
QtEventLoop* g_loop = nullptr;
Listener* g_listener = nullptr;
int g_ticking_timers = 0;

}  // namespace

void start_screen_changes() {
    g_loop = new QtEventLoop;
    g_loop->hold(g_ticking_timers > 0);
    g_listener = new Listener;
    g_listener->telling = win32::start_screen(*g_loop, *g_listener);
}

// The screen's threads and bus objects go before the application they need.
void stop_screen_changes() {
    win32::stop_screen();
    delete std::exchange(g_listener, nullptr);
    delete std::exchange(g_loop, nullptr);
}

bool screen_tells_changes() { return g_listener && g_listener->telling; }

unsigned long long screen_changes() { return g_listener ? g_listener->changes : 0; }

void wake_at_next_change(std::function<void()> wake) {
    if (g_listener) g_listener->wakes.push_back(std::move(wake));
}

void timer_ticking(bool ticking) {
    g_ticking_timers += ticking ? 1 : -1;
    if (g_loop) g_loop->hold(g_ticking_timers > 0);
}

void take_screen_news() {
    if (g_loop) g_loop->drain_all();
}

}  // namespace forms
