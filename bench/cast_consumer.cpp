// The least a screen cast consumer can be, to measure what a cast costs the
// compositor apart from deviv: it consumes one node of the PipeWire daemon,
// asks for BUFFERS buffers in memory (not mapped; no metadata), and gives
// each back as it comes. Prints the buffers agreed and, every second, the
// pictures had so far.
//   Usage: cast_consumer NODE BUFFERS   (in the desktop's environment)
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Shared by every callback and the timer through their data pointer: buffers_wanted is read when
// the format is agreed, buffers rises and falls with add_buffer and remove_buffer, and pictures
// only grows.
struct Consumer {
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    int buffers_wanted = 0;
    int buffers = 0;
    long pictures = 0;
};

void on_process(void* data) {
    auto& consumer = *static_cast<Consumer*>(data);
    // Takes every buffer waiting and hands each straight back, so the producer always has buffers
    // to fill and the cost measured is the cast's, not ours.
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(consumer.stream)) {
        // A buffer counts as a picture only when its first data plane carries bytes; a buffer with
        // no planes or an empty chunk is given back uncounted.
        if (buffer->buffer->n_datas > 0 && buffer->buffer->datas[0].chunk->size > 0) ++consumer.pictures;
        pw_stream_queue_buffer(consumer.stream, buffer);
    }
}

// A whole number argument; the usage otherwise.
long number(const char* program, const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Rejects empty text, trailing characters and negatives: "4x" or "-1" prints the usage and
    // exits with 2.
    if (end == text || *end != '\0' || value < 0) {
        std::fprintf(stderr, "usage: %s NODE BUFFERS\n", program);
        std::exit(2);
    }
    return value;
}

// Together with on_remove_buffer, keeps buffers at the number the stream holds now, which the
// timer prints as the number agreed.
void on_add_buffer(void* data, pw_buffer*) { ++static_cast<Consumer*>(data)->buffers; }
void on_remove_buffer(void* data, pw_buffer*) { --static_cast<Consumer*>(data)->buffers; }

void on_param_changed(void* data, uint32_t id, const spa_pod* param) {
    auto& consumer = *static_cast<Consumer*>(data);
    // Answers only a new format; a null param means the format was cleared, and there is then
    // nothing to ask for.
    if (id != SPA_PARAM_Format || !param) return;
    uint8_t bytes[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
    const int n = consumer.buffers_wanted;
    // The count is a range with n as its default and its most, 1 as its least: BUFFERS 4 asks for
    // 4 and accepts 1 to 4. The data types allowed are memfd and plain memory.
    const auto* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(n, 1, n), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    pw_stream_update_params(consumer.stream, &buffers, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s NODE BUFFERS\n", argv[0]);
        return 2;
    }
    pw_init(&argc, &argv);
    Consumer consumer;
    const auto node = static_cast<uint32_t>(number(argv[0], argv[1]));
    consumer.buffers_wanted = static_cast<int>(number(argv[0], argv[2]));
    consumer.loop = pw_main_loop_new(nullptr);
    consumer.stream = pw_stream_new_simple(
        pw_main_loop_get_loop(consumer.loop), "cast-consumer",
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Screen",
                          nullptr),
        [] {
            // Static, because the stream keeps this pointer after the lambda returns.
            static pw_stream_events events{};
            events.version = PW_VERSION_STREAM_EVENTS;
            events.process = on_process;
            events.param_changed = on_param_changed;
            events.add_buffer = on_add_buffer;
            events.remove_buffer = on_remove_buffer;
            return &events;
        }(),
        &consumer);

    uint8_t bytes[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
    // Any size from 1 x 1 to 16384 x 16384 and any rate up to 1000 fps are accepted; the defaults
    // only guide the producer's choice.
    spa_rectangle size_default{1024, 768}, size_min{1, 1}, size_max{16384, 16384};
    spa_fraction rate_default{60, 1}, rate_min{0, 1}, rate_max{1000, 1};
    const auto* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size_default, &size_min, &size_max),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate_default, &rate_min, &rate_max)));
    // The node number from the command line is the target; autoconnect links the stream to it.
    if (pw_stream_connect(consumer.stream, PW_DIRECTION_INPUT, node, PW_STREAM_FLAG_AUTOCONNECT, &format, 1) < 0) {
        std::fprintf(stderr, "cannot connect to node %s\n", argv[1]);
        return 1;
    }
    spa_source* report = pw_loop_add_timer(pw_main_loop_get_loop(consumer.loop),
                      [](void* data, uint64_t) {
                          const auto& c = *static_cast<Consumer*>(data);
                          std::printf("buffers %d pictures %ld\n", c.buffers, c.pictures);
                          std::fflush(stdout);
                      },
                      &consumer);
    timespec second{1, 0};
    // Relative timing: the first report comes after one second, then one every second.
    pw_loop_update_timer(pw_main_loop_get_loop(consumer.loop), report, &second, &second, false);
    pw_main_loop_run(consumer.loop);
    // The stream goes before the loop it was created on.
    pw_stream_destroy(consumer.stream);
    pw_main_loop_destroy(consumer.loop);
    pw_deinit();
    return 0;
}
