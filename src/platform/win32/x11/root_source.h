// The screen of an X11 session: the root window's picture and the pointer,
// over our X connection, relative to the primary monitor.
//
// Driven by what changed: it keeps the pointer's place, the last pixel read
// and the last rectangle read, and asks the server again only once it has
// said that the pointer moved, that something was drawn over what was kept,
// or that the monitors changed. Only then is the program told, so damage
// elsewhere (our own readouts repainting, say) wakes no tick. A server
// without XInput 2.1 or DAMAGE tells nothing: then every read asks.
#pragma once

#include <functional>
#include <optional>

#include "platform/win32/gdi/raster.h"
#include "platform/win32/screen_source.h"
#include "platform/win32/x11/x11_connection.h"

namespace x11 {

class RootSource : public win32::ScreenSource {
public:
    RootSource(Connection& x, std::function<void()> changed);

    // Whether changes are told, and what is kept can be trusted.
    bool tells_changes() const { return m_following; }

    bool cursor(win32::POINT* point) override;
    win32::HDC context() override;

    // Reads in the primary monitor's coordinates, as the contexts make them.
    DevivRef pixel(int32_t x, int32_t y);
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height);

private:
    void drawn(const RootArea& area);
    void forget_all();

    Connection& m_x;
    std::function<void()> m_changed;
    bool m_following = false;

    // Kept in root coordinates, so that they hold whatever the primary is.
    struct Pointer {
        int32_t x, y;
    };
    struct Pixel {
        int32_t x, y;
        DevivRef colour;
    };
    struct Area {
        RootArea area;
        gdi::Raster pixels;
    };
    std::optional<Pointer> m_pointer;
    std::optional<Pixel> m_pixel;
    std::optional<Area> m_area;
};

}  // namespace x11
