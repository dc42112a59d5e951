// A stream's newest picture, in a buffer the compositor lends: PipeWire's
// data thread puts each one as it comes, the program's thread reads it. The
// buffer is the compositor's again as soon as it came, and it may be taken
// to write a newer picture at any time; a read that finds it being written
// sleeps until the next buffer comes (the compositor hands on what it wrote)
// and reads the newest picture then.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/win32/portal/frame.h"
#include "platform/win32/portal/patch.h"

struct pw_buffer;

namespace portal {

class NewestPicture {
public:
    struct Held {
        const pw_buffer* buffer = nullptr;  // PipeWire's, to know it when it is taken back
        uint32_t* busy = nullptr;           // its busy count, shared with the compositor
        BufferMemory memory;
        Frame frame;
    };

    // Buffers came, the newest picture among them or none (a pointer move):
    // either way one that was being written may be free now. False, and
    // nothing kept, once the stream has ended.
    bool came(const std::optional<Held>& picture);
    // PipeWire takes a buffer back: its file may be closed after this.
    void removed(const pw_buffer* buffer);
    // Nothing will come any more; a waiting read gives up at once.
    void end();
    bool ended() const;

    // The pixels of `wanted` in the newest picture; nothing before the first,
    // after the end, or when it is still being written after `patience`.
    std::optional<Patch> read(const Region& wanted, std::chrono::milliseconds patience) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_came;
    std::optional<Held> m_held;
    uint64_t m_deliveries = 0;  // what came so far, for a read to see that something did
    bool m_ended = false;
};

}  // namespace portal
