// Values as a program gets them from D-Bus: marshalled by QtDBus, sent,
// then demarshalled by libdbus and QtDBus (structures and most arrays as
// QDBusArgument). No bus daemon: a connection between two peers inside the
// test process carries them.
#pragma once

#include <QVariantMap>

namespace dbus_test {

// The map sent as an a{sv} argument, as the other end received it; empty
// (and a test failure added) if it never came.
QVariantMap delivered(const QVariantMap& sent);

}  // namespace dbus_test
