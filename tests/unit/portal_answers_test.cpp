// The portal's answers as they come off the bus: every documented form read,
// and a value of another D-Bus type taken as a malformed answer, never read
// as if it were right.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <sstream>

#include "dbus_delivery.h"
#include "platform/win32/portal/portal_answers.h"

using namespace portal;
using dbus_test::delivered;

namespace {

// Structures to send, each marshalled as its D-Bus type. QtDBus registers a
// type only with both directions, though only one is used here.
struct Position {  // (ii)
    // Two signed 32-bit members, so it arrives as (ii); Pair has the same shape with unsigned
    // members and is sent where a wrong type is wanted.
    int32_t x = 0, y = 0;
};
struct Pair {  // (uu)
    uint32_t first = 0, second = 0;
};
// A node number and its property map, the shape each entry of a streams list is sent in.
struct Stream {  // (ua{sv})
    uint32_t node = 0;
    QVariantMap properties;
};
// An id and its property map, the shape each entry of a shortcuts list is sent in.
struct Shortcut {  // (sa{sv})
    QString id;
    QVariantMap properties;
};

// Each operator<< writes the members between beginStructure and endStructure, so member order is
// signature order; the matching operator>> must read them in that same order.
QDBusArgument& operator<<(QDBusArgument& out, const Position& p) {
    out.beginStructure();
    out << p.x << p.y;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Position& p) {
    in.beginStructure();
    in >> p.x >> p.y;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const Pair& p) {
    out.beginStructure();
    out << p.first << p.second;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Pair& p) {
    in.beginStructure();
    in >> p.first >> p.second;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const Stream& s) {
    out.beginStructure();
    out << s.node << s.properties;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Stream& s) {
    in.beginStructure();
    in >> s.node >> s.properties;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

// Values of each D-Bus type a case sends.
QVariant at(int32_t x, int32_t y) { return QVariant::fromValue(Position{x, y}); }
// A QList of a registered structure is sent as an array of it, here a(ua{sv}) and below a(sa{sv}).
QVariant streams(const QList<Stream>& list) { return QVariant::fromValue(list); }
QVariant shortcuts(const QList<Shortcut>& list) { return QVariant::fromValue(list); }
// An object path is its own D-Bus type, o, while the same text sent as a QString arrives as s.
QVariant path(const char* text) { return QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(text))); }

// What an answer was read as, to compare and to show.
std::string describe(const std::optional<Started>& started) {
    // Every nullopt answer reads as one word, so each case compares a single string.
    if (!started) return "malformed";
    std::ostringstream text;
    for (const CastStream& s : started->streams) {
        text << "node " << s.node;
        // Only a placed stream shows a position: node 44 placed at -1280,0 with size 1280x800
        // reads "node 44 at -1280,0 size 1280x800; ".
        if (s.placed) text << " at " << s.x << "," << s.y;
        text << " size " << s.width << "x" << s.height << "; ";
    }
    text << "token " << started->restore_token.value_or("none");
    return text.str();
}
std::string describe(const std::optional<std::vector<QString>>& ids) {
    if (!ids) return "malformed";
    std::string text;
    // Ids are joined by ", "; no ids give "", so an empty list and an absent key read alike here.
    for (const QString& id : *ids) text += (text.empty() ? "" : ", ") + id.toStdString();
    return text;
}
std::string describe(const std::optional<QString>& handle) { return handle ? handle->toStdString() : "malformed"; }
std::string describe(const std::optional<Offered>& offered) {
    if (!offered) return "malformed";
    return "sources " + std::to_string(offered->source_types) + ", cursors " + std::to_string(offered->cursor_modes);
}

// One answer: a label for failure output, the a{sv} sent, and the text describe should give for
// what was read.
struct AnswerCase {
    const char* what;
    QVariantMap sent;
    std::string read;  // as described
};

class PortalAnswers : public ::testing::Test {
protected:
    // QtDBus marshals these custom types only once they are registered, so this runs once for the
    // suite before any case sends them.
    static void SetUpTestSuite() {
        qDBusRegisterMetaType<Position>();
        qDBusRegisterMetaType<Pair>();
        qDBusRegisterMetaType<Stream>();
        qDBusRegisterMetaType<QList<Pair>>();
        qDBusRegisterMetaType<QList<Stream>>();
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
    }
};

// Checks the harness itself: each value comes back with the signature it was sent as, so later
// cases really send the types they claim.
TEST_F(PortalAnswers, SignaturesAreTheOnesSent) {
    const std::pair<QVariant, const char*> cases[] = {
        {5u, "u"}, {-5, "i"}, {QStringLiteral("x"), "s"}, {path("/a"), "o"}, {at(1, 2), "(ii)"},
        {QVariant::fromValue(QList<uint>{7}), "au"}, {QVariant::fromValue(QList<Pair>{{7, 0}}), "a(uu)"},
        {streams({{7, {}}}), "a(ua{sv})"}, {shortcuts({{"copy-colour", {}}}), "a(sa{sv})"},
    };
    for (const auto& [value, signature] : cases) {
        const QVariantMap got = delivered({{QStringLiteral("v"), value}});
        EXPECT_EQ(signature_of(got.value(QStringLiteral("v"))).toStdString(), signature);
    }
}

