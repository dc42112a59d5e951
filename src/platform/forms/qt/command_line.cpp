#include "platform/forms/qt/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/x11desktop/desktop.h"

namespace forms {
namespace {

constexpr const char* kUsage =
    "Usage: deviv [--help] [--version] [Qt options, such as -display NAME]\n"
    "Shows the colour of the pixel under the mouse; Space copies its hex code.\n"
    "\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "  -display NAME  the X server to open (default: $DISPLAY)\n";

// Qt takes "-name value" and "--name value" alike.
const char* value_of(int argc, char** argv, std::string_view option) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--")) argument.remove_prefix(1);
        if (argument == option) return argv[i + 1];
    }
    return nullptr;
}

bool on_x11(int argc, char** argv) {
    const char* platform = value_of(argc, argv, "-platform");
    if (!platform) platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::string_view(platform).starts_with("xcb");
}

}  // namespace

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
    }
    if (!on_x11(argc, argv)) return std::nullopt;
    // Qt would abort without a server; and the screen must be read on the
    // server the windows are on.
    const char* display = value_of(argc, argv, "-display");
    std::string error;
    if (!x11desktop::Desktop::open(display ? display : "", error)) {
        std::fprintf(stderr, "deviv: %s\n", error.c_str());
        return 1;
    }
    return std::nullopt;
}

std::optional<int> refuse_leftovers(int argc, char** argv) {
    if (argc <= 1) return std::nullopt;
    std::fprintf(stderr, "deviv: unknown argument '%s'\n%s", argv[1], kUsage);
    return 2;
}

}  // namespace forms
