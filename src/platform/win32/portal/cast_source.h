// The screen as a Wayland session casts it through the ScreenCast portal.
//
// On Xwayland, which is rootless, X11 sees neither the pixels of the screen nor
// the pointer outside its own windows. There the screen reads of the win32
// operations (GetCursorPos, GetDC of the screen as a source for GetPixel and
// StretchBlt) come from here instead; windows, keys, the topmost band and the
// clipboard stay on X11.
//
// Coordinates are the X11 backend's: from the primary monitor's top-left (the
// primary as Xwayland's RandR names it, handed in), each stream's pixels
// placed at its monitor's position in the compositor's layout. A stream pixel
// is a device pixel, so on a scaled monitor the readouts name device pixels as
// on X11.
//
// A change feed by nature: PipeWire brings a buffer when the screen or the
// pointer changed, and only then is the program told. The pointer is taken
// when it is told, so every read until the next news sees the same place.
//
// Not implemented: DMA buffers (they need a GPU to read), monitors added after
// the start (the permission names the monitors there were), and the crop and
// damage metadata compositors may send. Never done: asking again once the
// user has stopped the sharing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/portal/cast_streams.h"
#include "platform/win32/screen_source.h"

namespace portal {

struct Granted;
struct Refusal;
class ScreenCastRequest;

class CastSource : public win32::ScreenSource {
public:
    struct Hooks {
        std::function<win32::POINT()> primary_origin;  // in the compositor's layout
        std::function<void()> changed;                 // a picture or the pointer came
        std::function<void()> running;                 // the cast was granted and connected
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
    void granted(const Granted& granted);
    void refused(const Refusal& refusal);
    void take_news();
    // Each stream's monitor from the primary's top-left.
    std::vector<win32::POINT> origins() const;
    void end();

    win32::EventLoop& m_loop;
    Hooks m_hooks;
    std::unique_ptr<ScreenCastRequest> m_request;
    std::shared_ptr<CastStreams> m_streams;  // shared with the contexts that read it
    std::vector<win32::POINT> m_positions;   // each stream's monitor in the compositor's layout
    std::optional<win32::POINT> m_pointer;   // as last told
};

}  // namespace portal
