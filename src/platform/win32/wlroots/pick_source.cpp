/*
 * Runs a pick on wlroots compositors. connect binds the globals, and the constructor wires the
 * input hooks, the output changes and the display's fd into the event loop. start covers every
 * known output with an overlay and a capture. Input handlers only set flags and the pointer's
 * device place. drain reads a batch and then ends the pick if Escape or a right click came in it;
 * a left click ends it on a zero timer once take_press is asked. Captures stay after the pick,
 * stopped, so cursor and context keep reading the last pictures, each at its output's device
 * origin.
 */
#include "platform/win32/wlroots/pick_source.h"

#include <wayland-client.h>

#include <algorithm>
#include <utility>

#include "platform/win32/gdi/objects.h"
#include "platform/win32/portal/cast_layout.h"
#include "platform/win32/wlroots/device_pixel.h"
#include "platform/win32/wlroots/output.h"
#include "platform/win32/wlroots/overlay.h"
#include "platform/win32/wlroots/pick_input.h"
#include "platform/win32/wlroots/screencopy.h"
#include "platform/win32/wlroots/shm_buffer.h"
#include "platform/win32/wlroots/wayland_globals.h"

namespace wlroots {
namespace {

// A picture with its output's top-left device pixel; a null picture is skipped by both reads.
struct Placed {
    const Picture* picture;
    win32::POINT origin;
};

// The outputs' newest pictures at their places; what the program reads
// through it is kept, to be compared with the pictures to come.
class PicturesContext : public gdi::ScreenContext {
public:
    PicturesContext(std::vector<Placed> placed, portal::KeptReads* kept) : m_placed(std::move(placed)), m_kept(kept) {}

    // The first picture that contains the point gives the colour, and a point on none gives
    // CLR_INVALID. With origins (0,0) and (1920,0), x = 2000 reads the second picture at column
    // 80.
    DevivRef pixel(int32_t x, int32_t y) override {
        DevivRef colour = CLR_INVALID;
        for (const Placed& p : m_placed) {
            if (!p.picture || !p.picture->contains(x - p.origin.x, y - p.origin.y)) continue;
            colour = p.picture->at(x - p.origin.x, y - p.origin.y);
            break;
        }
        if (m_kept) m_kept->note_pixel(x, y, colour);
        return colour;
    }

    // Off every output is black, as off the X11 root.
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height) override {
        // Each picture writes only the part clip finds inside both it and the asked rectangle. Its
        // columns and rows are moved into the raster by adding its origin and subtracting x and y.
        gdi::Raster copy(width, height);
        for (const Placed& p : m_placed) {
            if (!p.picture) continue;
            const gdi::Edges on =
                gdi::clip(x - p.origin.x, y - p.origin.y, width, height, p.picture->width, p.picture->height);
            for (int32_t row = on.top; row < on.bottom; ++row)
                for (int32_t column = on.left; column < on.right; ++column)
                    copy.set(column + p.origin.x - x, row + p.origin.y - y, p.picture->at(column, row));
        }
        // Reads made through context() are noted; the context built in arrived passes null and
        // notes nothing.
        if (m_kept) m_kept->note_area(x, y, copy);
        return copy;
    }

private:
    std::vector<Placed> m_placed;
    portal::KeptReads* m_kept;
};

}  // namespace

std::unique_ptr<PickSource> PickSource::connect(win32::EventLoop& loop, Hooks hooks) {
    std::unique_ptr<Globals> globals = Globals::connect();
    if (!globals) return nullptr;
    // Built with new rather than make_unique because the constructor is private.
    return std::unique_ptr<PickSource>(new PickSource(loop, std::move(hooks), std::move(globals)));
}

