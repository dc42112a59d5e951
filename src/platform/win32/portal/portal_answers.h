// The ScreenCast and GlobalShortcuts portals' answers, read as the portals
// document them. Each value is read only once its D-Bus type is the
// documented one: reading a value as another type makes libdbus abort or read
// astray, and whoever owns the portal's name on the session bus can send anything.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace portal {

// The D-Bus type of a value as QtDBus delivered it: "u", "o", "a(ua{sv})", ...
QString signature_of(const QVariant& value);

// What the portal offers (its properties AvailableSourceTypes and
// AvailableCursorModes, bit sets); a missing one offers nothing.
struct Offered {
    uint32_t source_types = 0;
    uint32_t cursor_modes = 0;
};
std::optional<Offered> offered_of(const QVariantMap& properties);

// The session CreateSession made: an object path, as the interface describes
// it, or the same as a string, as xdg-desktop-portal 1.16 sends it.
std::optional<QString> session_handle_of(const QVariantMap& results);

// A monitor's stream, placed in the compositor's layout and in its units.
struct CastStream {
    uint32_t node = 0;
    bool placed = false;  // the position was given (KDE 5.27 gives none)
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;  // 0: not given
};

// What Start gave: the streams (a single monitor may come without a
// position or size: it is the whole layout) and the token that restores this
// permission at the next start, where the portal keeps one.
struct Started {
    std::vector<CastStream> streams;
    std::optional<std::string> restore_token;
};
std::optional<Started> started_of(const QVariantMap& results);

// The ids of the shortcuts a GlobalShortcuts session lists (ListShortcuts'
// and BindShortcuts' results); none when the list is missing.
std::optional<std::vector<QString>> shortcut_ids_of(const QVariantMap& results);

}  // namespace portal
