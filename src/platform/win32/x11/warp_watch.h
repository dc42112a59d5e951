// Pointer warps by any client: XWarpPointer and XIWarpPointer, as xdotool,
// a tiling window manager's pointer-follows-focus or a keyboard pointer tool
// send them. A warp makes no raw motion, and motion on the root misses it over
// a window that selects motion itself or during another client's grab; the
// RECORD extension reports the requests themselves, on a connection of their
// own, and sends nothing while nobody warps.
#pragma once

#include <memory>
#include <string>

struct xcb_connection_t;

namespace x11 {

class WarpWatch {
public:
    // Null when the server offers no RECORD, or refuses the recording.
    static std::unique_ptr<WarpWatch> start(const std::string& display, int xinput_opcode);
    ~WarpWatch();
    WarpWatch(const WarpWatch&) = delete;
    WarpWatch& operator=(const WarpWatch&) = delete;

    int fd() const;
    // Reads what has come; true when it told of a warp.
    bool take_warps();

private:
    WarpWatch(xcb_connection_t* connection, unsigned sequence) : m_connection(connection), m_sequence(sequence) {}

    xcb_connection_t* m_connection;
    unsigned m_sequence;  // of the recording's replies
};

}  // namespace x11
