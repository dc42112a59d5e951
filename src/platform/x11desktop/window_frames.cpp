// Frame extents: what a top-level window's outer rectangle adds to its own.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/x11desktop/desktop.h"
#include "platform/x11desktop/error_trap.h"

namespace x11desktop {
namespace {

using namespace std::chrono_literals;

// A live window manager answers in milliseconds, but on a busy machine kwin
// took over a quarter of a second to frame its probe; this bounds one that
// never answers, once per window.
constexpr auto kLongestWait = 2s;
constexpr auto kPoll = 2ms;

}  // namespace

bool Desktop::read_extents(::Window window, Extents& extents) {
    const std::vector<long> values = read_property(window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    if (values.size() != 4) return false;
    extents = {static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]), static_cast<int32_t>(values[2]),
               static_cast<int32_t>(values[3])};
    return true;
}

bool Desktop::wait_for_extents(::Window window, Extents& extents) {
    for (auto waited = 0ms; waited < kLongestWait; waited += kPoll) {
        if (read_extents(window, extents)) return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

Extents Desktop::frame_extents(::Window window, Frame frame) {
    const ErrorTrap trap(m_display);
    Extents extents;
    // Once managed, the window manager's own word.
    if (read_extents(window, extents)) return extents;
    // Not mapped yet. A borderless window gets no frame; a prediction for it
    // would be that of a decorated one (xfwm4 answers so).
    if (frame == Frame::Borderless) return {};
    if (const auto answer = m_answers.find(window); answer != m_answers.end()) return answer->second;
    // The root's hints outlive a window manager that was killed: nobody would answer.
    if (!window_manager_running()) return {};
    return m_answers[window] = ask_extents(window);
}

Extents Desktop::ask_extents(::Window window) {
    Extents extents;
    const std::vector<long> supported = read_property(m_root, atom("_NET_SUPPORTED"), XA_ATOM);
    const auto request = static_cast<long>(atom("_NET_REQUEST_FRAME_EXTENTS"));
    if (std::find(supported.begin(), supported.end(), request) == supported.end())
        return predict_extents(extents) ? extents : Extents{};
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = static_cast<::Atom>(request);
    event.xclient.format = 32;
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
    return wait_for_extents(window, extents) ? extents : Extents{};
}

// A window manager that does not answer the request (kwin) still frames what
// it manages: a window of our own, mapped minimised and kept off the taskbar
// and pager, shows the frame a decorated window gets. Once per program.
bool Desktop::predict_extents(Extents& extents) {
    if (m_prediction == Prediction::Unknown) {
        const ::Window probe = XCreateSimpleWindow(m_display, m_root, 0, 0, 100, 100, 0, 0, 0);
        XWMHints hints{};
        hints.flags = StateHint | InputHint;
        hints.initial_state = IconicState;
        hints.input = False;
        XSetWMHints(m_display, probe, &hints);
        const ::Atom hidden[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
        XChangeProperty(m_display, probe, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hidden), 2);
        XMapWindow(m_display, probe);
        XFlush(m_display);
        m_prediction = wait_for_extents(probe, m_predicted) ? Prediction::Known : Prediction::Failed;
        XDestroyWindow(m_display, probe);
        XFlush(m_display);
    }
    extents = m_predicted;
    return m_prediction == Prediction::Known;
}

}  // namespace x11desktop
