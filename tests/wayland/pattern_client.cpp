// A native Wayland client for the wayland tests: one fullscreen surface on
// every output, each showing the part of test_pattern.h that lies there, so
// the colour of every pixel of the desktop is known (but for other windows).
//
// Speaks only the Wayland protocol (wl_shm buffers, xdg-shell), never X11.
// Prints "ready" on standard output once every output has its first frame
// committed, then serves the compositor until it is ended. SIGUSR1 paints the
// redrawn block over the pattern, or takes it away again, damaging only it.
//
// With --device-pixels each output shows test_pattern.h's device_rgb instead,
// drawn at the output's own resolution (its current mode) and laid on the
// surface's size through a viewport, so that each device pixel of a scaled
// monitor has its own known colour.
// With --window it shows one window of half the first output's size instead,
// where the compositor places it, the desktop around it: its pixels are then
// known only as the pattern's part of the output's corner, for tests that read
// positions, not colours.
// What its keyboard brings is printed too, a line each: "keyboard enter",
// "keyboard leave", "key CODE pressed|released".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <wayland-client.h>

#include "test_pattern.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

struct Client;

struct Output {
    Client* client = nullptr;
    wl_output* output = nullptr;
    int x = 0, y = 0;            // from the geometry event: where it lies on the desktop
    int width = 0, height = 0;   // the current mode
    bool described = false;      // its first "done" came
    wl_surface* surface = nullptr;
    // The output the surface was last shown on: with monitors laid out anew,
    // the compositor may move it to another.
    Output* shown_on = this;
    wp_viewport* viewport = nullptr;  // with --device-pixels
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    int configured_width = 0, configured_height = 0;
    wl_buffer* buffer = nullptr;
    bool drawn = false;
};

struct Client {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wp_viewporter* viewporter = nullptr;
    bool device_pixels = false;
    bool windowed = false;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    bool announced = false;
    bool redrawn = false;  // the redrawn block is shown
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "pattern_client: %s\n", what);
    std::exit(1);
}

// A shared-memory buffer holding the pattern as it lies on the output.
wl_buffer* pattern_buffer(Client& client, const Output& output, int width, int height) {
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * height;
    const int fd = memfd_create("deviv-pattern", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) fail("no shared memory");
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) fail("cannot map the shared memory");
    auto* pixels = static_cast<uint32_t*>(mapped);
    // Numbered as the compositor announced them, which stays when they move.
    int monitor = 0;
    while (client.outputs[monitor].get() != output.shown_on) ++monitor;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                client.device_pixels ? wayland_pattern::device_rgb(monitor, x, y)
                                     : wayland_pattern::rgb_at(output.x + x, output.y + y, client.redrawn);
    munmap(mapped, size);
    wl_shm_pool* pool = wl_shm_create_pool(client.shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void announce_when_all_drawn(Client& client) {
    if (client.announced || client.outputs.empty()) return;
    for (const auto& output : client.outputs)
        if (output->surface && !output->drawn) return;  // with --window, the first alone
    say("ready");
    client.announced = true;
}

// xdg_toplevel

void toplevel_configure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* output = static_cast<Output*>(data);
    output->configured_width = width;
    output->configured_height = height;
}
void toplevel_close(void*, xdg_toplevel*) {}
void toplevel_configure_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener{toplevel_configure, toplevel_close, toplevel_configure_bounds,
                                              toplevel_capabilities};

// The size the compositor settled. A size of 0 leaves it to us: fullscreen
// means the output's mode then, a window half of it.
int surface_width(const Output& output) {
    return output.configured_width > 0 ? output.configured_width : output.width / (output.client->windowed ? 2 : 1);
}
int surface_height(const Output& output) {
    return output.configured_height > 0 ? output.configured_height : output.height / (output.client->windowed ? 2 : 1);
}

void draw(Output& output) {
    int width = surface_width(output);
    int height = surface_height(output);
    if (output.viewport) {
        wp_viewport_set_destination(output.viewport, width, height);
        width = output.shown_on->width;
        height = output.shown_on->height;
    }
    if (output.buffer) wl_buffer_destroy(output.buffer);
    output.buffer = pattern_buffer(*output.client, output, width, height);
    wl_surface_attach(output.surface, output.buffer, 0, 0);
    wl_surface_damage_buffer(output.surface, 0, 0, width, height);
    wl_surface_commit(output.surface);
}

// xdg_surface: the compositor has settled the size.
void surface_configure(void* data, xdg_surface* shell_surface, uint32_t serial) {
    Output& output = *static_cast<Output*>(data);
    xdg_surface_ack_configure(shell_surface, serial);
    draw(output);
    output.drawn = true;
    announce_when_all_drawn(*output.client);
}
const xdg_surface_listener kSurfaceListener{surface_configure};

// wl_surface: with its own device pixels, a surface moved to another output shows that one's.
void surface_enter(void* data, wl_surface*, wl_output* entered) {
    Output& output = *static_cast<Output*>(data);
    for (const auto& other : output.client->outputs)
        if (other->output == entered && other.get() != output.shown_on) {
            output.shown_on = other.get();
            if (output.drawn && output.viewport) draw(output);
        }
}
void surface_leave(void*, wl_surface*, wl_output*) {}
const wl_surface_listener kWlSurfaceListener{surface_enter, surface_leave};

