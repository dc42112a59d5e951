/*
 * Reads the portal's answers, given as D-Bus dictionaries, into plain values. Each value's D-Bus
 * signature is checked before it is read, so a value of the wrong type makes the whole answer
 * nothing instead of a default. signature_of handles both values Qt has already demarshalled and
 * composite ones still wrapped in a QDBusArgument.
 */
#include "platform/win32/portal/portal_answers.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace portal {
namespace {

// 0 when missing; nothing when there with a value of another type.
std::optional<uint32_t> flags(const QVariantMap& map, const QString& key) {
    // A missing key reads as 0: nothing offered.
    if (!map.contains(key)) return 0;
    if (signature_of(map.value(key)) != QLatin1String("u")) return std::nullopt;
    return map.value(key).toUInt();
}

// A pair of signed numbers, where given: a position or a size.
bool read_pair(const QVariantMap& properties, const QString& key, int32_t& first, int32_t& second) {
    const QVariant value = properties.value(key);
    // An absent pair leaves both numbers as they were and still counts as well formed.
    if (!value.isValid()) return true;
    if (signature_of(value) != QLatin1String("(ii)")) return false;
    const auto pair = value.value<QDBusArgument>();
    pair.beginStructure();
    pair >> first >> second;
    pair.endStructure();
    return true;
}

}  // namespace

QString signature_of(const QVariant& value) {
    // Composite values arrive as a QDBusArgument not yet read, whose signature comes from the
    // argument itself; plain values get theirs from their Qt type.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

std::optional<Offered> offered_of(const QVariantMap& properties) {
    const std::optional<uint32_t> sources = flags(properties, QStringLiteral("AvailableSourceTypes"));
    const std::optional<uint32_t> cursors = flags(properties, QStringLiteral("AvailableCursorModes"));
    if (!sources || !cursors) return std::nullopt;
    return Offered{*sources, *cursors};
}

std::optional<QString> session_handle_of(const QVariantMap& results) {
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    const QString type = signature_of(handle);
    if (type == QLatin1String("o")) return handle.value<QDBusObjectPath>().path();
    // A string must still name an object: it is passed on as one.
    if (type == QLatin1String("s") && !QDBusObjectPath(handle.toString()).path().isEmpty()) return handle.toString();
    return std::nullopt;
}

std::optional<Started> started_of(const QVariantMap& results) {
    Started started;
    const QVariant token = results.value(QStringLiteral("restore_token"));
    if (token.isValid()) {
        // A token given as anything other than a string rejects the whole answer.
        if (signature_of(token) != QLatin1String("s")) return std::nullopt;
        started.restore_token = token.toString().toStdString();
    }
    const QVariant streams = results.value(QStringLiteral("streams"));
    // No streams key gives a start with no streams, not a malformed answer.
    if (!streams.isValid()) return started;
    if (signature_of(streams) != QLatin1String("a(ua{sv})")) return std::nullopt;
    const auto list = streams.value<QDBusArgument>();
    bool well_formed = true;
    list.beginArray();
    while (!list.atEnd()) {
        CastStream stream;
        QVariantMap properties;
        list.beginStructure();
        list >> stream.node >> properties;
        list.endStructure();
        // Recorded apart because x and y keep their defaults when no position is given.
        stream.placed = properties.contains(QStringLiteral("position"));
        // Read to the end all the same: an array left open is never freed.
        well_formed = well_formed && read_pair(properties, QStringLiteral("position"), stream.x, stream.y) &&
                      read_pair(properties, QStringLiteral("size"), stream.width, stream.height);
        started.streams.push_back(stream);
    }
    list.endArray();
    // One bad position or size in any stream rejects the whole answer, though every stream was
    // read to the end.
    if (!well_formed) return std::nullopt;
    return started;
}

std::optional<std::vector<QString>> shortcut_ids_of(const QVariantMap& results) {
    std::vector<QString> ids;
    const QVariant shortcuts = results.value(QStringLiteral("shortcuts"));
    // No shortcuts key reads as an empty list, so a session without shortcuts goes on to binding
    // rather than ending.
    if (!shortcuts.isValid()) return ids;
    if (signature_of(shortcuts) != QLatin1String("a(sa{sv})")) return std::nullopt;
    const auto list = shortcuts.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString id;
        QVariantMap properties;
        list.beginStructure();
        list >> id >> properties;
        list.endStructure();
        ids.push_back(id);
    }
    list.endArray();
    return ids;
}

}  // namespace portal
