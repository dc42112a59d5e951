// The screen cast's PipeWire streams, one per monitor, consumed on PipeWire's
// own thread. Each stream's newest full picture and the pointer's place on it
// are published there and taken here without waiting: a lock is held only to
// copy a pointer, never while a picture is read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/portal/frame.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_registry;

namespace portal {

// Where a stream last saw the pointer, in its own pixels. The reports of all
// streams are numbered in the order they came, so the newest tells which
// monitor the pointer is on.
struct CursorReport {
    uint64_t number = 0;  // 0: none yet
    int32_t x = 0, y = 0;
};

struct StreamView {
    std::shared_ptr<const Frame> frame;  // none before the first picture and once the stream ended
    CursorReport cursor;
};

class CastStreams {
public:
    // Consumes the nodes through the remote whose connection fd it takes over.
    // Nothing when PipeWire cannot be reached.
    static std::unique_ptr<CastStreams> connect(int remote_fd, const std::vector<uint32_t>& nodes);
    ~CastStreams();
    CastStreams(const CastStreams&) = delete;
    CastStreams& operator=(const CastStreams&) = delete;

    std::size_t count() const { return m_streams.size(); }
    StreamView view(std::size_t index) const;
    // Every stream has ended: its node went away, or the connection broke.
    bool ended() const;

    struct Stream;

private:
    CastStreams();
    void end_all();

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_registry* m_registry = nullptr;
    struct Listeners;
    std::unique_ptr<Listeners> m_listeners;
    std::vector<std::unique_ptr<Stream>> m_streams;
    std::atomic<uint64_t> m_cursor_reports{0};
};

}  // namespace portal
