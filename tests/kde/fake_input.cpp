// The kde tests' pointer and keyboard: a Wayland client of KWin's
// org_kde_kwin_fake_input, which KWin offers to any client when started with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. XTest on Xwayland never reaches the
// compositor's pointer, and there is no /dev/uinput here.
//
//   fake_input SOCKET
//
// Prints "ready" once it listens, then serves the clients of the unix socket
// one at a time, a command a line, answering each with "ok" once KWin has
// taken it (a round trip), or "error WHY":
//
//   move X Y        the pointer to X,Y in the compositor's global coordinates
//   click           press and release the left button there
//   press CODE      a key down, by its evdev code (an X keycode less 8)
//   release CODE    that key up
#include <linux/input-event-codes.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

namespace {

constexpr uint32_t kReleased = 0, kPressed = 1;

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "fake_input: %s\n", why);
    std::exit(1);
}

struct Client {
    wl_display* display = nullptr;
    org_kde_kwin_fake_input* fake_input = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* client = static_cast<Client*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        client->fake_input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{global, global_remove};

// One command; its answer.
std::string run(Client& client, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "move") {
        int x = 0, y = 0;
        if (!(words >> x >> y)) return "error move X Y";
        org_kde_kwin_fake_input_pointer_motion_absolute(client.fake_input, wl_fixed_from_int(x), wl_fixed_from_int(y));
    } else if (verb == "click") {
        org_kde_kwin_fake_input_button(client.fake_input, BTN_LEFT, kPressed);
        org_kde_kwin_fake_input_button(client.fake_input, BTN_LEFT, kReleased);
    } else if (verb == "press" || verb == "release") {
        unsigned code = 0;
        if (!(words >> code)) return "error " + verb + " CODE";
        org_kde_kwin_fake_input_keyboard_key(client.fake_input, code, verb == "press" ? kPressed : kReleased);
    } else {
        return "error unknown command: " + line;
    }
    if (wl_display_roundtrip(client.display) < 0) fail("lost the compositor");
    return "ok";
}

void serve(Client& client, int connection) {
    std::string line;
    char c = 0;
    while (::read(connection, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        const std::string answer = run(client, line) + "\n";
        if (::write(connection, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) return;
        line.clear();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: fake_input SOCKET");
    Client client;
    client.display = wl_display_connect(nullptr);
    if (!client.display) fail("cannot reach the compositor");
    wl_registry* registry = wl_display_get_registry(client.display);
    wl_registry_add_listener(registry, &kRegistryListener, &client);
    wl_display_roundtrip(client.display);
    if (!client.fake_input) fail("the compositor offers no org_kde_kwin_fake_input version 4");
    org_kde_kwin_fake_input_authenticate(client.fake_input, "deviv tests", "moves the pointer and types for the tests");

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof address.sun_path) fail("socket path too long");
    std::strcpy(address.sun_path, argv[1]);
    ::unlink(argv[1]);
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0 || bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(server, 4) != 0)
        fail("cannot listen on the socket");
    std::printf("ready\n");
    std::fflush(stdout);
    // One client at a time: the tests share one pointer and keyboard anyway.
    for (;;) {
        const int connection = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        serve(client, connection);
        close(connection);
    }
}
