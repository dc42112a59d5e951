/*
 * Asks, blocking for at most kAnswerMs, whether a ScreenCast portal is running that can report the
 * pointer as metadata.
 */
#include "platform/win32/session/cast_cursor_offer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "platform/win32/portal/portal_answers.h"

namespace session {
namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr uint32_t kCursorAsMetadata = 4;
// A running portal answers its properties at once.
constexpr int kAnswerMs = 2000;

}  // namespace

bool cast_tells_pointer() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no portal on the bus there is nothing to ask, and the answer is false.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(QString::fromLatin1(kPortal)).value()) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kPortal), QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << QStringLiteral("org.freedesktop.portal.ScreenCast");
    const QDBusReply<QVariantMap> reply = bus.call(call, QDBus::Block, kAnswerMs);
    // An error or a timeout counts as no pointer support; otherwise the cursor-mode bit that the
    // cast's handshake also requires decides.
    if (!reply.isValid()) return false;
    const std::optional<portal::Offered> offered = portal::offered_of(reply.value());
    return offered && (offered->cursor_modes & kCursorAsMetadata);
}

}  // namespace session