PickSource::PickSource(win32::EventLoop& loop, Hooks hooks, std::unique_ptr<Globals> globals)
    : m_loop(loop), m_hooks(std::move(hooks)), m_globals(std::move(globals)) {
    m_input = std::make_unique<PickInput>(
        *m_globals, PickInput::Hooks{
                        // What comes after the pick's end, in the same batch, is not the pick's.
                        .moved =
                            [this](wl_surface* surface, double x, double y) {
                                if (!m_events_end) moved(surface, x, y);
                            },
                        .pressed =
                            [this](PickInput::Button button) {
                                if (m_events_end) return;
                                // A right click ends the pick like Escape: it only sets a flag,
                                // acted on once drain has handled the whole batch.
                                if (button == PickInput::Button::right) {
                                    m_events_end = true;
                                    return;
                                }
                                // A left press is both a copy and the pick's end; take_press turns
                                // the end into the zero timer.
                                m_press = true;
                                m_click_ends = true;
                                m_hooks.changed();
                            },
                        .space =
                            [this](bool down) {
                                // A repeat of the same state does nothing. Only a press sets
                                // m_press; a release just ends the hold.
                                if (m_events_end || down == m_space) return;
                                m_space = down;
                                m_press = m_press || down;
                                m_hooks.changed();
                            },
                        .escape = [this] { m_events_end = true; },
                    });
    // One buffer shared by every overlay; start does nothing if it could not be made.
    m_clear = ShmBuffer::make(m_globals->shm(), 1, 1, 4, WL_SHM_FORMAT_ARGB8888);
    m_globals->when_outputs_change([this] { lay_overlays(); });
    m_globals->when_output_goes([this](const Output& output) { output_goes(output); });
    // A zero timer runs once the event being handled, the tick, is done.
    m_ending.setSingleShot(true);
    m_ending.setInterval(0);
    m_ending.callOnTimeout([this] { end(); });
    // drain runs each time the display's fd is ready.
    m_loop.watch(m_globals->fd(), [this] { drain(); });
}

PickSource::~PickSource() {
    // The fd is unwatched first so that no drain runs during teardown. The overlays go before the
    // clear buffer they show.
    m_loop.unwatch(m_globals->fd());
    m_overlays.clear();
    m_captures.clear();
    m_input.reset();
    m_clear.reset();
}

// A pick that the events end is ended once all of them are handled:
// libwayland 1.21 never frees a surface destroyed while an event that names
// it (a pointer's or a keyboard's leave, read in the same batch) is queued.
void PickSource::drain() {
    // Once the connection is lost, the globals are never read again.
    if (m_lost) return;
    const bool connected = m_globals->drain();
    // exchange tests and clears the flag together, so the next batch starts clean.
    if (std::exchange(m_events_end, false)) end();
    if (connected) return;
    m_lost = true;
    m_loop.unwatch(m_globals->fd());
    // A lost connection ends any pick before the lost hook runs.
    end();
    m_hooks.lost();
}

void PickSource::start() {
    // A second start during a pick is ignored, and without the clear buffer no overlay could show.
    if (m_lost || picking() || !m_clear) return;
    // The last pick's captures are dropped here rather than at its end, so its pictures stand
    // until a new pick starts.
    m_captures.clear();
    // Outputs not yet told both their place and their mode are left out here; lay_overlays can
    // cover them later.
    for (const std::unique_ptr<Output>& output : m_globals->outputs())
        if (output->known()) cover(*output);
    wl_display_flush(m_globals->display());
}

void PickSource::cover(Output& output) {
    // The capture and the overlay are added together, but origins() follows the order of
    // m_captures only.
    m_captures.push_back(std::make_unique<Capture>(
        *m_globals, output,
        [this](const Capture& capture, const portal::Redrawn& redrawn) { arrived(capture, redrawn); }));
    m_overlays.push_back(std::make_unique<Overlay>(*m_globals, output, m_clear->buffer()));
}

void PickSource::end() {
    m_ending.stop();
    // Clearing this keeps a later take_press from starting the timer again for a pick already
    // over.
    m_click_ends = false;
    // Emptying m_overlays is what makes picking() false.
    m_overlays.clear();
    // The captures are stopped but kept, for cursor and context after the pick.
    for (const std::unique_ptr<Capture>& capture : m_captures) capture->stop();
    m_space = false;
    wl_display_flush(m_globals->display());
}