// A new buffer for every output the block lies on, only the block damaged.
void toggle_redrawn_block(Client& client) {
    client.redrawn = !client.redrawn;
    const wayland_pattern::Block& block = wayland_pattern::kRedrawn;
    for (auto& output : client.outputs) {
        if (!output->buffer) continue;
        wl_buffer_destroy(output->buffer);
        output->buffer = pattern_buffer(client, *output, surface_width(*output), surface_height(*output));
        wl_surface_attach(output->surface, output->buffer, 0, 0);
        wl_surface_damage(output->surface, block.x - output->x, block.y - output->y, block.width, block.height);
        wl_surface_commit(output->surface);
    }
    wl_display_flush(client.display);
}

void show_on(Client& client, Output& output) {
    output.surface = wl_compositor_create_surface(client.compositor);
    wl_surface_add_listener(output.surface, &kWlSurfaceListener, &output);
    if (client.device_pixels) output.viewport = wp_viewporter_get_viewport(client.viewporter, output.surface);
    output.shell_surface = xdg_wm_base_get_xdg_surface(client.shell, output.surface);
    xdg_surface_add_listener(output.shell_surface, &kSurfaceListener, &output);
    output.toplevel = xdg_surface_get_toplevel(output.shell_surface);
    xdg_toplevel_add_listener(output.toplevel, &kToplevelListener, &output);
    xdg_toplevel_set_title(output.toplevel, "deviv test pattern");
    xdg_toplevel_set_app_id(output.toplevel, "deviv-test-pattern");
    if (!client.windowed) xdg_toplevel_set_fullscreen(output.toplevel, output.output);
    wl_surface_commit(output.surface);  // no buffer yet: asks for the first configure
}

// wl_output

void output_geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                     const char*, int32_t) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
}
void output_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* output = static_cast<Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        output->width = width;
        output->height = height;
    }
}
void output_done(void* data, wl_output*) { static_cast<Output*>(data)->described = true; }
void output_scale(void*, wl_output*, int32_t) {}
void output_name(void*, wl_output*, const char*) {}
void output_description(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{output_geometry, output_mode, output_done, output_scale, output_name,
                                         output_description};

// wl_keyboard: every key that reaches the window is told.

void keyboard_keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void keyboard_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { say("keyboard enter"); }
void keyboard_leave(void*, wl_keyboard*, uint32_t, wl_surface*) { say("keyboard leave"); }
void keyboard_key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    std::printf("key %u %s\n", key, state == WL_KEYBOARD_KEY_STATE_PRESSED ? "pressed" : "released");
    std::fflush(stdout);
}
void keyboard_modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboard_repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener{keyboard_keymap, keyboard_enter, keyboard_leave,
                                             keyboard_key, keyboard_modifiers, keyboard_repeat_info};

void seat_capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* client = static_cast<Client*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !client->keyboard) {
        client->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(client->keyboard, &kKeyboardListener, client);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && client->keyboard) {
        // A virtual keyboard's (wtype's) went; the next comes as a new one.
        wl_keyboard_release(client->keyboard);
        client->keyboard = nullptr;
    }
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{seat_capabilities, seat_name};

// xdg_wm_base: a client that does not answer is "not responding" to mutter.
void shell_ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShellListener{shell_ping};

void global_added(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* client = static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        client->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        client->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(client->shell, &kShellListener, nullptr);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        client->viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !client->seat) {
        client->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, version < 4 ? version : 4));
        wl_seat_add_listener(client->seat, &kSeatListener, client);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->client = client;
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, version < 2 ? version : 2));
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        client->outputs.push_back(std::move(output));
    }
}
void global_removed(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{global_added, global_removed};

}  // namespace

int main(int argc, char** argv) {
    Client client;
    client.device_pixels = argc == 2 && std::strcmp(argv[1], "--device-pixels") == 0;
    client.windowed = argc == 2 && std::strcmp(argv[1], "--window") == 0;
    if (argc > 1 && !client.device_pixels && !client.windowed) fail("usage: pattern_client [--device-pixels | --window]");
    client.display = wl_display_connect(nullptr);
    if (!client.display) fail("cannot connect to the Wayland display (WAYLAND_DISPLAY)");
    wl_registry* registry = wl_display_get_registry(client.display);
    wl_registry_add_listener(registry, &kRegistryListener, &client);
    wl_display_roundtrip(client.display);  // the globals
    if (!client.compositor || !client.shm || !client.shell) fail("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");
    if (client.device_pixels && !client.viewporter) fail("the compositor lacks wp_viewporter");
    if (client.outputs.empty()) fail("no output");
    wl_display_roundtrip(client.display);  // each output's description
    for (auto& output : client.outputs) {
        if (!output->described || output->width <= 0) fail("an output was not described");
        if (!client.windowed || output == client.outputs.front()) show_on(client, *output);
    }
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    const int signals = signalfd(-1, &usr1, SFD_CLOEXEC);
    if (signals < 0) fail("no signalfd");
    for (;;) {
        while (wl_display_prepare_read(client.display) != 0) wl_display_dispatch_pending(client.display);
        wl_display_flush(client.display);
        pollfd fds[] = {{wl_display_get_fd(client.display), POLLIN, 0}, {signals, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(client.display);
            continue;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (wl_display_read_events(client.display) != 0) break;
        } else {
            wl_display_cancel_read(client.display);
        }
        if (wl_display_dispatch_pending(client.display) < 0) break;
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof info) == sizeof info) toggle_redrawn_block(client);
        }
    }
    fail("the compositor closed the connection");
}
