#include "platform/win32/portal/cast_streams.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

#include "platform/win32/portal/newest_picture.h"
#include "platform/win32/portal/pipewire_library.h"

namespace portal {
namespace {

// Loaded by connect(), before anything here runs.
const PipeWireLibrary& pw() { return *PipeWireLibrary::get(); }

// Buffers asked of the compositor, which fills them in turn, each a whole
// picture of its memory: the one it fills, the one on its way to us, the one
// on its way back, and one to spare. Not fewer: mutter 43 drops a picture
// when it finds no buffer free and does not send it later, so a screen that
// is still after it would stay old for us (seen once with two, on a loaded
// machine: a swatch still white a minute after the window under it was drawn).
constexpr int kBuffers = 4;

// How long a read waits for the compositor to finish writing the newest
// picture's buffer (a frame of a slow monitor).
constexpr auto kWriting = std::chrono::milliseconds(50);

// How often a stream that sends no picture is started again.
constexpr int kReconnections = 3;

// mutter sends its cursor metadata at a fixed size, made for a 384x384 sprite,
// and a consumer whose range does not reach it gets no cursor at all.
constexpr int32_t cursor_meta_size(int32_t width, int32_t height) {
    return static_cast<int32_t>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + width * height * 4;
}

// Room for the regions a picture redrew, as many as compositors send (mutter 32).
constexpr int32_t damage_meta_size(int32_t regions) { return static_cast<int32_t>(sizeof(spa_meta_region)) * regions; }

// Where a buffer's picture was redrawn; anywhere when the compositor does not say.
Redrawn damage_of(const spa_buffer& buffer) {
    Redrawn redrawn;
    const spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_VideoDamage);
    if (!meta) {
        redrawn.anywhere = true;
        return redrawn;
    }
    spa_meta_region* region = nullptr;
    spa_meta_for_each(region, meta) {
        if (!spa_meta_region_is_valid(region)) break;  // the regions end
        redrawn.regions.push_back({region->region.position.x, region->region.position.y,
                                   static_cast<int32_t>(region->region.size.width),
                                   static_cast<int32_t>(region->region.size.height)});
    }
    // A picture said to redraw nothing came for a reason we cannot see.
    redrawn.anywhere = redrawn.regions.empty();
    return redrawn;
}

}  // namespace

struct CastStreams::Stream {
    CastStreams* owner = nullptr;
    uint32_t node = 0;
    pw_stream* stream = nullptr;
    spa_hook listener{};

    // The thread loop's, or the program's with the loop locked.
    bool streaming = false;     // at the last check for a picture
    bool reconnecting = false;  // its disconnection is not its end
    int reconnections = 0;

    // Written by PipeWire's data thread as well, which takes the buffers.
    std::atomic<bool> pictured = false;  // a picture has come since the stream was connected

    // Shared with the program's thread and the data thread.
    NewestPicture newest;  // its end is the stream's
    mutable std::mutex mutex;
    std::optional<PixelLayout> layout;  // of the agreed format, when we read it
    CursorReport cursor;
    PictureSize agreed_size;  // of the pictures, as the format says
    Redrawn redrawn;          // since the program last asked

    void end() {
        newest.end();
        {
            const std::lock_guard lock(mutex);
            cursor = {};
        }
        owner->tell_news();
    }

