// libpipewire, opened when a screen cast is to be read and not before, so that
// a program on an X11 session never loads it. Only its functions are looked
// up here; its inline helpers (pods, metadata, listener and method calls)
// need no library.
#pragma once

#include <pipewire/pipewire.h>

namespace portal {

#define DEVIV_PIPEWIRE_FUNCTIONS(F)                                                                                 \
    F(pw_init)                                                                                                      \
    F(pw_properties_new)                                                                                            \
    F(pw_thread_loop_new) F(pw_thread_loop_get_loop) F(pw_thread_loop_start) F(pw_thread_loop_lock)                 \
    F(pw_thread_loop_unlock) F(pw_thread_loop_stop) F(pw_thread_loop_destroy)                                      \
    F(pw_context_new) F(pw_context_connect_fd) F(pw_context_destroy) F(pw_core_disconnect) F(pw_proxy_destroy)      \
    F(pw_stream_new) F(pw_stream_add_listener) F(pw_stream_connect) F(pw_stream_disconnect)                          \
    F(pw_stream_get_state) F(pw_stream_update_params) F(pw_stream_dequeue_buffer) F(pw_stream_queue_buffer) F(pw_stream_destroy)

struct PipeWireLibrary {
// The second name declares the member: it cannot stand in parentheses.
#define DEVIV_PIPEWIRE_MEMBER(name) decltype(&::name) name;  // NOLINT(bugprone-macro-parentheses)
    DEVIV_PIPEWIRE_FUNCTIONS(DEVIV_PIPEWIRE_MEMBER)
#undef DEVIV_PIPEWIRE_MEMBER

    // Opened and initialised on first use, and kept; nothing when the library
    // or one of its functions is missing.
    static const PipeWireLibrary* get();
};

}  // namespace portal
