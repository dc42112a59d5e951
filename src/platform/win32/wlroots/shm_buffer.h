// A wl_buffer over shared memory of our own, mapped for as long as it lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace wlroots {

class ShmBuffer {
public:
    // Nothing when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> make(wl_shm* shm, int32_t width, int32_t height, int32_t stride, uint32_t format);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return m_buffer; }
    uint8_t* pixels() const { return m_pixels; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t stride() const { return m_stride; }
    uint32_t format() const { return m_format; }

private:
    ShmBuffer() = default;

    wl_buffer* m_buffer = nullptr;
    uint8_t* m_pixels = nullptr;
    std::size_t m_size = 0;
    int32_t m_width = 0, m_height = 0, m_stride = 0;
    uint32_t m_format = 0;
};

}  // namespace wlroots
