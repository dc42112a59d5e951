#include "platform/win32/portal/cast_screen.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/portal/cast_layout.h"
#include "platform/win32/portal/screencast_request.h"
#include "platform/win32/x11/x11_connection.h"

namespace portal {
namespace {

bool wayland_session() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

// Xwayland's root is the compositor's layout, so its primary monitor is where
// every coordinate counts from, as on X11.
win32::POINT primary_origin() {
    const x11::Connection* x = x11::Connection::get();
    return x ? win32::POINT{x->origin_x(), x->origin_y()} : win32::POINT{0, 0};
}

void tell(const QString& text) { std::fprintf(stderr, "deviv: %s\n", qPrintable(QString(text).replace("\n\n", " "))); }

// One box that does not hold the program up: the picker goes on ticking behind it.
void show_refusal(const Refusal& refusal) {
    const QString text = QStringLiteral(
                             "This Wayland desktop does not let deviv read the screen: %1.\n\n"
                             "deviv will show only what the windows of X11 programs show, and follow the pointer "
                             "only over them.")
                             .arg(QString::fromStdString(refusal.reason));
    tell(text);
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("deviv"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [box = QPointer<QMessageBox>(box)] { delete box; });
}

CastScreen*& instance() {
    static CastScreen* screen = nullptr;
    return screen;
}

}  // namespace

CastScreen* CastScreen::get() {
    static const bool asked = [] {
        if (!wayland_session() || !QCoreApplication::instance()) return true;
        instance() = new CastScreen;
        // Its PipeWire thread and its bus objects go before the application.
        qAddPostRoutine([] {
            delete instance();
            instance() = nullptr;
        });
        return true;
    }();
    (void)asked;
    CastScreen* screen = instance();
    return screen && !screen->m_refused ? screen : nullptr;
}

CastScreen::CastScreen()
    : m_request(std::make_unique<ScreenCastRequest>([this](const Granted& granted) { this->granted(granted); },
                                                    [this](const Refusal& refusal) { refused(refusal); })) {}

CastScreen::~CastScreen() = default;

void CastScreen::granted(const Granted& granted) {
    std::vector<uint32_t> nodes;
    for (const CastStream& stream : granted.streams) nodes.push_back(stream.node);
    m_streams = CastStreams::connect(granted.remote_fd, nodes);
    if (!m_streams) {
        m_request->close_session();
        refused({"PipeWire, which carries the screen cast, could not be reached"});
        return;
    }
    for (const CastStream& stream : granted.streams) m_positions.push_back({stream.x, stream.y});
    // The user stopped the sharing: that is an answer, not asked again.
    m_request->when_closed([this] { end(); });
}

void CastScreen::refused(const Refusal& refusal) {
    m_refused = true;
    show_refusal(refusal);
}

void CastScreen::end() {
    if (!m_streams) return;
    m_streams.reset();
    m_request->close_session();
    tell(QStringLiteral("the desktop has stopped sharing the screen; the readouts can no longer read it"));
}

void CastScreen::drop_ended_streams() {
    if (m_streams && m_streams->ended()) end();
}

std::vector<win32::POINT> CastScreen::origins() const {
    const win32::POINT primary = primary_origin();
    std::vector<win32::POINT> origins;
    for (const win32::POINT& position : m_positions) origins.push_back({position.x - primary.x, position.y - primary.y});
    return origins;
}

bool CastScreen::cursor(win32::POINT* point) {
    drop_ended_streams();
    if (!m_streams) return false;
    std::vector<CursorReport> reports;
    for (std::size_t i = 0; i < m_streams->count(); ++i) reports.push_back(m_streams->cursor(i));
    return pointer_position(reports, origins(), point);
}

// As fresh as the screen itself: the compositor casts a picture each time it
// repaints a monitor, and the screen changes only then, so the newest picture
// that has arrived is what the monitor shows now, give or take PipeWire's
// hand-over, well within one repaint. Each read takes the newest there is.
win32::HDC CastScreen::context() {
    drop_ended_streams();
    if (!m_streams) return new CastContext(nullptr, {});
    return new CastContext(m_streams, origins());
}

}  // namespace portal
