/*
 * Makes a wl_buffer over an anonymous memfd that stays mapped into this process, and unmaps it and
 * destroys the buffer when the ShmBuffer goes.
 */
#include "platform/win32/wlroots/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

namespace wlroots {

std::unique_ptr<ShmBuffer> ShmBuffer::make(wl_shm* shm, int32_t width, int32_t height, int32_t stride,
                                           uint32_t format) {
    // Rejects empty sizes and any stride shorter than 4 bytes per pixel.
    if (width <= 0 || height <= 0 || stride < 4 * width) return nullptr;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("deviv-screen", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* pixels = MAP_FAILED;
    // The file is sized first; mapping past its end would fault on access.
    if (ftruncate(fd, static_cast<off_t>(size)) == 0)
        pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<ShmBuffer> made(new ShmBuffer);
    made->m_pixels = static_cast<uint8_t*>(pixels);
    made->m_size = size;
    made->m_width = width;
    made->m_height = height;
    made->m_stride = stride;
    made->m_format = format;
    // The pool spans the whole mapping, and the buffer starts at offset 0. The pool and fd can go
    // straight away, because the buffer and the mapping keep the memory.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    made->m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);
    close(fd);
    return made;
}

ShmBuffer::~ShmBuffer() {
    if (m_buffer) wl_buffer_destroy(m_buffer);
    // m_size was recorded at make, so the whole mapping is unmapped.
    if (m_pixels) munmap(m_pixels, m_size);
}

}  // namespace wlroots
