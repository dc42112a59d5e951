#include "platform/win32/portal/cast_source.h"

#include "platform/win32/portal/cast_layout.h"
#include "platform/win32/portal/screencast_request.h"

#include <chrono>

namespace portal {
namespace {

// Time enough for Xwayland to hear of a new layout on a loaded machine; the
// user who stopped the sharing is told that much later.
constexpr auto kLayoutSettles = std::chrono::seconds(5);

// Long enough for a stream's first picture on a loaded machine.
constexpr auto kPictureCheck = std::chrono::seconds(2);

// The screen as the program reads it, what it read kept to be compared with
// the pictures to come.
class KeepingContext : public gdi::ScreenContext {
public:
    KeepingContext(std::shared_ptr<const Pictures> pictures, std::vector<win32::POINT> origins, KeptReads& kept)
        : m_screen(std::move(pictures), std::move(origins)), m_kept(kept) {}

    DevivRef pixel(int32_t x, int32_t y) override {
        const DevivRef colour = m_screen.pixel(x, y);
        m_kept.note_pixel(x, y, colour);
        return colour;
    }
    gdi::Raster read(int32_t x, int32_t y, int32_t width, int32_t height) override {
        gdi::Raster pixels = m_screen.read(x, y, width, height);
        m_kept.note_area(x, y, pixels);
        return pixels;
    }

private:
    CastContext m_screen;
    KeptReads& m_kept;
};

}  // namespace

CastSource::CastSource(win32::EventLoop& loop, Hooks hooks) : m_loop(loop), m_hooks(std::move(hooks)) {
    m_settling.setSingleShot(true);
    m_settling.setInterval(kLayoutSettles);
    m_settling.callOnTimeout([this] { relaid() ? ask_again() : m_hooks.ended(); });
    m_picture_check.setInterval(kPictureCheck);
    m_picture_check.callOnTimeout([this] {
        if (!m_streams || !m_streams->ask_for_pictures()) m_picture_check.stop();
    });
    ask(false);
}

void CastSource::ask(bool again) {
    m_asked_again = again;
    m_request = std::make_unique<ScreenCastRequest>([this](const Granted& granted) { this->granted(granted); },
                                                    [this](const Refusal& refusal) { refused(refusal); }, again);
}

CastSource::~CastSource() {
    if (m_streams) m_loop.unwatch(m_streams->news_fd());
}

void CastSource::granted(const Granted& granted) {
    std::vector<uint32_t> nodes;
    for (const CastStream& stream : granted.streams) nodes.push_back(stream.node);
    m_streams = CastStreams::connect(granted.remote_fd, nodes);
    if (!m_streams) {
        m_request->close_session();
        refused({"PipeWire, which carries the screen cast, could not be reached"});
        return;
    }
    m_granted = granted.streams;
    m_layout_granted = m_hooks.layout();
    m_names = stream_monitors(m_granted, m_layout_granted.monitors);
    m_loop.watch(m_streams->news_fd(), [this] { take_news(); });
    // The sharing stopped: by the user, an answer, not asked again; see end().
    m_request->when_closed([this] { end(); });
    m_picture_check.start();
    m_hooks.running();
}

void CastSource::refused(const Refusal& refusal) {
    // Asked again without the user: the cast has ended as far as the user knows.
    if (m_asked_again)
        m_hooks.ended();
    else
        m_hooks.refused(refusal.reason);
}

void CastSource::take_news() {
    if (!m_streams || !m_streams->take_news()) return;
    if (m_streams->ended()) {
        end();
        return;
    }
    std::vector<CursorReport> reports;
    std::vector<PictureSize> pictures;
    for (std::size_t i = 0; i < m_streams->count(); ++i) {
        reports.push_back(m_streams->cursor(i));
        pictures.push_back(m_streams->picture_size(i));
    }
    const std::vector<win32::POINT> placed = origins();
    win32::POINT point{};
    bool moved = false;
    if (pointer_position(reports, placed, pictures, &point)) {
        moved = !m_pointer || m_pointer->x != point.x || m_pointer->y != point.y;
        m_pointer = point;
    }
    std::vector<Redrawn> redrawn;
    for (std::size_t i = 0; i < m_streams->count(); ++i) redrawn.push_back(m_streams->take_redrawn(i));
    CastContext screen(m_streams, placed);
    if (m_kept.changed(redrawn, placed, screen) || moved) m_hooks.changed();
}

void CastSource::end() {
    if (!m_streams) return;
    m_loop.unwatch(m_streams->news_fd());
    m_streams.reset();
    m_pointer.reset();
    m_request->close_session();
    // GNOME stops every cast on a new layout; a user who stops it changes none.
    // Xwayland may show the new layout only after the cast has ended: it is
    // looked at once more a while later before the end counts.
    if (relaid()) {
        ask_again();
        return;
    }
    m_settling.start();
}

bool CastSource::relaid() const { return m_hooks.layout() != m_layout_granted; }

void CastSource::ask_again() {
    m_settling.stop();
    // May be called from the request's own signal: it goes once that returns.
    m_request.release()->deleteLater();
    ask(true);
}

std::vector<win32::POINT> CastSource::origins() const {
    const Layout layout = m_hooks.layout();
    std::vector<CastMonitor> monitors;
    for (std::size_t i = 0; i < m_granted.size(); ++i) {
        const PictureSize picture = m_streams->picture_size(i);
        // Where Xwayland does not show the monitor, the portal's word holds;
        // without a size there, the monitor is taken as unscaled.
        const CastStream& granted = m_granted[i];
        CastMonitor monitor{granted.x, granted.y, granted.width, granted.height, picture.width, picture.height};
        if (granted.width <= 0 || granted.height <= 0) monitor.width = picture.width, monitor.height = picture.height;
        for (const Monitor& m : layout.monitors)
            if (m_names[i] == m.name) monitor = {m.x, m.y, m.width, m.height, picture.width, picture.height};
        monitors.push_back(monitor);
    }
    return device_origins(monitors, {layout.primary_x, layout.primary_y});
}

bool CastSource::cursor(win32::POINT* point) {
    if (!m_pointer) return false;
    *point = *m_pointer;
    return true;
}

// As fresh as the screen itself: the compositor casts a picture each time it
// repaints a monitor, and the screen changes only then, so the newest picture
// that has arrived is what the monitor shows now, give or take PipeWire's
// hand-over, well within one repaint. Each read takes the newest there is.
win32::HDC CastSource::context() {
    if (!m_streams) return new KeepingContext(nullptr, {}, m_kept);
    return new KeepingContext(m_streams, origins(), m_kept);
}

}  // namespace portal
