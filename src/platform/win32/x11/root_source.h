// The screen of an X11 session: the root window's picture and the pointer,
// over our X connection, relative to the primary monitor.
//
// Driven by what changed: it keeps the pointer's place, the last pixel read
// and the last rectangle read, and asks the server again only once it has
// said that the pointer moved or was warped, that the monitors changed, or
// that something was drawn over what was kept. What was drawn is looked at at
// most once a frame, and what it covered of what was kept is read again: the
// program is told only when that now differs, so drawing elsewhere (our own
// readouts repainting, say) or drawing that left it as it was wakes no tick.
// A server without XInput 2.1, DAMAGE or RECORD tells nothing, nor does one
// whose colours come from a colour map: then every read asks.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/win32/gdi/raster.h"
#include "platform/win32/screen_source.h"
#include "platform/win32/x11/damage_watch.h"
#include "platform/win32/x11/warp_watch.h"
#include "platform/win32/x11/x11_connection.h"

namespace x11 {

class RootSource : public win32::ScreenSource {
public:
    RootSource(Connection& x, win32::EventLoop& loop, std::function<void()> changed);
    ~RootSource() override;
    RootSource(const RootSource&) = delete;
    RootSource& operator=(const RootSource&) = delete;

    // Whether changes are told, and what is kept can be trusted.
    bool tells_changes() const { return m_following; }

    bool cursor(win32::POINT* point) override;
    win32::HDC context() override;

    // A copy is asked for: it takes the pointer and the pixel as the server
    // has them now, whatever was kept.
    void forget() { forget_all(); }

    // Reads in the primary monitor's coordinates, as the contexts make them.
    DevivRef pixel(int32_t x, int32_t y);
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height);

private:
    void moved();
    void look_at(const RootArea& drawn);
    void forget_all();
    DevivRef read_pixel(int32_t root_x, int32_t root_y);
    gdi::Raster read_area(const RootArea& area);

    Connection& m_x;
    win32::EventLoop& m_loop;
    std::function<void()> m_changed;
    bool m_following = false;
    std::unique_ptr<WarpWatch> m_warps;
    std::unique_ptr<DamageWatch> m_damage;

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
