// The screen as a Wayland session casts it through the ScreenCast portal.
//
// On Xwayland, which is rootless, X11 sees neither the pixels of the screen nor
// the pointer outside its own windows. There the screen reads of the win32
// operations (GetCursorPos, GetDC of the screen as a source for GetPixel and
// StretchBlt) come from here instead; windows, keys, the topmost band and the
// clipboard stay on X11.
//
// Coordinates are the X11 backend's: from the primary monitor's top-left (the
// primary as Xwayland's RandR names it), each stream's pixels placed at its
// monitor's position in the compositor's layout. A stream pixel is a device
// pixel, so on a scaled monitor the readouts name device pixels as on X11.
//
// Not implemented: DMA buffers (they need a GPU to read), monitors added after
// the start (the permission names the monitors there were), and the crop and
// damage metadata compositors may send. Never done: asking again once the
// user has stopped the sharing.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32/portal/cast_layout.h"
#include "platform/win32/portal/cast_streams.h"
#include "platform/win32/win32.h"

namespace portal {

struct Granted;
struct Refusal;
class ScreenCastRequest;

class CastScreen {
public:
    // The session's cast, asked for on first use. Nothing on an X11 session,
    // and once the desktop has refused: X11 is then read as before.
    static CastScreen* get();

    // Where the pointer is, once a stream has seen it.
    bool cursor(win32::POINT* point);
    // A context reading the streams' newest pictures; the unreadable pixel
    // before the first picture and after the cast ended.
    win32::HDC context();

private:
    CastScreen();
    ~CastScreen();
    void granted(const Granted& granted);
    void refused(const Refusal& refusal);
    // Each stream's monitor from the primary's top-left.
    std::vector<win32::POINT> origins() const;
    void end();
    void drop_ended_streams();

    std::unique_ptr<ScreenCastRequest> m_request;
    std::shared_ptr<CastStreams> m_streams;  // shared with the contexts that read it
    std::vector<win32::POINT> m_positions;  // each stream's monitor in the compositor's layout
    bool m_refused = false;
};

}  // namespace portal