    // The picture in a buffer when it holds a whole one in memory we can read:
    // a buffer that only moves the pointer has no picture. A memfd is not
    // mapped: the few pixels a read needs are read from the file.
    static std::optional<NewestPicture::Held> picture(pw_buffer& given, std::optional<PixelLayout> layout, PictureSize size) {
        const spa_buffer& buffer = *given.buffer;
        if (!layout || buffer.n_datas < 1) return std::nullopt;
        // Without it the compositor could write the picture while we read.
        auto* busy =
            static_cast<spa_meta_busy*>(spa_buffer_find_meta_data(&buffer, SPA_META_Busy, sizeof(spa_meta_busy)));
        if (!busy) return std::nullopt;
        const spa_data& data = buffer.datas[0];
        BufferMemory memory;
        if (data.type == SPA_DATA_MemPtr && data.data)
            memory.mapped = static_cast<const uint8_t*>(data.data);
        else if (data.type == SPA_DATA_MemFd && data.fd >= 0)
            memory = {nullptr, static_cast<int>(data.fd), data.mapoffset};
        else
            return std::nullopt;
        if (!data.chunk) return std::nullopt;
        const auto* header = static_cast<const spa_meta_header*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
        if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return std::nullopt;
        // The compositor may write the chunk while we read it: each field is read once.
        const volatile spa_chunk& shared = *data.chunk;
        const Chunk chunk{shared.offset, shared.size, shared.stride};
        if (shared.flags & SPA_CHUNK_FLAG_CORRUPTED) return std::nullopt;
        const std::optional<Frame> frame = frame_in(data.maxsize, chunk, size.width, size.height, *layout);
        if (!frame) return std::nullopt;
        return NewestPicture::Held{&given, &busy->count, memory, *frame};
    }

    // True when the buffer moved the pointer.
    bool note_cursor(const spa_buffer& buffer) {
        const auto* meta = static_cast<const spa_meta_cursor*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        // An id of 0 means no news of the pointer: where it was still holds,
        // unless a newer report from another monitor says otherwise.
        if (!meta || !spa_meta_cursor_is_valid(meta)) return false;
        const uint64_t number = ++owner->m_cursor_reports;
        const std::lock_guard lock(mutex);
        const bool moved = cursor.number == 0 || cursor.x != meta->position.x || cursor.y != meta->position.y;
        cursor = {number, meta->position.x, meta->position.y};
        return moved;
    }

    // On PipeWire's data thread, as the buffers come: one thread fewer to
    // wake for each. Every buffer that has come since the last call, oldest
    // first: each may move the pointer, and the newest picture among them is
    // kept to be read. Every buffer goes back to the compositor at once:
    // PipeWire hands it back as soon as we have had it, and one we still
    // count as ours (its busy count) is refused when its turn comes again,
    // and what it would have carried is dropped (KWin: a cursor update in
    // every sixteen).
    void process() {
        std::vector<pw_buffer*> buffers;
        while (pw_buffer* buffer = pw().pw_stream_dequeue_buffer(stream)) buffers.push_back(buffer);
        std::optional<PixelLayout> format;
        PictureSize size;
        {
            const std::lock_guard lock(mutex);
            format = layout;
            size = agreed_size;
        }
        std::optional<NewestPicture::Held> found;
        Redrawn damage;
        bool moved = false;
        for (pw_buffer* buffer : buffers) {
            moved = note_cursor(*buffer->buffer) || moved;
            if (std::optional<NewestPicture::Held> picture_in = picture(*buffer, format, size)) {
                found = picture_in;
                damage.add(damage_of(*buffer->buffer));
            }
        }
        for (pw_buffer* buffer : buffers) pw().pw_stream_queue_buffer(stream, buffer);
        if (buffers.empty()) return;
        if (newest.came(found) && found) {
            pictured = true;
            const std::lock_guard lock(mutex);
            redrawn.add(damage);
        }
        if (found || moved) owner->tell_news();
    }

