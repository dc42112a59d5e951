// What the program tells a window manager and asks of it, seen by a test that
// takes the window manager's place on a bare server: it selects the root's
// substructure redirection, so every request for one reaches it.

// GoogleTest before Xlib, whose macros (None, Bool, ...) break its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11desktop/desktop.h"
#include "x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

using namespace x11test;

namespace {

class Depth16WindowManagerHints : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        desktop_ = x11desktop::Desktop::open(fixture_display_name(), error);
        ASSERT_TRUE(desktop_) << error;
        manager_ = XOpenDisplay(fixture_display_name().c_str());
        ASSERT_TRUE(manager_);
        root_ = DefaultRootWindow(manager_);
        XSelectInput(manager_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
        window_ = XCreateSimpleWindow(manager_, root_, 0, 0, 50, 50, 0, 0, 0);
        XSync(manager_, False);
    }
    void TearDown() override {
        if (!manager_) return;
        XDeleteProperty(manager_, root_, atom("_NET_SUPPORTING_WM_CHECK"));
        XDeleteProperty(manager_, root_, atom("_NET_SUPPORTED"));
        XCloseDisplay(manager_);  // its windows go with it
    }

    Atom atom(const char* name) { return XInternAtom(manager_, name, False); }

    void set_atoms(::Window window, const char* property, const std::vector<const char*>& names) {
        std::vector<Atom> atoms(names.size());
        std::transform(names.begin(), names.end(), atoms.begin(), [this](const char* name) { return atom(name); });
        XChangeProperty(manager_, window, atom(property), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        XSync(manager_, False);
    }

    std::vector<std::string> states() {
        std::vector<std::string> names;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(manager_, window_, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format,
                               &count, &left, &data) == Success && data) {
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(manager_, reinterpret_cast<Atom*>(data)[i]);
                names.emplace_back(name);
                XFree(name);
            }
        }
        if (data) XFree(data);
        return names;
    }

    // As a manager marks what it manages, or what it let go of.
    void set_wm_state(long value) {
        const long state[2] = {value, 0};
        XChangeProperty(manager_, window_, atom("WM_STATE"), atom("WM_STATE"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
        XSync(manager_, False);
    }

    // A live manager's check window, naming itself, and what it supports.
    void announce_manager(const char* name,
                          const std::vector<const char*>& supported = {"_NET_REQUEST_FRAME_EXTENTS",
                                                                       "_NET_FRAME_EXTENTS"}) {
        const ::Window check = XCreateSimpleWindow(manager_, root_, 0, 0, 1, 1, 0, 0, 0);
        for (::Window on : {root_, check})
            XChangeProperty(manager_, on, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&check), 1);
        XChangeProperty(manager_, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(name), static_cast<int>(std::strlen(name)));
        set_atoms(root_, "_NET_SUPPORTED", supported);
        check_ = check;
    }

    // The requests that reached the manager since the last call: client messages by type, and map requests.
    std::vector<std::string> requests() {
        XSync(manager_, False);
        std::vector<std::string> seen;
        while (XPending(manager_) > 0) {
            XEvent event;
            XNextEvent(manager_, &event);
            if (event.type == ClientMessage) {
                char* name = XGetAtomName(manager_, event.xclient.message_type);
                std::string text = name;
                XFree(name);
                if (event.xclient.message_type == atom("_NET_WM_STATE")) {
                    for (int i = 1; i <= 2; ++i) {
                        if (event.xclient.data.l[i] == 0) continue;
                        char* state = XGetAtomName(manager_, static_cast<Atom>(event.xclient.data.l[i]));
                        text += std::string(i == 1 ? " add " : " ") + state;
                        XFree(state);
                    }
                }
                seen.push_back(text);
            } else if (event.type == MapRequest) {
                seen.emplace_back("map");
            }
        }
        return seen;
    }

    x11desktop::Desktop* desktop_ = nullptr;
    ::Display* manager_ = nullptr;
    ::Window root_ = 0, window_ = 0, check_ = 0;
};

