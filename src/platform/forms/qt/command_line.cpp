/*
 * Settles what the command line asks for, both before Qt starts and after Qt has taken its
 * options. answer_before_start answers --help and --version itself and sends --copy and --pick
 * over the D-Bus session bus to a running picker. On X11 it opens the X display first, so a
 * missing server gives an exit status rather than a Qt abort. refuse_leftovers rejects whatever Qt
 * left unclaimed.
 */
#include "platform/forms/qt/command_line.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/session_bus.h"
#include "platform/x11desktop/desktop.h"

namespace forms {
namespace {

// Printed to stdout for --help and to stderr after an unknown argument.
constexpr const char* kUsage =
    "Usage: deviv [--help] [--version] [--copy] [--pick] [Qt options, such as -display NAME]\n"
    "Shows the colour of the pixel under the mouse; Space copies its hex code.\n"
    "\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "  --copy       have the running picker copy the colour under the pointer, as\n"
    "               Space does, and exit; bind it to a key on any desktop\n"
    "  --pick       have the running picker start a pick, on sway and the other\n"
    "               wlroots desktops, and exit; bind it to a key there\n"
    "  -display NAME  the X server to open (default: $DISPLAY)\n";

// A running picker answers at its next tick, at once unless it is stuck.
constexpr int kAnswerMs = 5000;

// Qt takes "-name value" and "--name value" alike.
const char* value_of(int argc, char** argv, std::string_view option) {
    // Stopping one short of the end means an option given last, with no value after it, is not
    // found; the first match wins.
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view argument = argv[i];
        // "--display" becomes "-display", so both spellings compare equal to the single-dash name.
        if (argument.starts_with("--")) argument.remove_prefix(1);
        if (argument == option) return argv[i + 1];
    }
    return nullptr;
}

// An explicit -platform overrides the environment; Application sets QT_QPA_PLATFORM to xcb when it
// is empty, so by default this holds. The prefix test also accepts xcb with options after it.
bool on_x11(int argc, char** argv) {
    const char* platform = value_of(argc, argv, "-platform");
    if (!platform) platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::string_view(platform).starts_with("xcb");
}

// What the running picker is asked, and what is said when none runs.
struct Request {
    const char* method;
    const char* none_running;
    const char* failed;
};
constexpr Request kCopy{"Copy", "deviv: no picker is running to copy from; start deviv first\n",
                        "deviv: the running picker did not copy: %s\n"};
constexpr Request kPick{"Pick", "deviv: no picker is running to pick with; start deviv first\n",
                        "deviv: the running picker did not start a pick: %s\n"};

// The running picker does it (a copy as for Space), and answers once it has.
int ask_running_picker(int argc, char** argv, const Request& request) {
    // The bus needs a core application; no GUI is created for these requests.
    const QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fputs("deviv: no session bus to reach a running picker through\n", stderr);
        return 1;
    }
    // Blocks for up to kAnswerMs waiting for the reply.
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(session_bus::kName, session_bus::kPath,
                                                                       session_bus::kName, request.method),
                                        QDBus::Block, kAnswerMs);
    // Any reply at all counts as done; its contents are not read.
    if (reply.type() == QDBusMessage::ReplyMessage) return 0;
    // Both error names mean nothing owns the picker's bus name, so no picker is running.
    if (reply.errorName() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        reply.errorName() == "org.freedesktop.DBus.Error.NameHasNoOwner")
        std::fputs(request.none_running, stderr);
    else
        std::fprintf(stderr, request.failed, qPrintable(reply.errorMessage()));
    // Every other failure, including a timeout, exits with status 1.
    return 1;
}

}  // namespace

// Options are checked in command-line order, and the first of the four found decides the outcome.
std::optional<int> answer_before_start(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("deviv %s\n", DEVIV_VERSION);
            return 0;
        }
        // The exit status is 0 when the picker answered and 1 otherwise.
        if (std::strcmp(argv[i], "--copy") == 0) return ask_running_picker(argc, argv, kCopy);
        if (std::strcmp(argv[i], "--pick") == 0) return ask_running_picker(argc, argv, kPick);
    }
    // Other platforms go straight on to Qt without opening a display here.
    if (!on_x11(argc, argv)) return std::nullopt;
    // Qt would abort without a server; and the screen must be read on the
    // server the windows are on.
    const char* display = value_of(argc, argv, "-display");
    std::string error;
    // When no -display is given, an empty name is passed.
    if (!x11desktop::Desktop::open(display ? display : "", error)) {
        std::fprintf(stderr, "deviv: %s\n", error.c_str());
        return 1;
    }
    return std::nullopt;
}

std::optional<int> refuse_leftovers(int argc, char** argv) {
    // argc of 1 means only the program's name is left.
    if (argc <= 1) return std::nullopt;
    // Only the first leftover is named; status 2 marks a usage error.
    std::fprintf(stderr, "deviv: unknown argument '%s'\n%s", argv[1], kUsage);
    return 2;
}

}  // namespace forms
