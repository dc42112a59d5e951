// The few pixels a read needs, copied out of a picture in a buffer's memory.
// A cast buffer is the size of a whole monitor; mapping each one the
// compositor lends would make the program as large as all of them, so a
// memfd is read with pread, row by row, only where a read asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/devivref.h"
#include "platform/win32/portal/frame.h"

namespace portal {

// A buffer's memory as we can reach it: mapped by PipeWire (memory that is
// not a file), or a file read at its offset.
struct BufferMemory {
    const uint8_t* mapped = nullptr;
    int fd = -1;
    int64_t fd_offset = 0;  // where the buffer's memory starts in the file

    // Copies `length` bytes from `offset` into the memory; false when the
    // file holds fewer.
    bool copy(uint64_t offset, std::size_t length, uint8_t* into) const;
};

// Pixels of a picture: those of a region that lie on it.
struct Patch {
    Region area;  // in the picture's pixels; empty where the region lies off it
    PixelLayout layout{};
    std::vector<uint8_t> bytes;  // rows packed

    bool contains(int32_t x, int32_t y) const {
        return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
    }
    // Unchecked: the caller has asked contains().
    DevivRef at(int32_t x, int32_t y) const {
        const uint8_t* pixel =
            bytes.data() + 4 * (static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(area.width) +
                                static_cast<std::size_t>(x - area.x));
        return rgb(pixel[layout.red], pixel[layout.green], pixel[layout.blue]);
    }
};

// The pixels of `wanted` that lie on the frame, read from the memory that
// holds it; nothing when the memory cannot be read.
std::optional<Patch> read_patch(const BufferMemory& memory, const Frame& frame, const Region& wanted);

// The same from a buffer the compositor may take back at any time to write.
// `users` is PipeWire's busy count of it, shared with the compositor, whose
// side of the stream takes no buffer counted by anyone else: counted by us
// for as long as it is read, the buffer cannot be taken meanwhile. False,
// and nothing read, when it was counted already: it is being written.
bool read_patch_counted(uint32_t& users, const BufferMemory& memory, const Frame& frame, const Region& wanted,
                        std::optional<Patch>* patch);

}  // namespace portal
