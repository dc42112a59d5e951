// The screen of sway and the other wlroots desktops (river, labwc, wayfire,
// Hyprland), read as a Wayland client of our own while a pick runs: their
// ScreenCast portal cannot tell where the pointer is, and Xwayland sees the
// pointer only over X11 windows.
//
// A pick lays a transparent overlay on every output (layer-shell, overlay
// layer), which gives the pointer's place with fractions and takes Space,
// Escape and the buttons; screencopy gives each output's pixels, asked with
// damage so that a still screen costs nothing. The pointer shows a crosshair
// with a clear centre, since a software cursor is in the pixels. Left click
// copies and ends the pick, Escape or right click ends it; Space copies, and
// held copies as the pointer moves. After a pick the place and the pictures
// last read are kept, so the readouts stand; the overlays and the captures
// are gone.
//
// Coordinates count device pixels from the primary monitor's top-left, each
// output placed by device_origins (portal/cast_layout.h) from its xdg-output
// place and size and its mode: a device pixel is floor(coordinate x scale)
// on its output.
//
// Implemented: wlr-screencopy v3 into shared memory (XRGB, ARGB, XBGR, ABGR
// 8888, rows top down or bottom up), outputs that come and go during a pick.
// Not implemented: DMA buffers, rotated or flipped outputs (their mode is
// taken as it is), holes in the overlays for our own windows, and
// ext-image-copy-capture (wlroots 0.19), whose cursor session tells the
// pointer's place without an overlay: a second capture beside Capture, and
// no pick at all.
#pragma once

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/portal/kept_reads.h"
#include "platform/win32/screen_source.h"

struct wl_surface;

namespace wlroots {

class Capture;
class Globals;
class Output;
class Overlay;
class PickInput;
class ShmBuffer;

class PickSource : public win32::ScreenSource {
public:
    struct Hooks {
        std::function<win32::POINT()> primary;  // the primary monitor's top-left in the layout
        std::function<void()> changed;          // the pointer moved, what was read changed, or a key
        std::function<void()> lost;             // the compositor ended our connection
    };

    // Nothing when no compositor offers layer-shell, screencopy, xdg-output
    // and the viewporter.
    static std::unique_ptr<PickSource> connect(win32::EventLoop& loop, Hooks hooks);
    ~PickSource() override;

    // Lays the overlays and starts the captures; nothing while a pick runs.
    void start();
    bool picking() const { return !m_overlays.empty(); }

    // The place last reported; false before the first.
    bool cursor(win32::POINT* point) override;
    win32::HDC context() override;

    // Space or a left click on the overlays since the last asking, once.
    bool take_press();
    bool space_held() const { return m_space; }

private:
    PickSource(win32::EventLoop& loop, Hooks hooks, std::unique_ptr<Globals> globals);
    void drain();
    void end();
    void lay_overlays();
    // An overlay and a capture on the output.
    void cover(Output& output);
    void output_goes(const Output& output);
    void moved(wl_surface* surface, double x, double y);
    void arrived(const Capture& capture, const portal::Redrawn& redrawn);
    // Each capture's output's top-left device pixel, in the order of m_captures.
    std::vector<win32::POINT> origins() const;

    win32::EventLoop& m_loop;
    Hooks m_hooks;
    std::unique_ptr<Globals> m_globals;
    std::unique_ptr<PickInput> m_input;
    std::unique_ptr<ShmBuffer> m_clear;  // one transparent pixel
    std::vector<std::unique_ptr<Overlay>> m_overlays;
    std::vector<std::unique_ptr<Capture>> m_captures;  // kept after a pick, stopped
    std::optional<win32::POINT> m_pointer;
    portal::KeptReads m_kept;
    bool m_press = false;
    bool m_click_ends = false;  // the press was a left click
    bool m_events_end = false;  // Escape or a right click, among the events in hand
    bool m_space = false;
    bool m_lost = false;
    QTimer m_ending;  // after the tick that copies a left click
};

}  // namespace wlroots