using Strings = std::vector<std::string>;

// A withdrawn window carries its states into its mapping: added to, never
// replaced. Withdrawn is no WM_STATE, or one that says so (xfwm4 leaves it).
TEST_F(Depth16WindowManagerHints, WithdrawnWindowKeepsEveryStateItAskedForAndGainsAbove) {
    for (const bool marked_withdrawn : {false, true}) {
        SCOPED_TRACE(marked_withdrawn ? "WM_STATE WithdrawnState" : "no WM_STATE");
        if (marked_withdrawn) set_wm_state(WithdrawnState);
        set_atoms(window_, "_NET_WM_STATE", {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
        requests();
        ASSERT_TRUE(desktop_->keep_above(window_));
        const Strings all{"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"};
        EXPECT_EQ(states(), all);
        EXPECT_EQ(requests(), Strings{});
        ASSERT_TRUE(desktop_->add_states(window_, {"_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR"}));
        EXPECT_EQ(states(), all) << "a state asked for twice";
    }
}

// Minimised (or on another workspace), a managed window is unmapped but not
// withdrawn: only its manager may change its states, so it is asked.
TEST_F(Depth16WindowManagerHints, ManagedButUnmappedWindowAsksItsManager) {
    set_wm_state(IconicState);  // minimised
    requests();
    ASSERT_TRUE(desktop_->keep_above(window_));
    EXPECT_EQ(requests(), Strings{"_NET_WM_STATE add _NET_WM_STATE_ABOVE"});
    EXPECT_EQ(states(), Strings{}) << "written behind the manager's back";
    ASSERT_TRUE(desktop_->add_states(window_, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}));
    EXPECT_EQ(requests(), Strings{"_NET_WM_STATE add _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER"});
}

// On top already: asking again would restack it under some managers.
TEST_F(Depth16WindowManagerHints, WindowOnTopAlreadyIsLeftAloneAndAGoneOneIsReported) {
    set_wm_state(IconicState);  // minimised
    set_atoms(window_, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE"});
    requests();
    EXPECT_TRUE(desktop_->keep_above(window_));
    EXPECT_EQ(requests(), Strings{});
    XDestroyWindow(manager_, window_);
    XSync(manager_, False);
    EXPECT_FALSE(desktop_->keep_above(window_));
    EXPECT_FALSE(desktop_->add_states(window_, {"_NET_WM_STATE_SKIP_TASKBAR"}));
}

bool override_redirect(::Display* display, ::Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.override_redirect;
}

// Where the manager lists no always-on-top band (wlroots' lists these), a
// window not yet mapped stays out of its hands, so that it stands above all
// the manager's windows; one the manager holds already is left to it. A
// manager with the band is asked as ever.
TEST_F(Depth16WindowManagerHints, WithoutTheBandOnTopAWithdrawnWindowIsKeptUnmanaged) {
    const std::vector<const char*> kWlroots{"_NET_WM_STATE",
                                            "_NET_ACTIVE_WINDOW",
                                            "_NET_WM_MOVERESIZE",
                                            "_NET_WM_STATE_FOCUSED",
                                            "_NET_WM_STATE_MODAL",
                                            "_NET_WM_STATE_FULLSCREEN",
                                            "_NET_WM_STATE_MAXIMIZED_VERT",
                                            "_NET_WM_STATE_MAXIMIZED_HORZ",
                                            "_NET_WM_STATE_HIDDEN",
                                            "_NET_CLIENT_LIST",
                                            "_NET_CLIENT_LIST_STACKING"};
    std::vector<const char*> with_band = kWlroots;
    with_band.push_back("_NET_WM_STATE_ABOVE");
    struct Case {
        const char* name;
        const std::vector<const char*>* supported;
        long wm_state;  // 0: none
        bool kept;
        bool unmanaged;
        Strings states;
    };
    const Case cases[] = {
        {"no band, withdrawn", &kWlroots, 0, true, true, {}},
        {"no band, marked withdrawn", &kWlroots, WithdrawnState, true, true, {}},
        {"no band, managed", &kWlroots, NormalState, false, false, {}},
        {"band, withdrawn", &with_band, 0, true, false, {"_NET_WM_STATE_ABOVE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_ = XCreateSimpleWindow(manager_, root_, 0, 0, 50, 50, 0, 0, 0);
        announce_manager("fake", *c.supported);
        if (c.wm_state) set_wm_state(c.wm_state);
        requests();
        EXPECT_EQ(desktop_->keep_above(window_), c.kept);
        EXPECT_EQ(override_redirect(manager_, window_), c.unmanaged);
        EXPECT_EQ(states(), c.states);
        EXPECT_EQ(requests(), Strings{});
        if (c.unmanaged) {
            XMapWindow(manager_, window_);
            EXPECT_EQ(requests(), Strings{}) << "the manager was asked to map an unmanaged window";
            EXPECT_TRUE(desktop_->keep_above(window_)) << "mapped, it stays unmanaged";
        }
    }
}

// The toolkit sets its own process-wide error handler once the application
// exists (Qt's xcb plugin does), over anything set before: errors of our own
// requests must never reach it, nor depend on what it does with them.
TEST_F(Depth16WindowManagerHints, ErrorsOfOurRequestsNeverReachTheToolkitsHandler) {
    static int reached = 0;
    reached = 0;
    const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) {
        ++reached;
        return 0;
    });
    XDestroyWindow(manager_, window_);
    XSync(manager_, False);
    EXPECT_FALSE(desktop_->add_states(window_, {"_NET_WM_STATE_SKIP_TASKBAR"}));
    EXPECT_FALSE(desktop_->keep_above(window_));
    EXPECT_EQ(desktop_->frame_extents(window_, x11desktop::Frame::Borderless), x11desktop::Extents{});
    EXPECT_EQ(reached, 0) << "an error of ours reached the toolkit's handler";
    // Another connection's errors still go to it.
    XMapWindow(manager_, window_);
    XSync(manager_, False);
    EXPECT_EQ(reached, 1);
    XSetErrorHandler(before);
}

// The frame asked for once per window, and not at all where nobody can answer.
TEST_F(Depth16WindowManagerHints, FrameIsAskedOnceOfALiveManagerAndNeverOfADeadOne) {
    using Frame = x11desktop::Frame;
    const x11desktop::Extents none{};
    // No manager at all; then a borderless window, which no manager frames.
    EXPECT_EQ(desktop_->frame_extents(window_, Frame::Decorated), none);
    announce_manager("fake");
    EXPECT_EQ(desktop_->frame_extents(window_, Frame::Borderless), none);
    EXPECT_EQ(requests(), Strings{});

    // A live one that never answers: asked once, then the silence is remembered.
    EXPECT_EQ(desktop_->frame_extents(window_, Frame::Decorated), none);
    EXPECT_EQ(desktop_->frame_extents(window_, Frame::Decorated), none);
    EXPECT_EQ(requests(), Strings{"_NET_REQUEST_FRAME_EXTENTS"});

    // Its own word, once it gives it, whatever was predicted.
    const long extents[4] = {5, 5, 29, 5};
    XChangeProperty(manager_, window_, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
    XSync(manager_, False);
    EXPECT_EQ(desktop_->frame_extents(window_, Frame::Decorated), (x11desktop::Extents{5, 5, 29, 5}));

    // Killed: its check window went with it, its hints on the root stayed.
    XDestroyWindow(manager_, check_);
    const ::Window fresh = XCreateSimpleWindow(manager_, root_, 0, 0, 50, 50, 0, 0, 0);
    XSync(manager_, False);
    EXPECT_FALSE(desktop_->window_manager_running());
    EXPECT_EQ(desktop_->frame_extents(fresh, Frame::Decorated), none);
    EXPECT_EQ(requests(), Strings{}) << "asked a window manager that is gone";
}

}  // namespace