TEST_F(PortalAnswers, StartGivesStreamsAndTokenOnlyOfTheirOwnTypes) {
    // Both position and size are sent as (ii), the signed structure.
    const QVariantMap placed{{QStringLiteral("position"), at(-1280, 0)}, {QStringLiteral("size"), at(1280, 800)}};
    // One key of the wrong type makes the whole answer malformed even beside good keys, as with a
    // numeric restore_token next to a valid stream; a stream without size reads as 0x0.
    const AnswerCase cases[] = {
        {"two monitors and a token",
         {{"streams", streams({{44, placed}, {45, {{"position", at(0, 0)}}}})}, {"restore_token", "abc-1"}},
         "node 44 at -1280,0 size 1280x800; node 45 at 0,0 size 0x0; token abc-1"},
        {"one monitor without a position", {{"streams", streams({{44, {}}})}}, "node 44 size 0x0; token none"},
        {"two monitors with sizes alone, as KDE 5.27 sends them",
         {{"streams", streams({{37, {{"size", at(1024, 768)}}}, {39, {{"size", at(1024, 768)}}}})}},
         "node 37 size 1024x768; node 39 size 1024x768; token none"},
        {"nothing", {}, "token none"},
        {"streams as numbers", {{"streams", QVariant::fromValue(QList<uint>{44})}}, "malformed"},
        {"streams as pairs", {{"streams", QVariant::fromValue(QList<Pair>{{44, 0}})}}, "malformed"},
        {"streams as a string", {{"streams", "44"}}, "malformed"},
        {"a position of unsigned numbers",
         {{"streams", streams({{44, {{"position", QVariant::fromValue(Pair{1, 2})}}}})}}, "malformed"},
        {"a position as a string", {{"streams", streams({{44, {{"position", "1,2"}}}})}}, "malformed"},
        {"a size of unsigned numbers",
         {{"streams", streams({{44, {{"size", QVariant::fromValue(Pair{1280, 800})}}}})}}, "malformed"},
        {"a token as a number", {{"streams", streams({{44, {}}})}, {"restore_token", 7u}}, "malformed"},
        {"a token as an object path", {{"restore_token", path("/abc")}}, "malformed"},
    };
    // Each answer makes a real D-Bus round trip before started_of reads it; c.what names the
    // failing case.
    for (const AnswerCase& c : cases) EXPECT_EQ(describe(started_of(delivered(c.sent))), c.read) << c.what;
}

TEST_F(PortalAnswers, TheSessionHandleIsAnObjectPathOrAStringNamingOne) {
    const char* const session = "/org/freedesktop/portal/desktop/session/1_42/deviv1";
    // A string counts only if it is itself an object path; a bare name, an empty string, a number
    // or a missing key are all malformed.
    const AnswerCase cases[] = {
        {"an object path", {{"session_handle", path(session)}}, session},
        {"a string", {{"session_handle", session}}, session},
        {"a string that names no object", {{"session_handle", "deviv1"}}, "malformed"},
        {"an empty string", {{"session_handle", ""}}, "malformed"},
        {"a number", {{"session_handle", 42u}}, "malformed"},
        {"nothing", {}, "malformed"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(describe(session_handle_of(delivered(c.sent))), c.read) << c.what;
}

TEST_F(PortalAnswers, WhatThePortalOffersIsReadFromUnsignedNumbersAlone) {
    // An absent key reads as 0, but a present one that is not an unsigned number makes the answer
    // malformed; other keys such as version are not looked at.
    const AnswerCase cases[] = {
        {"both", {{"AvailableSourceTypes", 3u}, {"AvailableCursorModes", 7u}, {"version", 4u}}, "sources 3, cursors 7"},
        {"neither", {{"version", 4u}}, "sources 0, cursors 0"},
        {"a signed number", {{"AvailableSourceTypes", 3}, {"AvailableCursorModes", 7u}}, "malformed"},
        {"a string", {{"AvailableSourceTypes", 3u}, {"AvailableCursorModes", "7"}}, "malformed"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(describe(offered_of(delivered(c.sent))), c.read) << c.what;
}

TEST_F(PortalAnswers, ShortcutsAreListedByIdFromAListOfTheirOwnTypeAlone) {
    // Properties do not change the ids listed; they are there so the entries are not all empty
    // maps.
    const QVariantMap described{{QStringLiteral("description"), "Copy"}, {QStringLiteral("trigger_description"), "Meta+C"}};
    // Only a(sa{sv}) is read: a string list, pairs, streams or a plain string is malformed, while
    // an empty list and an absent key both give no ids.
    const AnswerCase cases[] = {
        {"ours and another", {{"shortcuts", shortcuts({{"copy-colour", described}, {"other", {}}})}}, "copy-colour, other"},
        {"an empty list", {{"shortcuts", shortcuts({})}}, ""},
        {"nothing", {}, ""},
        {"ids alone", {{"shortcuts", QVariant::fromValue(QStringList{"copy-colour"})}}, "malformed"},
        {"pairs of numbers", {{"shortcuts", QVariant::fromValue(QList<Pair>{{1, 2}})}}, "malformed"},
        {"streams", {{"shortcuts", streams({{44, {}}})}}, "malformed"},
        {"a string", {{"shortcuts", "copy-colour"}}, "malformed"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(describe(shortcut_ids_of(delivered(c.sent))), c.read) << c.what;
}

}  // namespace
