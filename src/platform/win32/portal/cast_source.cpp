#include "platform/win32/portal/cast_source.h"

#include "platform/win32/portal/cast_layout.h"
#include "platform/win32/portal/screencast_request.h"

namespace portal {

CastSource::CastSource(win32::EventLoop& loop, Hooks hooks)
    : m_loop(loop), m_hooks(std::move(hooks)),
      m_request(std::make_unique<ScreenCastRequest>([this](const Granted& granted) { this->granted(granted); },
                                                    [this](const Refusal& refusal) { refused(refusal); })) {}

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
    for (const CastStream& stream : granted.streams) m_positions.push_back({stream.x, stream.y});
    m_loop.watch(m_streams->news_fd(), [this] { take_news(); });
    // The user stopped the sharing: that is an answer, not asked again.
    m_request->when_closed([this] { end(); });
    m_hooks.running();
}

void CastSource::refused(const Refusal& refusal) { m_hooks.refused(refusal.reason); }

void CastSource::take_news() {
    if (!m_streams || !m_streams->take_news()) return;
    if (m_streams->ended()) {
        end();
        return;
    }
    std::vector<CursorReport> reports;
    for (std::size_t i = 0; i < m_streams->count(); ++i) reports.push_back(m_streams->cursor(i));
    win32::POINT point{};
    if (pointer_position(reports, origins(), &point)) m_pointer = point;
    m_hooks.changed();
}

void CastSource::end() {
    if (!m_streams) return;
    m_loop.unwatch(m_streams->news_fd());
    m_streams.reset();
    m_pointer.reset();
    m_request->close_session();
    m_hooks.ended();
}

std::vector<win32::POINT> CastSource::origins() const {
    const win32::POINT primary = m_hooks.primary_origin();
    std::vector<win32::POINT> origins;
    for (const win32::POINT& position : m_positions) origins.push_back({position.x - primary.x, position.y - primary.y});
    return origins;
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
    if (!m_streams) return new CastContext(nullptr, {});
    return new CastContext(m_streams, origins());
}

}  // namespace portal
