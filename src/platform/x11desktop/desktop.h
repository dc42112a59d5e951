// The X server our windows are on and what its window manager says about
// them, over one Xlib connection that the whole program shares: the screen
// reads, the keys and the window manager's hints all go to the server the
// windows are on.
//
// Coordinates count from the RandR primary monitor (the root's origin when
// none is set), so monitors left of or above it are negative.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace x11desktop {

struct Point {
    int32_t x = 0, y = 0;
};

// A RandR monitor: its name (an atom) and where it lies on the root.
struct Monitor {
    unsigned long name = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Left, right, top and bottom, as _NET_FRAME_EXTENTS lists them.
struct Extents {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Extents&) const = default;
};

enum class Frame { Borderless, Decorated };

class Desktop {
public:
    // Connects to the named server ("" for $DISPLAY) unless a connection is
    // open already. Null, with the reason in `error`, when it cannot.
    static Desktop* open(const std::string& name, std::string& error);
    // The open connection, or one to $DISPLAY made now; null without a server.
    static Desktop* get();

    ::Display* display() const { return m_display; }
    ::Window root() const { return m_root; }
    Point primary_origin() const { return m_origin; }
    // The active monitors as the last layout change left them.
    const std::vector<Monitor>& monitors() const { return m_monitors; }

    // Takes the monitor layout changes from the event stream; false for
    // events that are not about them.
    bool take_event(XEvent& event);

    // A window manager runs when its check window is there and names itself;
    // the root's hints outlive one that was killed.
    bool window_manager_running();

    // The frame the window manager gives (or will give, before mapping) a
    // top-level window. Asks it at most once per window; zero when no window
    // manager answers.
    Extents frame_extents(::Window window, Frame frame);

    // Adds EWMH states (_NET_WM_STATE_*) without taking any away: a withdrawn
    // window carries them into its next mapping, a managed one asks its window
    // manager. False when the window is gone.
    bool add_states(::Window window, std::initializer_list<const char*> states);
    // Asks again for the states added while the window was withdrawn, once it
    // is mapped; false for events that are not about such a window.
    bool take_mapping(const XEvent& event);
    // The always-on-top band; asks only when the window is not there yet, since
    // some window managers restack a window on every request. Where the window
    // manager has no such band, a window not yet mapped is kept from it
    // (override-redirect); false for one it manages already.
    bool keep_above(::Window window);

private:
    explicit Desktop(::Display* display);
    void read_monitors();
    ::Atom atom(const char* name);
    std::vector<long> read_property(::Window window, ::Atom property, ::Atom type, long length = 4096);
    bool read_extents(::Window window, Extents& extents);
    Extents ask_extents(::Window window);
    bool wait_for_extents(::Window window, Extents& extents);
    bool predict_extents(Extents& extents);
    bool lacks_above_band();
    bool keep_out_of_management(::Window window);
    void send_state_messages(::Window window, const std::vector<::Atom>& states);
    void send_state_message(::Window window, ::Atom first, ::Atom second);

    ::Display* m_display;
    ::Window m_root;
    Point m_origin;
    std::vector<Monitor> m_monitors;
    int m_randr_event_base = -1;
    std::unordered_map<::Window, Extents> m_answers;  // before mapping
    std::unordered_map<::Window, std::vector<::Atom>> m_asked_on_map;
    enum class Prediction { Unknown, Failed, Known } m_prediction = Prediction::Unknown;
    Extents m_predicted;
};

}  // namespace x11desktop
