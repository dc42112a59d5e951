/*
 * Gives a test the values a QVariantMap becomes after a real D-Bus round trip. A private
 * QDBusServer takes one peer connection and registers a Catcher at its root path. The sending
 * connection sends one method call carrying the map, and the event loop is pumped until the
 * Catcher holds the message. The Catcher's single slot is written by QtDBus and read by the test,
 * so a mutex guards it. ensure_application must run before any QtDBus object is made, and
 * pump_until is what lets the server's newConnection slot and the delivery run at all.
 */
#include "dbus_delivery.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>

#include <mutex>
#include <optional>

namespace dbus_test {
namespace {

// Connection name of the sending peer; the same name is passed to connectToPeer and later to
// disconnectFromPeer, which closes it.
constexpr char kPeer[] = "deviv-test-peer";

// QtDBus needs an application, one for the whole test program.
void ensure_application() {
    // Static, so the application is made once however many times this runs, and argc and argv
    // outlive it as QCoreApplication requires.
    static int argc = 1;
    static char name[] = "cast_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// The receiving end: QtDBus may hand it the call on a thread of its own.
class Catcher : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const std::lock_guard lock(m_mutex);
        // Only the latest message is kept, so a second call would replace the first; returning
        // true marks the call as handled.
        m_caught = message;
        return true;
    }
    std::optional<QDBusMessage> caught() const {
        const std::lock_guard lock(m_mutex);
        return m_caught;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<QDBusMessage> m_caught;
};

// Handles QtDBus's events until the condition holds; a loaded machine may be slow.
bool pump_until(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // Waits at most 50 ms for events each round, so the deadline is checked at least that
        // often even when nothing arrives.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

}  // namespace

QVariantMap delivered(const QVariantMap& sent) {
    ensure_application();
    QDBusServer server;
    Catcher catcher;
    bool listening = false;
    // The slot runs inside pump_until's processEvents; listening turns true only if the Catcher
    // was registered on the new connection.
    QObject::connect(&server, &QDBusServer::newConnection, [&](const QDBusConnection& connection) {
        listening = QDBusConnection(connection).registerVirtualObject(QStringLiteral("/"), &catcher);
    });
    QDBusConnection sender = QDBusConnection::connectToPeer(server.address(), QString::fromLatin1(kPeer));
    std::optional<QDBusMessage> caught;
    if (pump_until([&] { return listening; })) {
        // No service name, since a peer-to-peer connection has no bus to route by name.
        QDBusMessage call = QDBusMessage::createMethodCall(QString(), QStringLiteral("/"),
                                                           QStringLiteral("org.deviv.Test"), QStringLiteral("Take"));
        // The whole map goes as one a{sv} argument.
        call << sent;
        sender.send(call);
        // The assignment inside the condition leaves the last copy read in caught, so the result
        // survives the loop.
        pump_until([&] { return (caught = catcher.caught()).has_value(); });
    }
    // The sender is closed whether or not the call arrived; the server and Catcher go at the end
    // of scope.
    QDBusConnection::disconnectFromPeer(QString::fromLatin1(kPeer));
    if (!caught || caught->arguments().isEmpty()) {
        ADD_FAILURE() << "the values did not come through D-Bus";
        return {};
    }
    // The first argument arrives as a QDBusArgument holding the a{sv}; qdbus_cast demarshals it
    // into the map returned.
    return qdbus_cast<QVariantMap>(caught->arguments().front());
}

}  // namespace dbus_test
