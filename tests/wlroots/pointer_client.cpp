// The wlroots tests' pointer: a virtual pointer on each output
// (zwlr_virtual_pointer_manager_v1), driven through a unix socket with the
// wayland tier's pointer.py commands, one client at a time, each answered
// "ok" or "error WHY":
//   move X Y        the pointer to X,Y in the layout's coordinates
//   pixel N X Y     the pointer into the middle of device pixel X,Y of
//                   output N, in the order the compositor announced them
//   click [BUTTON]  press and release left (or right) where it is
// Outputs that come later get their pointers too; those that go take theirs.
// Also gives the seat a pointer at all: a headless sway without input
// devices has none until a client makes one.
//
//   pointer_client SOCKET   prints "ready" once it listens
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// Positions in quarters of a unit, so the middle of a device pixel can be named.
constexpr uint32_t kQuarters = 4;

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    uint32_t name = 0;  // its global's
    int x = 0, y = 0, width = 0, height = 0;  // logical
    int device_width = 0, device_height = 0;
};

struct Client {
    wl_display* display = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zxdg_output_manager_v1* xdg_outputs = nullptr;
    std::vector<Output*> outputs;
    Output* last = nullptr;  // where the pointer was sent last
};

uint32_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

void ignore_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                     int32_t) {}
void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    static_cast<Output*>(data)->device_width = width;
    static_cast<Output*>(data)->device_height = height;
}
void ignore_done(void*, wl_output*) {}
void ignore_scale(void*, wl_output*, int32_t) {}
void ignore_text(void*, wl_output*, const char*) {}
const wl_output_listener kOutput{ignore_geometry, mode, ignore_done, ignore_scale, ignore_text, ignore_text};

void position(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    static_cast<Output*>(data)->x = x;
    static_cast<Output*>(data)->y = y;
}
void size(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    static_cast<Output*>(data)->width = width;
    static_cast<Output*>(data)->height = height;
}
void ignore_xdg_done(void*, zxdg_output_v1*) {}
void ignore_xdg_text(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutput{position, size, ignore_xdg_done, ignore_xdg_text, ignore_xdg_text};

// Its place in the layout, and a pointer of its own.
void attach(Client& client, Output& output) {
    output.xdg = zxdg_output_manager_v1_get_xdg_output(client.xdg_outputs, output.output);
    zxdg_output_v1_add_listener(output.xdg, &kXdgOutput, &output);
    output.pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(client.manager, nullptr, output.output);
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* client = static_cast<Client*>(data);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0 && version >= 2) {
        client->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 2));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && version >= 2) {
        client->xdg_outputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto* output = new Output;
        output->name = name;
        output->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(output->output, &kOutput, output);
        client->outputs.push_back(output);
        // One that comes later (swaymsg create_output), after the first outputs were attached.
        if (client->manager && client->xdg_outputs && client->outputs.front()->pointer) attach(*client, *output);
    }
}
void global_remove(void* data, wl_registry*, uint32_t name) {
    auto* client = static_cast<Client*>(data);
    const auto gone = std::find_if(client->outputs.begin(), client->outputs.end(),
                                   [name](const Output* output) { return output->name == name; });
    if (gone == client->outputs.end()) return;
    Output* output = *gone;
    if (client->last == output) client->last = nullptr;
    zwlr_virtual_pointer_v1_destroy(output->pointer);
    zxdg_output_v1_destroy(output->xdg);
    wl_output_destroy(output->output);
    delete output;
    client->outputs.erase(gone);
}
const wl_registry_listener kRegistry{global, global_remove};

// Absolute motion within one output, in quarters of its device pixels.
void move_on(Client& client, Output& output, uint32_t x, uint32_t y) {
    zwlr_virtual_pointer_v1_motion_absolute(output.pointer, now_ms(), x, y, output.device_width * kQuarters,
                                            output.device_height * kQuarters);
    zwlr_virtual_pointer_v1_frame(output.pointer);
    client.last = &output;
}

std::string move(Client& client, int x, int y) {
    for (Output* output : client.outputs) {
        if (x < output->x || y < output->y || x >= output->x + output->width || y >= output->y + output->height)
            continue;
        // The middle of the logical pixel, in device quarters.
        const double scale = static_cast<double>(output->device_width) / output->width;
        move_on(client, *output, static_cast<uint32_t>((x - output->x + 0.5) * scale * kQuarters),
                static_cast<uint32_t>((y - output->y + 0.5) * scale * kQuarters));
        return "ok";
    }
    return "error no output there";
}

std::string click(Client& client, const std::string& name) {
    if (!client.last) return "error the pointer was never moved";
    const uint32_t button = name == "right" ? BTN_RIGHT : BTN_LEFT;
    for (uint32_t state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        zwlr_virtual_pointer_v1_button(client.last->pointer, now_ms(), button, state);
        zwlr_virtual_pointer_v1_frame(client.last->pointer);
    }
    return "ok";
}

std::string run(Client& client, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string answer = "error unknown command";
    if (command == "move") {
        int x = 0, y = 0;
        if (words >> x >> y) answer = move(client, x, y);
    } else if (command == "pixel") {
        std::size_t n = 0;
        uint32_t x = 0, y = 0;
        if (words >> n >> x >> y)
            answer = n < client.outputs.size() ? (move_on(client, *client.outputs[n], x * kQuarters + kQuarters / 2,
                                                          y * kQuarters + kQuarters / 2),
                                                  "ok")
                                               : "error no such output";
    } else if (command == "click") {
        std::string button = "left";
        words >> button;
        answer = click(client, button);
    }
    // Sent and taken by the compositor before the answer.
    wl_display_roundtrip(client.display);
    return answer;
}

void serve(Client& client, int listener) {
    for (;;) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) continue;
        std::string line;
        char c = 0;
        while (read(connection, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            const std::string answer = run(client, line) + "\n";
            if (write(connection, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) break;
            line.clear();
        }
        close(connection);
        if (wl_display_dispatch_pending(client.display) < 0) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOCKET\n", argv[0]);
        return 2;
    }
    Client client;
    client.display = wl_display_connect(nullptr);
    if (!client.display) {
        std::fprintf(stderr, "no Wayland compositor\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(client.display), &kRegistry, &client);
    wl_display_roundtrip(client.display);
    if (!client.manager || !client.xdg_outputs || client.outputs.empty()) {
        std::fprintf(stderr, "the compositor offers no virtual pointer, xdg-output or output\n");
        return 1;
    }
    for (Output* output : client.outputs) attach(client, *output);
    wl_display_roundtrip(client.display);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", argv[1]);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    unlink(argv[1]);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
        std::perror("socket");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    serve(client, listener);
    return 0;
}
