/*
 * Makes one portal call whose answer arrives as a Response signal on a Request object, and turns
 * its two possible endings into exactly one callback. The constructor subscribes to the predicted
 * request path before sending the call. on_reply either reports a call error or moves the
 * subscription to the path the portal actually returned. on_response delivers only a signal from
 * the current path, and m_finished, shared by both handlers, lets whichever ends the request first
 * win.
 */
#include "platform/win32/portal/portal_request.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace portal {
namespace {

constexpr char kRequest[] = "org.freedesktop.portal.Request";
const char* const kResponseSlot = SLOT(on_response(uint, QVariantMap));

}  // namespace

QDBusMessage portal_call(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, interface, method);
}

void close_session(const QString& session_handle) {
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kService, session_handle, QStringLiteral("org.freedesktop.portal.Session"),
                                       QStringLiteral("Close")),
        QDBus::NoBlock);
}

PortalRequest::PortalRequest(const QString& interface, const QString& method, QList<QVariant> arguments,
                             QVariantMap options, const QString& token, Answered answered, Failed failed,
                             QObject* parent)
    : QObject(parent), m_answered(std::move(answered)), m_failed(std::move(failed)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    options.insert(QStringLiteral("handle_token"), token);
    // The predicted path is the unique bus name without its leading ':' and with '.' turned to
    // '_', then the token: ':1.42' with token 'deviv3' gives
    // /org/freedesktop/portal/desktop/request/1_42/deviv3.
    listen(QString::fromLatin1(kPath) + "/request/" + bus.baseService().mid(1).replace('.', '_') + "/" + token);
    QDBusMessage message = portal_call(interface, method);
    arguments.append(options);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalRequest::on_reply);
}

void PortalRequest::listen(const QString& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only one path is subscribed at a time, so the old subscription is dropped before the new one
    // is made.
    if (!m_path.isEmpty()) bus.disconnect(kService, m_path, kRequest, "Response", this, kResponseSlot);
    m_path = path;
    bus.connect(kService, m_path, kRequest, "Response", this, kResponseSlot);
}

void PortalRequest::on_reply(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    // The Response came first, as D-Bus allows: this reply has nothing more to say.
    if (m_finished) return;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        m_finished = true;
        m_failed(reply.error().message());
        return;
    }
    // Portals older than the predictable request path name another one.
    if (reply.value().path() != m_path) listen(reply.value().path());
}

void PortalRequest::on_response(uint response, const QVariantMap& results) {
    // message() is the signal being delivered, as QDBusContext gives it; a Response from a path no
    // longer listened to is ignored.
    if (m_finished || message().path() != m_path) return;
    m_finished = true;
    m_answered(response, results);
}

}  // namespace portal
