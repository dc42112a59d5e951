#include "platform/win32/portal/screencast_request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <fcntl.h>

#include "platform/win32/portal/restore_token.h"

namespace portal {
namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kScreenCast[] = "org.freedesktop.portal.ScreenCast";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kSession[] = "org.freedesktop.portal.Session";
const char* const kResponseSlot = SLOT(on_response(uint, QVariantMap));
const char* const kClosedSlot = SLOT(on_session_closed());

// The portal's numbers.
constexpr uint kMonitors = 1;
constexpr uint kCursorAsMetadata = 4;
constexpr uint kPersistUntilRevoked = 2;
constexpr uint kCancelled = 1;

constexpr char kMalformed[] = "its screen cast portal answered in a form deviv does not know";

QDBusMessage portal_call(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, interface, method);
}

}  // namespace

ScreenCastRequest::ScreenCastRequest(Done done, Failed failed, bool restore_only)
    : m_done(std::move(done)), m_failed(std::move(failed)), m_token(read_restore_token()),
      m_restore_only(restore_only) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Answered from the event loop like every other outcome.
    const auto refuse_later = [this](const char* reason) {
        QMetaObject::invokeMethod(this, [this, reason] { refuse(reason); }, Qt::QueuedConnection);
    };
    if (!bus.isConnected()) {
        refuse_later("there is no session bus to reach a portal through");
        return;
    }
    if (m_restore_only && !m_token) {
        refuse_later("no permission is kept");
        return;
    }
    // Whether there is a ScreenCast portal at all (a frontend without a
    // backend for it offers no sources), and one that can tell where the
    // pointer is (wlroots' cannot): without that no readout could follow it.
    QDBusMessage properties = portal_call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    properties << QString::fromLatin1(kScreenCast);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(properties), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *finished;
        const std::optional<Offered> offered = offered_of(reply.isError() ? QVariantMap() : reply.value());
        if (!offered)
            refuse(kMalformed);
        else if (!(offered->source_types & kMonitors))
            refuse("it offers no screen cast portal");
        else if (!(offered->cursor_modes & kCursorAsMetadata))
            refuse("its screen cast portal cannot tell where the pointer is");
        else
            create_session();
    });
}

void ScreenCastRequest::create_session() {
    request(Step::CreateSession, QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("deviv%1").arg(++m_next_token)}});
}

void ScreenCastRequest::request(Step step, const QString& method, QList<QVariant> arguments, QVariantMap options) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("deviv%1").arg(++m_next_token);
    options.insert(QStringLiteral("handle_token"), token);
    if (!m_request_path.isEmpty()) bus.disconnect(kService, m_request_path, kRequest, "Response", this, kResponseSlot);
    // The answer may come before the call returns: listen on the path the
    // portal will use before asking.
    m_request_path = QString::fromLatin1(kPath) + "/request/" + bus.baseService().mid(1).replace('.', '_') + "/" + token;
    bus.connect(kService, m_request_path, kRequest, "Response", this, kResponseSlot);
    m_step = step;
    m_request_token = token;
    QDBusMessage message = portal_call(kScreenCast, method);
    arguments.append(options);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, token](QDBusPendingCallWatcher* finished) { expect_no_error(token, finished); });
}

void ScreenCastRequest::expect_no_error(const QString& token, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    // The step's Response came first, as D-Bus allows: this reply has
    // nothing more to say.
    if (token != m_request_token) return;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        refuse("its screen cast portal failed (" + reply.error().message().toStdString() + ")");
        return;
    }
    // Portals older than the predictable request path name another one.
    if (reply.value().path() != m_request_path) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.disconnect(kService, m_request_path, kRequest, "Response", this, kResponseSlot);
        m_request_path = reply.value().path();
        bus.connect(kService, m_request_path, kRequest, "Response", this, kResponseSlot);
    }
}

void ScreenCastRequest::on_response(uint response, const QVariantMap& results) {
    // Only the step being asked is answered, once.
    if (m_finished || message().path() != m_request_path || m_request_token.isEmpty()) return;
    m_request_token.clear();
    if (response == kCancelled) {
        refuse("the screen sharing was cancelled");
        return;
    }
    if (response != 0) {
        // A remembered permission the portal no longer honours: ask once afresh.
        if (m_token && m_step != Step::CreateSession && !m_restore_only) {
            forget_restore_token();
            m_token.reset();
            close_session();
            create_session();
            return;
        }
        refuse("the desktop did not allow the screen to be shared");
        return;
    }
    switch (m_step) {
        case Step::CreateSession: {
            const std::optional<QString> session = session_handle_of(results);
            if (!session) {
                refuse(kMalformed);
                return;
            }
            m_session = *session;
            QDBusConnection::sessionBus().connect(kService, m_session, kSession, "Closed", this, kClosedSlot);
            QVariantMap options{{QStringLiteral("types"), kMonitors},
                                {QStringLiteral("multiple"), true},
                                {QStringLiteral("cursor_mode"), kCursorAsMetadata},
                                {QStringLiteral("persist_mode"), kPersistUntilRevoked}};
            if (m_token) options.insert(QStringLiteral("restore_token"), QString::fromStdString(*m_token));
            request(Step::SelectSources, QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(m_session))},
                    options);
            break;
        }
        case Step::SelectSources:
            request(Step::Start, QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(m_session)), QString()},
                    {});
            break;
        case Step::Start: {
            std::optional<Started> started = started_of(results);
            if (!started) {
                refuse(kMalformed);
                return;
            }
            // Each token is good for one start; the portal gives the next one here.
            if (started->restore_token) save_restore_token(*started->restore_token);
            open_remote(std::move(started->streams));
            break;
        }
    }
}

void ScreenCastRequest::open_remote(std::vector<CastStream> streams) {
    if (streams.empty()) {
        refuse("the desktop shared no monitor");
        return;
    }
    QDBusMessage message = portal_call(kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    message << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, streams = std::move(streams)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                const int fd = reply.isError() ? -1 : fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                if (fd < 0) {
                    refuse("its screen cast portal gave no connection to PipeWire");
                    return;
                }
                m_finished = true;
                m_done({fd, streams});
            });
}

void ScreenCastRequest::on_session_closed() {
    if (m_closed) m_closed();
}

void ScreenCastRequest::refuse(const std::string& reason) {
    if (m_finished) return;
    m_finished = true;
    close_session();
    m_failed({reason});
}

void ScreenCastRequest::close_session() {
    if (m_session.isEmpty()) return;
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(kService, m_session, kSession,
                                                                      QStringLiteral("Close")),
                                       QDBus::NoBlock);
    m_session.clear();
}

}  // namespace portal
