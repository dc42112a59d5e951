/*
 * Asks the compositor for one output's frames, answers each frame's buffer offers with a
 * shared-memory buffer in the first readable format, and turns each finished copy into a Picture.
 * Each frame's listener forwards to Capture's private methods: buffer offers go to describe, and
 * buffer_done triggers copy, which sends our buffer; flags and damage arrive before ready or
 * failed. m_front holds the pixels m_picture points into, and m_back takes the next copy. m_back
 * is reused for as long as its format and size still match. A failure asks again once, and a
 * second failure in a row stops asking.
 */
#include "platform/win32/wlroots/screencopy.h"

#include <wayland-client.h>

#include <optional>
#include <utility>

#include "platform/win32/wlroots/output.h"
#include "platform/win32/wlroots/shm_buffer.h"
#include "platform/win32/wlroots/wayland_globals.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace wlroots {
namespace {

// Byte offsets of each channel within a 4-byte pixel, copied into Picture's red, green and blue.
struct Channels {
    uint8_t red, green, blue;
};

// wl_shm's formats name a little-endian word: XRGB8888 is B, G, R, X in memory.
std::optional<Channels> channels_of(uint32_t format) {
    // Only 32-bit RGB layouts can be read; any other format gives nullopt, which describe uses to
    // pass over the offer. For example, XRGB8888 gives red at byte 2 and blue at byte 0.
    switch (format) {
        case WL_SHM_FORMAT_XRGB8888:
        case WL_SHM_FORMAT_ARGB8888:
            return Channels{2, 1, 0};
        case WL_SHM_FORMAT_XBGR8888:
        case WL_SHM_FORMAT_ABGR8888:
            return Channels{0, 1, 2};
        default:
            return std::nullopt;
    }
}

}  // namespace

// Static trampolines for the C listener table; data is the Capture that ask registered.
struct Capture::Listeners {
    static void buffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
                       uint32_t stride) {
        static_cast<Capture*>(data)->describe(format, width, height, stride);
    }
    static void flags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
        // Kept for ready, which flips the picture when the bit is set.
        static_cast<Capture*>(data)->m_y_inverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    }
    static void ready(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
        static_cast<Capture*>(data)->ready();
    }
    static void failed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Capture*>(data)->failed(); }
    static void damage(void* data, zwlr_screencopy_frame_v1*, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
        // Damage piles up in m_redrawn until ready hands it on, or until the next ask clears it.
        static_cast<Capture*>(data)->m_redrawn.regions.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y),
                                                                  static_cast<int32_t>(width),
                                                                  static_cast<int32_t>(height)});
    }
    // Dmabuf offers are ignored: only shared-memory buffers are made.
    static void dmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
    // All offers have been told by now, so copy can choose.
    static void buffer_done(void* data, zwlr_screencopy_frame_v1*) { static_cast<Capture*>(data)->copy(); }
};

Capture::Capture(Globals& globals, Output& output, std::function<void(const Capture&, const portal::Redrawn&)> arrived)
    : m_globals(globals), m_output(output), m_arrived(std::move(arrived)) {
    // Asking here means the first picture comes without any further call.
    ask();
}

Capture::~Capture() {
    // Both buffers go with their unique_ptrs.
    if (m_frame) zwlr_screencopy_frame_v1_destroy(m_frame);
}

void Capture::stop() {
    // Nulling m_frame keeps the destructor from destroying the frame twice; m_front stays, so
    // newest() still answers.
    if (m_frame) zwlr_screencopy_frame_v1_destroy(std::exchange(m_frame, nullptr));
    m_back.reset();
}

void Capture::ask() {
    // One table is shared by every Capture; its entries follow the protocol's listener order.
    static const zwlr_screencopy_frame_v1_listener kFrame{Listeners::buffer,     Listeners::flags,  Listeners::ready,
                                                          Listeners::failed,     Listeners::damage, Listeners::dmabuf,
                                                          Listeners::buffer_done};
    // Cleared so that describe takes the first readable offer of this frame, and damage from a
    // failed frame is not carried over.
    m_wanted = {};
    m_redrawn = {};
    // The second argument is 0, so the cursor is not drawn into the picture.
    m_frame = zwlr_screencopy_manager_v1_capture_output(m_globals.screencopy(), 0, m_output.handle());
    zwlr_screencopy_frame_v1_add_listener(m_frame, &kFrame, this);
}

// Several shared-memory formats may be offered: the first we can read.
void Capture::describe(uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
    // The first readable offer wins; later ones are ignored, readable or not.
    if (m_wanted.known || !channels_of(format)) return;
    m_wanted = {format, static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<int32_t>(stride), true};
}

void Capture::copy() {
    // No readable format was offered, which counts as a failure.
    if (!m_wanted.known) {
        failed();
        return;
    }
    // Once two frames of one size have arrived, the swap in ready keeps both buffers fitting, so
    // no memory is made while the output stays the same.
    const bool fits = m_back && m_back->format() == m_wanted.format && m_back->width() == m_wanted.width &&
                      m_back->height() == m_wanted.height && m_back->stride() == m_wanted.stride;
    if (!fits)
        m_back = ShmBuffer::make(m_globals.shm(), m_wanted.width, m_wanted.height, m_wanted.stride, m_wanted.format);
    if (!m_back) {
        failed();
        return;
    }
    zwlr_screencopy_frame_v1_copy_with_damage(m_frame, m_back->buffer());
}

void Capture::ready() {
    // Destroyed here so that ask can open the next frame.
    zwlr_screencopy_frame_v1_destroy(std::exchange(m_frame, nullptr));
    // A success ends the run of failures.
    m_failed_before = false;
    // Computed before the swap, since it compares the old front with the new picture; with no
    // front yet, the whole first picture counts as redrawn.
    const bool resized = !m_front || m_front->width() != m_back->width() || m_front->height() != m_back->height();
    // The old front becomes the back buffer, and the next copy reuses it if it fits.
    std::swap(m_front, m_back);
    // describe only took formats that channels_of knows, so the optional holds a value.
    const Channels channels = *channels_of(m_front->format());
    const int32_t stride = m_front->stride();
    const uint8_t* top = m_front->pixels();
    // With height 1080 and stride 7680, top is pixels + 7680 * 1079 and the stride becomes -7680,
    // so row 0 is the last row in memory.
    if (m_y_inverted) top += static_cast<std::ptrdiff_t>(stride) * (m_front->height() - 1);
    m_picture = {m_front->width(), m_front->height(), m_y_inverted ? -stride : stride, top, channels.red,
                 channels.green,   channels.blue};
    portal::Redrawn redrawn = std::exchange(m_redrawn, {});
    // Damage is told in the buffer's rows, which run bottom up when inverted.
    if (m_y_inverted)
        for (portal::Region& r : redrawn.regions) r.y = m_front->height() - r.y - r.height;
    // With no damage told, the whole picture is taken as redrawn.
    redrawn.anywhere = redrawn.anywhere || resized || redrawn.regions.empty();
    // Asked before the callback, so a stop() inside it destroys this new frame rather than being
    // undone.
    ask();
    m_arrived(*this, redrawn);
}

// The output's size changed under the copy: asked afresh, once; twice in a
// row, the capture stops (an output going, a format we cannot read).
void Capture::failed() {
    // copy also lands here with its frame still open.
    zwlr_screencopy_frame_v1_destroy(std::exchange(m_frame, nullptr));
    // exchange returns the previous flag, so only the first failure of a run asks again.
    if (!std::exchange(m_failed_before, true)) ask();
}

}  // namespace wlroots
