/*
 * Drives the ScreenCast portal's steps one at a time: a property check, CreateSession,
 * SelectSources, Start, then OpenPipeWireRemote, each sent only after the previous answer has
 * arrived. Each step is a PortalRequest whose answer goes by its Step to on_response, which starts
 * the next one, and every failure goes through refuse. Once m_done or m_failed has run, m_finished
 * drops any later answer. The kept token is read at construction, offered to SelectSources,
 * replaced by the one Start returns, and forgotten when the portal rejects it.
 */
#include "platform/win32/portal/screencast_request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <fcntl.h>

#include "platform/win32/portal/portal_request.h"
#include "platform/win32/portal/restore_token.h"

namespace portal {
namespace {

constexpr char kScreenCast[] = "org.freedesktop.portal.ScreenCast";
constexpr char kSession[] = "org.freedesktop.portal.Session";
const char* const kClosedSlot = SLOT(on_session_closed());

// The portal's numbers.
constexpr uint kMonitors = 1;
// Bit values of the portal's cursor_mode and persist_mode options; a response code of 1 means the
// user cancelled.
constexpr uint kCursorAsMetadata = 4;
constexpr uint kPersistUntilRevoked = 2;
constexpr uint kCancelled = 1;

constexpr char kMalformed[] = "its screen cast portal answered in a form deviv does not know";

}  // namespace

ScreenCastRequest::ScreenCastRequest(Done done, Failed failed, bool restore_only)
    : m_done(std::move(done)), m_failed(std::move(failed)), m_token(read_restore_token()),
      m_restore_only(restore_only) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Answered from the event loop like every other outcome.
    const auto refuse_later = [this](const char* reason) {
        // Queued so a refusal never runs inside the constructor, before the caller has even
        // received the object.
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
        // A failed GetAll is read as an empty map, in which, as offered_of reads it, a missing
        // property offers nothing.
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
    // The session token and every request token come from one counter, so none repeats: deviv1 for
    // the session, then deviv2 for this request.
    request(Step::CreateSession, QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("deviv%1").arg(++m_next_token)}});
}

void ScreenCastRequest::request(Step step, const QString& method, QList<QVariant> arguments, QVariantMap options) {
    // Only one step is outstanding at a time; the previous request has already answered, and
    // deleteLater lets it finish the callback that led here.
    if (m_request) m_request->deleteLater();  // answered: the step before
    m_request = new PortalRequest(
        kScreenCast, method, std::move(arguments), std::move(options), QStringLiteral("deviv%1").arg(++m_next_token),
        [this, step](uint response, const QVariantMap& results) { on_response(step, response, results); },
        [this](const QString& error) { refuse("its screen cast portal failed (" + error.toStdString() + ")"); },
        this);
}

void ScreenCastRequest::on_response(Step step, uint response, const QVariantMap& results) {
    if (m_finished) return;
    if (response == kCancelled) {
        refuse("the screen sharing was cancelled");
        return;
    }
    if (response != 0) {
        // A remembered permission the portal no longer honours: ask once afresh.
        if (m_token && step != Step::CreateSession && !m_restore_only) {
            forget_restore_token();
            m_token.reset();
            close_session();
            create_session();
            return;
        }
        refuse("the desktop did not allow the screen to be shared");
        return;
    }
    switch (step) {
        case Step::CreateSession: {
            const std::optional<QString> session = session_handle_of(results);
            if (!session) {
                refuse(kMalformed);
                return;
            }
            m_session = *session;
            // Listening for Closed lets the user's stopping of the sharing reach m_closed, even
            // after m_done has run.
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
            // Start takes the session and a parent window identifier; the empty string names no
            // window.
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
                // The descriptor is duplicated with close-on-exec, so the one Granted hands over
                // stays open once the reply is gone.
                const int fd = reply.isError() ? -1 : fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                if (fd < 0) {
                    refuse("its screen cast portal gave no connection to PipeWire");
                    return;
                }
                // Set before m_done, so that any later answer or refusal does nothing.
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
    // Closing first means a refused cast does not leave the session open on the desktop's side.
    close_session();
    m_failed({reason});
}

void ScreenCastRequest::close_session() {
    // Clearing the handle makes a second close, from refuse and then from the owner, send nothing.
    if (m_session.isEmpty()) return;
    portal::close_session(m_session);
    m_session.clear();
}

}  // namespace portal
