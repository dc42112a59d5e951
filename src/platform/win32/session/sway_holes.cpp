/*
 * Follows sway's window and workspace events and X11 window changes, and while a pick runs
 * rebuilds the pick's input regions from sway's tree. follow returns null unless sway runs and the
 * subscription opens. The constructor watches the subscription's descriptor, and drain and the
 * destructor let go of that watch exactly once.
 */
#include "platform/win32/session/sway_holes.h"

#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/sway/input_holes.h"
#include "platform/sway/ipc.h"
#include "platform/win32/wlroots/pick_source.h"
#include "platform/win32/x11/x11_connection.h"

namespace session {

std::unique_ptr<SwayHoles> SwayHoles::follow(x11::Connection& x, win32::EventLoop& loop, wlroots::PickSource& pick) {
    if (!sway::running()) return nullptr;
    std::unique_ptr<sway::Subscription> news = sway::Subscription::open(R"(["window","workspace"])");
    if (!news) return nullptr;
    return std::unique_ptr<SwayHoles>(new SwayHoles(x, loop, pick, std::move(news)));
}

SwayHoles::SwayHoles(x11::Connection& x, win32::EventLoop& loop, wlroots::PickSource& pick,
                     std::unique_ptr<sway::Subscription> news)
    : m_x(x), m_loop(loop), m_pick(pick), m_news(std::move(news)) {
    m_loop.watch(m_news->fd(), [this] { drain(); });
    m_x.when_windows_change([this] {
        // Changes outside a pick are dropped; update is called when a pick starts.
        if (m_pick.picking()) update();
    });
}

SwayHoles::~SwayHoles() {
    // Cleared so X never calls into a destroyed object.
    m_x.when_windows_change(nullptr);
    // drain may already have unwatched a closed subscription.
    if (m_watched) m_loop.unwatch(m_news->fd());
}

void SwayHoles::drain() {
    if (m_news->take_events() && m_pick.picking()) update();
    // Last: the loop lets go of this very call.
    if (m_news->closed() && std::exchange(m_watched, false)) m_loop.unwatch(m_news->fd());
}

void SwayHoles::update() {
    const std::optional<QByteArray> tree = sway::ask(sway::Request::get_tree);
    // With no tree from sway, the pick keeps its previous regions.
    if (!tree) return;
    std::vector<wlroots::InputStep> steps;
    // Regions are worked out for this process's windows, and each step is copied field for field.
    for (const sway::RegionStep& step : sway::input_holes(*tree, getpid()))
        steps.push_back({step.area.x, step.area.y, step.area.width, step.area.height, step.hole});
    m_pick.let_through(std::move(steps));
}

}  // namespace session
