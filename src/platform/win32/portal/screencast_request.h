// The ScreenCast portal's handshake over the session bus: a session, every
// monitor with the pointer as metadata, the user's permission (restored from
// an earlier start where the portal allows), the streams, and the PipeWire
// connection they come through. Every step waits for the portal's answer
// without blocking, so the windows show and tick while its dialog is up.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/portal/portal_answers.h"

namespace portal {

struct Granted {
    int remote_fd = -1;  // PipeWire's connection, ours to close
    std::vector<CastStream> streams;
};

// Why the desktop will not cast, in words for the user.
struct Refusal {
    std::string reason;
};

class PortalRequest;

class ScreenCastRequest : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const Granted&)>;
    using Failed = std::function<void(const Refusal&)>;

    // Starts at once; exactly one of the two is called, later, from the event
    // loop. `restore_only`: with the kept permission alone, never asking
    // afresh, refused when there is none or the portal no longer honours it.
    ScreenCastRequest(Done done, Failed failed, bool restore_only = false);

    // Called when the portal closes the session (the user stopped the sharing).
    void when_closed(std::function<void()> closed) { m_closed = std::move(closed); }

    // Ends the cast on the desktop's side too, so that it no longer says the
    // screen is being shared.
    void close_session();

private slots:
    void on_session_closed();

private:
    enum class Step { CreateSession, SelectSources, Start };

    void create_session();
    // Asks for one step; its answer goes to on_response.
    void request(Step step, const QString& method, QList<QVariant> arguments, QVariantMap options);
    void on_response(Step step, uint response, const QVariantMap& results);
    void open_remote(std::vector<CastStream> streams);
    void refuse(const std::string& reason);

    Done m_done;
    Failed m_failed;
    std::function<void()> m_closed;
    PortalRequest* m_request = nullptr;  // the step being asked, a child
    QString m_session;
    std::optional<std::string> m_token;
    int m_next_token = 0;
    bool m_restore_only = false;
    bool m_finished = false;
};

}  // namespace portal
