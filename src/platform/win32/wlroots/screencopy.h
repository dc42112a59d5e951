// One output's pixels through wlr-screencopy, into shared memory: asked with
// damage, so the compositor answers at once the first time and then only
// once the output changed. Each picture that arrives asks for the next, into
// the other of two buffers, and is kept until a newer one has arrived: a
// still screen costs no frame and no wake-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/devivref.h"
#include "platform/win32/portal/kept_reads.h"

struct zwlr_screencopy_frame_v1;

namespace wlroots {

class Globals;
class Output;
class ShmBuffer;

// A picture as screencopy left it in our memory.
struct Picture {
    int32_t width = 0, height = 0;
    int32_t stride = 0;  // negative where the rows came bottom up
    const uint8_t* first_row = nullptr;
    uint8_t red = 2, green = 1, blue = 0;  // each channel's byte in a pixel

    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Unchecked: the caller has clipped.
    DevivRef at(int32_t x, int32_t y) const {
        const uint8_t* pixel = first_row + static_cast<std::ptrdiff_t>(y) * stride + 4 * static_cast<std::ptrdiff_t>(x);
        return rgb(pixel[red], pixel[green], pixel[blue]);
    }
};

class Capture {
public:
    // Asks at once; `arrived` runs with what each new picture redrew.
    Capture(Globals& globals, Output& output, std::function<void(const Capture&, const portal::Redrawn&)> arrived);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    Output& output() const { return m_output; }
    // Asks for no more pictures; the newest stays readable.
    void stop();
    // Nothing before the first picture.
    const Picture* newest() const { return m_front ? &m_picture : nullptr; }

private:
    struct Listeners;
    void ask();
    void describe(uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
    void copy();
    void ready();
    void failed();

    Globals& m_globals;
    Output& m_output;
    std::function<void(const Capture&, const portal::Redrawn&)> m_arrived;
    zwlr_screencopy_frame_v1* m_frame = nullptr;
    std::unique_ptr<ShmBuffer> m_front, m_back;  // the newest picture; the one being copied
    Picture m_picture;
    struct Wanted {
        uint32_t format = 0;
        int32_t width = 0, height = 0, stride = 0;
        bool known = false;
    } m_wanted;
    bool m_y_inverted = false;
    bool m_failed_before = false;  // the last copy failed
    portal::Redrawn m_redrawn;
};

}  // namespace wlroots