    // Consumes the node, offering the formats we read.
    bool open() {
        uint8_t bytes[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
        spa_rectangle size_default{1024, 768}, size_min{1, 1}, size_max{16384, 16384};
        spa_fraction rate_default{60, 1}, rate_min{0, 1}, rate_max{1000, 1};
        const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                                   SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size_default, &size_min, &size_max),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate_default, &rate_min, &rate_max)));
        const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_RT_PROCESS |
                                                        PW_STREAM_FLAG_DONT_RECONNECT);
        streaming = false;
        pictured = false;
        return pw().pw_stream_connect(stream, PW_DIRECTION_INPUT, node, flags, &format, 1) >= 0;
    }

    // mutter casts a monitor's picture when the stream starts and then only
    // when the monitor is repainted; on a loaded machine that first picture
    // can be lost, and a still monitor then never shows. A stream that has
    // run a whole check without one is connected anew, which starts it again,
    // a few times at most (KWin's virtual monitors send none at all). True
    // while it may still be.
    bool ask_for_picture() {
        if (newest.ended() || pictured || reconnections >= kReconnections) return false;
        const bool was_streaming = streaming;
        streaming = pw().pw_stream_get_state(stream, nullptr) == PW_STREAM_STATE_STREAMING;
        if (!was_streaming || !streaming) return true;
        ++reconnections;
        reconnecting = true;
        pw().pw_stream_disconnect(stream);
        reconnecting = false;
        if (!open()) {
            end();
            return false;
        }
        return true;
    }

    void format_changed(const spa_pod* param) {
        uint32_t media_type = 0, media_subtype = 0;
        spa_video_info_raw info{};
        {
            const std::lock_guard lock(mutex);
            layout.reset();  // no pictures are taken until a format we know is agreed
        }
        if (!param || spa_format_parse(param, &media_type, &media_subtype) < 0 || media_type != SPA_MEDIA_TYPE_video ||
            media_subtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0)
            return;
        {
            const std::lock_guard lock(mutex);
            layout = pixel_layout(info.format);
            agreed_size = {static_cast<int32_t>(info.size.width), static_cast<int32_t>(info.size.height)};
            redrawn.anywhere = true;
        }
        owner->tell_news();  // the monitor may have been resized: its place is worked out again

        uint8_t bytes[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
        const spa_pod* params[5];
        // Memory we can read; no DMA buffers, which would need a GPU to read.
        // Few buffers; where the compositor wants more, as many as it likes.
        constexpr int data_types = (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr);
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(kBuffers, 1, kBuffers), SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int(data_types)));
        params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int(data_types)));
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(cursor_meta_size(64, 64), cursor_meta_size(1, 1), cursor_meta_size(512, 512))));
        params[4] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoDamage),
            SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(damage_meta_size(32), damage_meta_size(1), damage_meta_size(64))));
        pw().pw_stream_update_params(stream, params, 5);
    }
};

struct CastStreams::Listeners {
    spa_hook core{};
    spa_hook registry{};
    pw_core_events core_events{};
    pw_registry_events registry_events{};
    pw_stream_events stream_events{};
};

namespace {

void on_process(void* data) { static_cast<CastStreams::Stream*>(data)->process(); }

void on_param_changed(void* data, uint32_t id, const spa_pod* param) {
    if (id == SPA_PARAM_Format) static_cast<CastStreams::Stream*>(data)->format_changed(param);
}

void on_remove_buffer(void* data, pw_buffer* buffer) { static_cast<CastStreams::Stream*>(data)->newest.removed(buffer); }

void on_state_changed(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto& stream = *static_cast<CastStreams::Stream*>(data);
    if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && !stream.reconnecting)) stream.end();
}

}  // namespace

CastStreams::CastStreams()
    : m_listeners(std::make_unique<Listeners>()), m_news(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void CastStreams::tell_news() const {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_news, &one, sizeof one);
}

bool CastStreams::take_news() const {
    uint64_t count = 0;
    return ::read(m_news, &count, sizeof count) == sizeof count && count > 0;
}

