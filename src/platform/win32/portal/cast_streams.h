// The screen cast's PipeWire streams, one per monitor, consumed on PipeWire's
// own threads: its buffers on the data thread as they come, the rest on a
// thread loop of ours. Each stream gives every buffer back at once (a
// compositor short of a buffer drops what it would have sent) and keeps
// where its newest picture lies: the compositor's buffer, never mapped, from
// which a read takes only the pixels it needs, with the buffer counted busy
// so that the compositor cannot take it to write meanwhile. A lock held for
// one read at a time keeps the picture from being replaced while it is read,
// and no longer: never across a tick.
// What comes is told through a descriptor the program's event loop watches:
// no picture and no pointer news, no wake-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/portal/cast_layout.h"
#include "platform/win32/portal/kept_reads.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_registry;

namespace portal {

class CastStreams : public Pictures {
public:
    // Consumes the nodes through the remote whose connection fd it takes over.
    // Nothing when PipeWire cannot be reached.
    static std::unique_ptr<CastStreams> connect(int remote_fd, const std::vector<uint32_t>& nodes);
    ~CastStreams() override;
    CastStreams(const CastStreams&) = delete;
    CastStreams& operator=(const CastStreams&) = delete;

    std::size_t count() const { return m_streams.size(); }
    std::optional<Patch> read(std::size_t stream, const Region& wanted) const override;
    CursorReport cursor(std::size_t stream) const;
    // The size of the stream's pictures in device pixels as last agreed with
    // the compositor, which agrees a new one when its monitor is resized;
    // 0x0 before.
    PictureSize picture_size(std::size_t stream) const;
    // Where the stream's pictures were redrawn since the last call: as the
    // compositor said (its damage metadata), else anywhere.
    Redrawn take_redrawn(std::size_t stream);
    // Starts again each stream that has streamed through a whole call to the
    // next without a picture (see ask_for_picture); called every few seconds
    // while it says there may be more to do.
    bool ask_for_pictures();
    // Every stream has ended: its node went away, or the connection broke.
    bool ended() const;
    // Readable once a picture, a pointer position or a picture size has come,
    // or a stream has ended, since the last take_news(), which says whether
    // any had.
    int news_fd() const { return m_news; }
    bool take_news() const;

    struct Stream;

private:
    CastStreams();
    void end_all();
    void tell_news() const;

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_registry* m_registry = nullptr;
    struct Listeners;
    std::unique_ptr<Listeners> m_listeners;
    std::vector<std::unique_ptr<Stream>> m_streams;
    std::atomic<uint64_t> m_cursor_reports{0};
    int m_news = -1;  // an eventfd: PipeWire's thread writes, the program's reads
};

}  // namespace portal
