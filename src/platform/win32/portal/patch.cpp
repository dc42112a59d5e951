/*
 * Copies a rectangle of pixels out of a buffer's memory, either from a mapping or by pread from
 * its file, one row at a time. read_patch clips the wanted region to the frame and copies each
 * row's bytes; read_patch_counted wraps that copy in the buffer's busy count, reading only when
 * nobody else counted it.
 */
#include "platform/win32/portal/patch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace portal {

bool BufferMemory::copy(uint64_t offset, std::size_t length, uint8_t* into) const {
    if (mapped) {
        std::memcpy(into, mapped + offset, length);
        return true;
    }
    // A file may hand back fewer bytes than asked; the loop reads on until the row is done.
    while (length > 0) {
        const ssize_t got = pread(fd, into, length, static_cast<off_t>(fd_offset + static_cast<int64_t>(offset)));
        // A read interrupted by a signal is simply tried again at the same place.
        if (got < 0 && errno == EINTR) continue;
        // Short of the end: the compositor made its file smaller than it said.
        if (got <= 0) return false;
        into += got, offset += static_cast<uint64_t>(got), length -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<Patch> read_patch(const BufferMemory& memory, const Frame& frame, const Region& wanted) {
    // Example: a 100x50 frame and wanted {-10, 40, 30, 20} give left 0, top 40, right 20, bottom
    // 50, so area {0, 40, 20, 10}; the sums are taken in 64 bits so that x + width cannot
    // overflow.
    const int32_t left = std::clamp(wanted.x, 0, frame.width), top = std::clamp(wanted.y, 0, frame.height);
    const auto right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{wanted.x} + wanted.width, left, frame.width));
    const auto bottom =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{wanted.y} + wanted.height, top, frame.height));
    Patch patch{{left, top, right - left, bottom - top}, frame.layout, {}};
    if (patch.area.width == 0 || patch.area.height == 0) return patch;  // off the picture: nothing to copy
    const std::size_t row = 4 * static_cast<std::size_t>(patch.area.width);
    patch.bytes.resize(row * static_cast<std::size_t>(patch.area.height));
    for (int32_t y = top; y < bottom; ++y) {
        const uint64_t offset = frame.offset + static_cast<uint64_t>(y) * static_cast<uint64_t>(frame.stride) +
                                4 * static_cast<uint64_t>(left);
        if (!memory.copy(offset, row, patch.bytes.data() + row * static_cast<std::size_t>(y - top)))
            return std::nullopt;
    }
    return patch;
}

bool read_patch_counted(uint32_t& users, const BufferMemory& memory, const Frame& frame, const Region& wanted,
                        std::optional<Patch>* patch) {
    std::atomic_ref<uint32_t> count(users);
    // fetch_add returns the count before ours: nonzero means the buffer was already counted, so it
    // is not read. Our increment is undone either way.
    const bool taken = count.fetch_add(1, std::memory_order_acquire) != 0;
    if (!taken) *patch = read_patch(memory, frame, wanted);
    count.fetch_sub(1, std::memory_order_release);
    return !taken;
}

}  // namespace portal