// An output that came during a pick gets its overlay and its capture; one
// told anew keeps them.
void PickSource::lay_overlays() {
    if (!picking()) return;
    for (const std::unique_ptr<Output>& output : m_globals->outputs()) {
        // An output counts as covered when some overlay refers to the same Output object.
        const bool covered = std::any_of(m_overlays.begin(), m_overlays.end(), [&](const std::unique_ptr<Overlay>& o) {
            return &o->output() == output.get();
        });
        if (!covered && output->known()) cover(*output);
    }
}

void PickSource::output_goes(const Output& output) {
    // The overlay and the capture hold references to this Output, so both are removed while it
    // still exists.
    std::erase_if(m_overlays, [&](const std::unique_ptr<Overlay>& o) { return &o->output() == &output; });
    std::erase_if(m_captures, [&](const std::unique_ptr<Capture>& c) { return &c->output() == &output; });
}

std::vector<win32::POINT> PickSource::origins() const {
    std::vector<portal::CastMonitor> monitors;
    for (const std::unique_ptr<Capture>& capture : m_captures) {
        const OutputPlace& place = capture->output().place();
        monitors.push_back({place.x, place.y, place.width, place.height, place.device_width, place.device_height});
    }
    // The origins come back in the order of the monitors given, which is m_captures' order;
    // primary gives the reference top-left.
    return portal::device_origins(monitors, m_hooks.primary());
}

void PickSource::moved(wl_surface* surface, double x, double y) {
    const auto overlay = std::find_if(m_overlays.begin(), m_overlays.end(),
                                      [surface](const std::unique_ptr<Overlay>& o) { return o->surface() == surface; });
    // A surface that is not one of the current overlays, as after the pick has ended, is ignored.
    if (overlay == m_overlays.end()) return;
    const Output& output = (*overlay)->output();
    const auto capture = std::find_if(m_captures.begin(), m_captures.end(),
                                      [&](const std::unique_ptr<Capture>& c) { return &c->output() == &output; });
    if (capture == m_captures.end()) return;
    const OutputPlace& place = output.place();
    // Recomputed on each motion, since outputs may move. The capture's index in m_captures picks
    // its origin.
    const win32::POINT origin = origins()[static_cast<std::size_t>(capture - m_captures.begin())];
    // On an output of 3840 device pixels over 1920 layout units, with origin (1920,0), x = 100.25
    // gives 1920 + 200 = 2120.
    const win32::POINT point{origin.x + device_pixel(x, place.device_width, place.width),
                             origin.y + device_pixel(y, place.device_height, place.height)};
    // Motion within the same device pixel does not run changed.
    if (m_pointer && m_pointer->x == point.x && m_pointer->y == point.y) return;
    m_pointer = point;
    m_hooks.changed();
}

void PickSource::arrived(const Capture& capture, const portal::Redrawn& redrawn) {
    // Only the arriving capture's slot carries its redrawn area; the others stay default.
    std::vector<portal::Redrawn> redrawns(m_captures.size());
    std::vector<Placed> placed;
    const std::vector<win32::POINT> at = origins();
    for (std::size_t i = 0; i < m_captures.size(); ++i) {
        if (m_captures[i].get() == &capture) redrawns[i] = redrawn;
        placed.push_back({m_captures[i]->newest(), at[i]});
    }
    PicturesContext screen(std::move(placed), nullptr);
    // KeptReads compares the new pictures with what was last read, and its answer decides whether
    // changed runs.
    if (m_kept.changed(redrawns, at, screen)) m_hooks.changed();
}

bool PickSource::cursor(win32::POINT* point) {
    if (!m_pointer) return false;
    *point = *m_pointer;
    return true;
}

win32::HDC PickSource::context() {
    std::vector<Placed> placed;
    const std::vector<win32::POINT> at = origins();
    for (std::size_t i = 0; i < m_captures.size(); ++i) placed.push_back({m_captures[i]->newest(), at[i]});
    return new PicturesContext(std::move(placed), &m_kept);
}

// A left click's pick ends after the tick that copies.
bool PickSource::take_press() {
    // The flags are read once: a second ask neither starts the timer again nor reports the press
    // again.
    if (std::exchange(m_click_ends, false)) m_ending.start();
    return std::exchange(m_press, false);
}

}  // namespace wlroots