std::unique_ptr<CastStreams> CastStreams::connect(int remote_fd, const std::vector<uint32_t>& nodes) {
    if (!PipeWireLibrary::get()) {
        close(remote_fd);
        return nullptr;
    }
    std::unique_ptr<CastStreams> streams(new CastStreams);
    CastStreams& self = *streams;
    self.m_loop = pw().pw_thread_loop_new("deviv-cast", nullptr);
    if (!self.m_loop || self.m_news < 0) {
        close(remote_fd);
        return nullptr;
    }
    self.m_context = pw().pw_context_new(pw().pw_thread_loop_get_loop(self.m_loop), nullptr, 0);
    if (!self.m_context || pw().pw_thread_loop_start(self.m_loop) < 0) {
        close(remote_fd);
        return nullptr;
    }

    Listeners& listeners = *self.m_listeners;
    listeners.core_events.version = PW_VERSION_CORE_EVENTS;
    listeners.core_events.error = [](void* data, uint32_t id, int, int result, const char*) {
        // The compositor or PipeWire went away: nothing will come any more.
        if (id == PW_ID_CORE && result == -EPIPE) static_cast<CastStreams*>(data)->end_all();
    };
    listeners.registry_events.version = PW_VERSION_REGISTRY_EVENTS;
    listeners.registry_events.global_remove = [](void* data, uint32_t id) {
        // A node removed: its monitor is gone or the sharing was stopped.
        for (const auto& stream : static_cast<CastStreams*>(data)->m_streams)
            if (stream->node == id) stream->end();
    };
    listeners.stream_events.version = PW_VERSION_STREAM_EVENTS;
    listeners.stream_events.state_changed = on_state_changed;
    listeners.stream_events.param_changed = on_param_changed;
    listeners.stream_events.process = on_process;
    listeners.stream_events.remove_buffer = on_remove_buffer;

    pw().pw_thread_loop_lock(self.m_loop);
    self.m_core = pw().pw_context_connect_fd(self.m_context, remote_fd, nullptr, 0);
    if (self.m_core) {
        pw_core_add_listener(self.m_core, &listeners.core, &listeners.core_events, &self);
        self.m_registry = pw_core_get_registry(self.m_core, PW_VERSION_REGISTRY, 0);
        pw_registry_add_listener(self.m_registry, &listeners.registry, &listeners.registry_events, &self);
        for (uint32_t node : nodes) {
            auto& stream = *self.m_streams.emplace_back(std::make_unique<Stream>());
            stream.owner = &self;
            stream.node = node;
            stream.stream = pw().pw_stream_new(self.m_core, "deviv",
                                               pw().pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                                      "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
            if (!stream.stream) {
                stream.newest.end();
                continue;
            }
            pw().pw_stream_add_listener(stream.stream, &stream.listener, &listeners.stream_events, &stream);
            if (!stream.open()) stream.newest.end();
        }
    }
    pw().pw_thread_loop_unlock(self.m_loop);
    if (!self.m_core) return nullptr;
    return streams;
}

CastStreams::~CastStreams() {
    if (m_loop) pw().pw_thread_loop_stop(m_loop);
    for (const auto& stream : m_streams)
        if (stream->stream) pw().pw_stream_destroy(stream->stream);
    if (m_registry) pw().pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_registry));
    if (m_core) pw().pw_core_disconnect(m_core);
    if (m_context) pw().pw_context_destroy(m_context);
    if (m_loop) pw().pw_thread_loop_destroy(m_loop);
    if (m_news >= 0) close(m_news);
}

bool CastStreams::ask_for_pictures() {
    pw().pw_thread_loop_lock(m_loop);
    bool more = false;
    for (const auto& stream : m_streams) more = stream->ask_for_picture() || more;
    pw().pw_thread_loop_unlock(m_loop);
    return more;
}

void CastStreams::end_all() {
    for (const auto& stream : m_streams) stream->end();
}

std::optional<Patch> CastStreams::read(std::size_t stream, const Region& wanted) const {
    return m_streams.at(stream)->newest.read(wanted, kWriting);
}

CursorReport CastStreams::cursor(std::size_t stream) const {
    const Stream& s = *m_streams.at(stream);
    const std::lock_guard lock(s.mutex);
    return s.cursor;
}

Redrawn CastStreams::take_redrawn(std::size_t stream) {
    Stream& s = *m_streams.at(stream);
    const std::lock_guard lock(s.mutex);
    return std::exchange(s.redrawn, {});
}

PictureSize CastStreams::picture_size(std::size_t stream) const {
    const Stream& s = *m_streams.at(stream);
    const std::lock_guard lock(s.mutex);
    return s.agreed_size;
}

bool CastStreams::ended() const {
    for (const auto& stream : m_streams)
        if (!stream->newest.ended()) return false;
    return true;
}

}  // namespace portal
