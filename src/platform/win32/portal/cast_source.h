// The screen as a Wayland session casts it through the ScreenCast portal.
//
// On Xwayland, which is rootless, X11 sees neither the pixels of the screen nor
// the pointer outside its own windows. There the screen reads of the win32
// operations (GetCursorPos, GetDC of the screen as a source for GetPixel and
// StretchBlt) come from here instead; windows, keys, the topmost band and the
// clipboard stay on X11.
//
// Coordinates count device pixels from the primary monitor's top-left, each
// monitor placed by device_origins (cast_layout.h); where every monitor has
// scale 1, or the layout is in device pixels, they are the X11 backend's. The
// layout is taken live: each monitor's place and size from Xwayland's RandR
// (handed in, the monitor matched once by the place and size the portal
// gave, or by its size alone where it gave no place: stream_monitors.h),
// and its picture's size from PipeWire, so a monitor moved or resized while
// the cast runs shifts no coordinate of the others. GNOME ends the
// cast whenever the monitors are laid out anew: a cast that ends on another
// layout than it started on (as Xwayland shows it then, or a few seconds
// later: it may hear of the layout after the cast ended) is asked for again,
// with the kept permission alone, so that no dialog comes up.
//
// A change feed by nature: PipeWire brings a buffer when the screen or the
// pointer changed. The program is told only when the pointer moved, or when
// the pixel or the square it last read reads otherwise from the new picture;
// where the compositor says what it redrew (damage metadata), a picture
// redrawn elsewhere is not even read. The pointer is taken when it is told,
// so every read until the next news sees the same place.
//
// Not implemented: DMA buffers (they need a GPU to read), buffers without
// PipeWire's busy count (the compositor could write one while it is read),
// and the crop metadata compositors may send. Never done: casting a monitor added
// after the start (GNOME would ask the user again: its pixels are unreadable
// until the program starts again), and asking again once the user has stopped
// the sharing.
#pragma once

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/portal/cast_streams.h"
#include "platform/win32/portal/kept_reads.h"
#include "platform/win32/portal/portal_answers.h"
#include "platform/win32/portal/stream_monitors.h"
#include "platform/win32/screen_source.h"

namespace portal {

struct Granted;
struct Refusal;
class ScreenCastRequest;

class CastSource : public win32::ScreenSource {
public:
    // The compositor's layout as Xwayland shows it, in its units.
    using Monitor = XwaylandMonitor;
    struct Layout {
        int32_t primary_x = 0, primary_y = 0;
        std::vector<Monitor> monitors;
        bool operator==(const Layout&) const = default;
    };

    struct Hooks {
        std::function<Layout()> layout;
        std::function<void()> changed;  // the pointer moved, or what was read changed
        std::function<void()> running;  // the cast was granted and connected
        std::function<void(const std::string& reason)> refused;
        std::function<void()> ended;  // the cast had run and stopped
    };

    // Asks the portal at once; its answers come through the hooks, later.
    CastSource(win32::EventLoop& loop, Hooks hooks);
    ~CastSource() override;

    // Where the newest report put the pointer; false before the first and
    // after the cast ended.
    bool cursor(win32::POINT* point) override;
    // The streams' newest pictures; the unreadable pixel before the first
    // picture and after the cast ended.
    win32::HDC context() override;

private:
    // `again`: after a cast ended on a new layout.
    void ask(bool again);
    void granted(const Granted& granted);
    void refused(const Refusal& refusal);
    void take_news();
    // Each stream's monitor, its top-left device pixel from the primary's.
    std::vector<win32::POINT> origins() const;
    void end();
    // The layout differs from the one the cast started on.
    bool relaid() const;
    void ask_again();

    win32::EventLoop& m_loop;
    Hooks m_hooks;
    std::unique_ptr<ScreenCastRequest> m_request;
    std::shared_ptr<CastStreams> m_streams;  // shared with the contexts that read it
    bool m_asked_again = false;
    Layout m_layout_granted;                            // as the cast started
    std::vector<CastStream> m_granted;                  // each stream's monitor as the portal placed it
    std::vector<std::optional<unsigned long>> m_names;  // and as Xwayland names it, where found
    std::optional<win32::POINT> m_pointer;              // as last told
    KeptReads m_kept;                                   // what the program last read
    QTimer m_settling;                                  // from an end to the last look at the layout
    QTimer m_picture_check;                             // until every stream has sent a picture
};

}  // namespace portal
