/*
 * Opens a second xcb connection to the display and uses the RECORD extension to watch pointer warp
 * requests from every client. `start` builds the connection, creates a recording context for the
 * core warp request (and XInput's, when its opcode is given), enables it and keeps the enable
 * request's sequence number. `take_warps` then polls the replies to that one request without
 * blocking, and `fd` lets an event loop wait until they arrive. The destructor closes the
 * connection, which ends the recording.
 */
#include "platform/win32/x11/warp_watch.h"

#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>

namespace x11 {
namespace {

// The opcodes of the two warp requests: the core one and XInput 2's.
constexpr uint8_t kWarpPointer = 41;
constexpr uint8_t kXIWarpPointer = 41;
// A recorded element sent by a client, as against the recording's start and end.
constexpr uint8_t kFromClient = 1;

}  // namespace

std::unique_ptr<WarpWatch> WarpWatch::start(const std::string& display, int xinput_opcode) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    // A failed connection and a server without RECORD both end here with null, after closing the
    // connection.
    const xcb_query_extension_reply_t* record =
        xcb_connection_has_error(connection) ? nullptr : xcb_get_extension_data(connection, &xcb_record_id);
    if (!record || !record->present) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_record_range_t range{};
    range.core_requests = {kWarpPointer, kWarpPointer};
    if (xinput_opcode > 0) {
        const auto major = static_cast<uint8_t>(xinput_opcode);
        // `ext_requests` takes the extension's major opcode range and then the minor one. Without
        // an XInput opcode (the caller has -1 when there is none), only core warps are recorded.
        range.ext_requests = {{major, major}, {kXIWarpPointer, kXIWarpPointer}};
    }
    const xcb_record_client_spec_t every_client = XCB_RECORD_CS_ALL_CLIENTS;
    const xcb_record_context_t context = xcb_generate_id(connection);
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_record_create_context_checked(connection, context, 0, 1, 1, &every_client, &range));
    if (error) {
        std::free(error);
        xcb_disconnect(connection);
        return nullptr;
    }
    // The replies go on for as long as the connection lives.
    const unsigned sequence = xcb_record_enable_context(connection, context).sequence;
    xcb_flush(connection);
    return std::unique_ptr<WarpWatch>(new WarpWatch(connection, sequence));
}

WarpWatch::~WarpWatch() { xcb_disconnect(m_connection); }

int WarpWatch::fd() const { return xcb_get_file_descriptor(m_connection); }

bool WarpWatch::take_warps() {
    bool warped = false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Stops at the first poll that hands back neither a reply nor an error, so a call never
    // blocks. Each reply and error is freed as it is read.
    while (xcb_poll_for_reply(m_connection, m_sequence, &reply, &error) && (reply || error)) {
        // Only replies carrying a recorded client request count; the recording's start and end
        // replies are dropped.
        if (reply && static_cast<xcb_record_enable_context_reply_t*>(reply)->category == kFromClient)
            warped = true;
        std::free(reply);
        std::free(error);
        reply = nullptr;
        error = nullptr;
    }
    return warped;
}

}  // namespace x11
