// A key of the desktop's choosing that reaches the program whatever
// application has the keyboard: one shortcut of the GlobalShortcuts portal,
// its presses and releases told through hooks.
//
// The session token is always the same, since KDE keeps a shortcut's key for
// the app id and that token. KDE 5.27 registers shortcuts only from the list
// in CreateSession's options, and opens its shortcut settings at every
// BindShortcuts: the list goes to CreateSession always, and BindShortcuts is
// called only while the session does not list the shortcut yet.
//
// Nothing is asked where the portal offers no GlobalShortcuts (GNOME 43,
// wlroots desktops, no portal at all).
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <string>

namespace portal {

class PortalRequest;

class GlobalShortcut : public QObject {
    Q_OBJECT

public:
    struct Binding {
        QString id;
        QString description;
        // Modifiers, then an xkb key name: "LOGO+SHIFT+c". The desktop may choose another.
        QString preferred_trigger;
    };
    struct Hooks {
        std::function<void()> pressed;   // Activated
        std::function<void()> released;  // Deactivated
        // The desktop gave no shortcut, or took it back, in words for the
        // user; called once, and nothing comes after it.
        std::function<void(const std::string& reason)> ended;
    };

    // Asks at once; the answers come through the hooks, later.
    GlobalShortcut(Binding binding, Hooks hooks);
    // Closes the session, so that the desktop forgets it at once.
    ~GlobalShortcut() override;

private slots:
    void on_activated(const QDBusMessage& signal);
    void on_deactivated(const QDBusMessage& signal);
    void on_session_closed();

private:
    void create_session();
    void list_shortcuts();
    void bind_shortcuts();
    // Calls a method that answers through a Request; `answered` gets the
    // results of a granted one, anything else ends the shortcut.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                 std::function<void(const QVariantMap&)> answered);
    // Whether the signal names our shortcut in our session: the frontend
    // broadcasts every program's.
    bool ours(const QDBusMessage& signal) const;
    void end(const std::string& reason);

    Binding m_binding;
    Hooks m_hooks;
    PortalRequest* m_request = nullptr;  // the step being asked, a child
    QString m_session;
    int m_next_token = 0;
    bool m_ended = false;
};

}  // namespace portal
