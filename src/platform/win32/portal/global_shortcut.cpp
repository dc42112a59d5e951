/*
 * Registers one shortcut with the desktop's GlobalShortcuts portal over the session bus and
 * reports its presses, releases and end through the hooks. The steps run as a chain of answers:
 * the constructor asks whether the portal has the interface, and only an answer leads to
 * CreateSession, whose answer leads to ListShortcuts, and then to BindShortcuts when our id is not
 * listed. Each step goes through request(), which keeps one PortalRequest at a time and turns a
 * refusal or an error into end(). end() runs once, closes the session and calls the ended hook,
 * after which signals and late answers are ignored.
 */
#include "platform/win32/portal/global_shortcut.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win32/portal/portal_answers.h"
#include "platform/win32/portal/portal_request.h"

namespace portal {
namespace {

constexpr char kGlobalShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kSessionToken[] = "deviv";

constexpr char kMalformed[] = "the desktop's shortcut portal answered in a form deviv does not know";
constexpr char kNotGiven[] = "the desktop gave deviv no shortcut for copying";

// A shortcut as the portal takes it: (sa{sv}).
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const ShortcutEntry& entry) {
    out.beginStructure();
    out << entry.id << entry.properties;
    out.endStructure();
    return out;
}

// Never called: QtDBus registers a type only with both directions.
const QDBusArgument& operator>>(const QDBusArgument& in, ShortcutEntry& entry) {
    in.beginStructure();
    in >> entry.id >> entry.properties;
    in.endStructure();
    return in;
}

// Both types are registered before the list is wrapped, so that QtDBus can marshal it as
// a(sa{sv}); the result holds one entry, the binding's id with its description and preferred
// trigger.
QVariant shortcut_list(const GlobalShortcut::Binding& binding) {
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    const QVariantMap properties{{QStringLiteral("description"), binding.description},
                                 {QStringLiteral("preferred_trigger"), binding.preferred_trigger}};
    return QVariant::fromValue(QList<ShortcutEntry>{{binding.id, properties}});
}

}  // namespace

GlobalShortcut::GlobalShortcut(Binding binding, Hooks hooks)
    : m_binding(std::move(binding)), m_hooks(std::move(hooks)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus nothing is asked and no hook is ever called, ended included.
    if (!bus.isConnected()) return;
    // Whether the portal offers the interface at all: the 1.16 frontend
    // does only while a backend of the desktop's implements it.
    QDBusMessage version = portal_call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    version << QString::fromLatin1(kGlobalShortcuts) << QStringLiteral("version");
    // The watcher is a child of this object, so it goes with it if no answer comes first.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(version), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // An error, such as a portal without the interface, leaves the shortcut absent without
        // calling ended.
        if (QDBusPendingReply<QDBusVariant>(*finished).isError()) return;
        create_session();
    });
}

GlobalShortcut::~GlobalShortcut() {
    if (!m_session.isEmpty()) close_session(m_session);
}

void GlobalShortcut::create_session() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Set up before any request, so that a portal that goes away at any step ends the shortcut.
    auto* portal = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(portal, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { end("the desktop's portal has gone, and with it deviv's shortcut for copying"); });
    // Before asking: a press may come as soon as the session is there.
    bus.connect(kService, kPath, kGlobalShortcuts, "Activated", this, SLOT(on_activated(QDBusMessage)));
    bus.connect(kService, kPath, kGlobalShortcuts, "Deactivated", this, SLOT(on_deactivated(QDBusMessage)));
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QString::fromLatin1(kSessionToken)},
             {QStringLiteral("shortcuts"), shortcut_list(m_binding)}},
            [this](const QVariantMap& results) {
                // The handle may come as an object path or as a string naming one.
                const std::optional<QString> session = session_handle_of(results);
                if (!session) {
                    end(kMalformed);
                    return;
                }
                m_session = *session;
                // A session the desktop closes by itself reaches on_session_closed through this
                // signal.
                QDBusConnection::sessionBus().connect(kService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                                                      QStringLiteral("Closed"), this, SLOT(on_session_closed()));
                list_shortcuts();
            });
}

// Bound at an earlier start, the desktop lists it already.
void GlobalShortcut::list_shortcuts() {
    request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_session))}, {},
            [this](const QVariantMap& results) {
                const std::optional<std::vector<QString>> ids = shortcut_ids_of(results);
                // Our id already listed means nothing more to ask; a list without it leads to
                // binding.
                if (!ids)
                    end(kMalformed);
                else if (std::find(ids->begin(), ids->end(), m_binding.id) == ids->end())
                    bind_shortcuts();
            });
}

void GlobalShortcut::bind_shortcuts() {
    // The empty string is the parent window argument: no window is named.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), shortcut_list(m_binding), QString()}, {},
            [this](const QVariantMap& results) {
                const std::optional<std::vector<QString>> ids = shortcut_ids_of(results);
                if (!ids)
                    end(kMalformed);
                else if (std::find(ids->begin(), ids->end(), m_binding.id) == ids->end())
                    end(kNotGiven);
            });
}

void GlobalShortcut::request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                             std::function<void(const QVariantMap&)> answered) {
    // Deleted later, not now: request() is called from within the previous request's answer, and
    // deleting that object here would destroy it while its callback runs.
    if (m_request) m_request->deleteLater();  // answered: the step before
    m_request = new PortalRequest(
        kGlobalShortcuts, method, std::move(arguments), std::move(options),
        QStringLiteral("devivshortcut%1").arg(++m_next_token),
        [this, answered = std::move(answered)](uint response, const QVariantMap& results) {
            // Answers arriving after end() are dropped, so no hook runs after ended.
            if (m_ended) return;
            // Any response other than 0, such as a user's cancel, ends the shortcut.
            if (response != 0)
                end(kNotGiven);
            else
                answered(results);
        },
        [this](const QString& error) {
            end("the desktop's shortcut portal failed (" + error.toStdString() + ")");
        },
        this);
}

bool GlobalShortcut::ours(const QDBusMessage& signal) const {
    // The signature is checked first, so reading the first two arguments cannot go past the
    // message's arguments.
    if (m_ended || m_session.isEmpty() || signal.signature() != QLatin1String("osta{sv}")) return false;
    const QList<QVariant> arguments = signal.arguments();
    return arguments.at(0).value<QDBusObjectPath>().path() == m_session && arguments.at(1).toString() == m_binding.id;
}

void GlobalShortcut::on_activated(const QDBusMessage& signal) {
    if (ours(signal)) m_hooks.pressed();
}

void GlobalShortcut::on_deactivated(const QDBusMessage& signal) {
    if (ours(signal)) m_hooks.released();
}

void GlobalShortcut::on_session_closed() {
    m_session.clear();  // closed already
    end("the desktop has closed deviv's shortcut for copying");
}

void GlobalShortcut::end(const std::string& reason) {
    if (m_ended) return;
    m_ended = true;
    // m_session is cleared as it is closed, so neither the destructor nor a later end closes it
    // again, and ours() rejects every later signal.
    if (!m_session.isEmpty()) close_session(std::exchange(m_session, QString()));
    m_hooks.ended(reason);
}

}  // namespace portal
