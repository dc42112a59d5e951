// One call of a portal method that answers through a Request object's
// Response signal, as the portals' handshakes are made of. The answer may
// come before the call returns, so it is listened for on the path the portal
// will use before the call is made.
#pragma once

#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QDBusPendingCallWatcher;

namespace portal {

inline constexpr char kService[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPath[] = "/org/freedesktop/portal/desktop";

// A call of a portal method on the portal's one object.
QDBusMessage portal_call(const QString& interface, const QString& method);

// Asks the portal to close a session of ours; no answer is waited for.
void close_session(const QString& session_handle);

class PortalRequest : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    using Answered = std::function<void(uint response, const QVariantMap& results)>;
    using Failed = std::function<void(const QString& error)>;

    // Calls at once, the handle token added to the options (the last
    // argument); exactly one of the two is called later, from the event loop.
    // Given back with deleteLater: it may be answering when its owner is done with it.
    PortalRequest(const QString& interface, const QString& method, QList<QVariant> arguments, QVariantMap options,
                  const QString& token, Answered answered, Failed failed, QObject* parent);

private slots:
    void on_response(uint response, const QVariantMap& results);

private:
    void listen(const QString& path);
    void on_reply(QDBusPendingCallWatcher* watcher);

    Answered m_answered;
    Failed m_failed;
    QString m_path;  // the Request object's
    bool m_finished = false;
};

}  // namespace portal
