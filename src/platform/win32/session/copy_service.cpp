/*
 * Exports Copy and Pick on the session bus, and asks for the name only once the object is
 * exported. A Copy's reply is held in m_waiting until take_press answers every waiting call after
 * the copying tick, or refuse answers them with the refusal. A refusal is kept for good and makes
 * both methods fail at once. Pick always answers straight away, from what the pick hook returns.
 */
#include "platform/win32/session/copy_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <utility>

namespace session {

CopyService::CopyService(std::function<void()> asked, std::function<bool()> pick)
    : m_asked(std::move(asked)), m_pick(std::move(pick)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus nothing is exported, m_registered stays false and the destructor does nothing.
    if (!bus.isConnected()) return;  // no session bus: Space alone copies
    m_registered = bus.registerObject(session_bus::kPath, this, QDBusConnection::ExportAllSlots);
    // QueueService waits behind an existing owner instead of failing.
    if (m_registered)
        bus.interface()->registerService(session_bus::kName, QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
}

CopyService::~CopyService() {
    if (!m_registered) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(session_bus::kName);
    bus.unregisterObject(session_bus::kPath);
}

void CopyService::Copy(const QDBusMessage& message) {
    // A delayed reply stops Qt answering when the slot returns, so the reply can be sent later
    // from take_press or refuse.
    message.setDelayedReply(true);
    if (!m_refusal.isEmpty()) {
        QDBusConnection::sessionBus().send(message.createErrorReply(QDBusError::Failed, m_refusal));
        return;
    }
    // Repeated calls each wait and are all answered by the same press.
    m_waiting.push_back(message);
    m_asked();
}

void CopyService::Pick(const QDBusMessage& message) {
    message.setDelayedReply(true);
    QDBusMessage reply = message.createReply();
    if (!m_refusal.isEmpty())
        reply = message.createErrorReply(QDBusError::Failed, m_refusal);
    else if (!m_pick())
        reply = message.createErrorReply(
            QDBusError::NotSupported, QStringLiteral("on this desktop the readouts follow the pointer without a pick"));
    QDBusConnection::sessionBus().send(reply);
}

bool CopyService::take_press() {
    if (m_waiting.empty()) return false;
    // Sent from the event loop, after the tick that took the press has copied.
    QMetaObject::invokeMethod(
        this,
        [waiting = std::exchange(m_waiting, {})] {
            for (const QDBusMessage& call : waiting) QDBusConnection::sessionBus().send(call.createReply());
        },
        Qt::QueuedConnection);
    return true;
}

void CopyService::refuse(const std::string& reason) {
    m_refusal = QString::fromStdString(reason);
    // Calls waiting at the moment of refusal get the same error as any later call.
    for (const QDBusMessage& call : std::exchange(m_waiting, {}))
        QDBusConnection::sessionBus().send(call.createErrorReply(QDBusError::Failed, m_refusal));
}

}  // namespace session
