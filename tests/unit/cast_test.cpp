// The Wayland screen cast's plain parts: how a cast picture's bytes become
// colours, where the monitors' pictures lie on the screen, whether a new
// picture changed what was read, and the kept permission.
#include <gtest/gtest.h>

#include <spa/param/video/raw.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>

#include "platform/win32/portal/cast_layout.h"
#include "platform/win32/portal/kept_reads.h"
#include "platform/win32/portal/newest_picture.h"
#include "platform/win32/portal/restore_token.h"
#include "platform/win32/portal/stream_monitors.h"

using namespace portal;

namespace {

using Colours = DevivRef (*)(int32_t, int32_t);

// A BGRx picture whose pixels a function gives, `offset` bytes into the
// memory, rows padded as compositors may.
std::vector<uint8_t> picture_bytes(const Frame& frame, Colours colour) {
    std::vector<uint8_t> bytes(frame.offset + static_cast<std::size_t>(frame.stride) * frame.height, 0xDD);
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            uint8_t* p = bytes.data() + frame.offset + static_cast<std::ptrdiff_t>(y) * frame.stride +
                         4 * static_cast<std::ptrdiff_t>(x);
            const DevivRef c = colour(x, y);
            p[0] = blue_of(c), p[1] = green_of(c), p[2] = red_of(c), p[3] = 0xEE;
        }
    return bytes;
}

Frame padded_frame(int32_t width, int32_t height, uint32_t offset = 0) {
    return {width, height, 4 * width + 8, offset, *pixel_layout(SPA_VIDEO_FORMAT_BGRx)};
}

// Pictures held in memory of the test's own, one a monitor; a monitor may have none.
class HeldPictures : public Pictures {
public:
    void add(int32_t width, int32_t height, Colours colour) {
        const Frame frame = padded_frame(width, height);
        const auto& bytes = *m_bytes.emplace_back(std::make_unique<std::vector<uint8_t>>(picture_bytes(frame, colour)));
        m_pictures.emplace_back(std::pair{frame, BufferMemory{bytes.data()}});
    }
    void add_without_picture() { m_pictures.emplace_back(std::nullopt); }

    std::optional<Patch> read(std::size_t stream, const Region& wanted) const override {
        if (!m_pictures.at(stream)) return std::nullopt;
        return read_patch(m_pictures[stream]->second, m_pictures[stream]->first, wanted);
    }

private:
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_bytes;
    std::vector<std::optional<std::pair<Frame, BufferMemory>>> m_pictures;
};

DevivRef left_colour(int32_t x, int32_t y) { return rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x11); }
DevivRef right_colour(int32_t x, int32_t y) { return rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x22); }

struct FormatCase {
    spa_video_format format;
    uint8_t bytes[4];  // in memory order, for red 0x12, green 0x34, blue 0x56
};

class PixelFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PixelFormats, EveryOfferedFormatGivesTheSameColour) {
    const FormatCase& c = GetParam();
    const Frame frame{1, 1, 4, 0, pixel_layout(c.format).value()};
    const std::optional<Patch> patch = read_patch(BufferMemory{c.bytes}, frame, {0, 0, 1, 1});
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->at(0, 0), rgb(0x12, 0x34, 0x56));
}

INSTANTIATE_TEST_SUITE_P(Cast, PixelFormats,
                         ::testing::Values(FormatCase{SPA_VIDEO_FORMAT_BGRx, {0x56, 0x34, 0x12, 0x00}},
                                           FormatCase{SPA_VIDEO_FORMAT_BGRA, {0x56, 0x34, 0x12, 0x80}},
                                           FormatCase{SPA_VIDEO_FORMAT_RGBx, {0x12, 0x34, 0x56, 0x00}},
                                           FormatCase{SPA_VIDEO_FORMAT_RGBA, {0x12, 0x34, 0x56, 0x80}},
                                           FormatCase{SPA_VIDEO_FORMAT_xRGB, {0x00, 0x12, 0x34, 0x56}},
                                           FormatCase{SPA_VIDEO_FORMAT_ARGB, {0x80, 0x12, 0x34, 0x56}},
                                           FormatCase{SPA_VIDEO_FORMAT_xBGR, {0x00, 0x56, 0x34, 0x12}},
                                           FormatCase{SPA_VIDEO_FORMAT_ABGR, {0x80, 0x56, 0x34, 0x12}}));

TEST(CastFormats, FormatsWithoutFourBytesOfRgbAreNotTaken) {
    for (spa_video_format format : {SPA_VIDEO_FORMAT_RGB, SPA_VIDEO_FORMAT_NV12, SPA_VIDEO_FORMAT_RGB16,
                                    SPA_VIDEO_FORMAT_UNKNOWN})
        EXPECT_FALSE(pixel_layout(format).has_value()) << format;
}

// A 4x3 picture in a buffer of 256 mapped bytes, where a chunk puts it.
struct ChunkCase {
    const char* what;
    Chunk chunk;
    std::optional<std::pair<uint32_t, int32_t>> found;  // where the picture starts, and its stride
};

const ChunkCase kChunks[] = {
    {"packed rows", {0, 48, 16}, {{0, 16}}},
    {"packed rows, stride not given", {0, 48, 0}, {{0, 16}}},
    {"padded rows after an offset", {32, 60, 20}, {{32, 20}}},
    {"the last row without its padding", {32, 56, 20}, {{32, 20}}},
    {"rows ending at the end of the memory", {208, 48, 16}, {{208, 16}}},
    {"a chunk larger than the memory, rows inside", {0, 0xFFFFFFFF, 16}, {{0, 16}}},
    {"no picture", {0, 0, 16}, std::nullopt},
    {"a chunk one byte short of the rows", {0, 47, 16}, std::nullopt},
    {"a chunk one byte short of the last row", {32, 55, 20}, std::nullopt},
    {"rows one byte past the memory", {209, 48, 16}, std::nullopt},
    {"an offset past the memory", {256, 48, 16}, std::nullopt},
    {"an offset near 4 GiB", {0xFFFFFFF0, 48, 16}, std::nullopt},
    {"a stride shorter than a row", {0, 48, 12}, std::nullopt},
    {"rows upwards", {0, 48, -16}, std::nullopt},
};

TEST(CastChunks, APictureIsTakenOnlyWhereTheChunkAndTheMemoryBothHoldItsRows) {
    const uint32_t memory = 256;
    const PixelLayout layout = *pixel_layout(SPA_VIDEO_FORMAT_BGRx);
    for (const ChunkCase& c : kChunks) {
        const std::optional<Frame> frame = frame_in(memory, c.chunk, 4, 3, layout);
        EXPECT_EQ(frame.has_value(), c.found.has_value()) << c.what;
        if (!frame || !c.found) continue;
        EXPECT_EQ(frame->offset, c.found->first) << c.what;
        EXPECT_EQ(frame->stride, c.found->second) << c.what;
        EXPECT_EQ(frame->width, 4) << c.what;
        EXPECT_EQ(frame->height, 3) << c.what;
    }
    for (const auto& [width, height] : {std::pair{0, 3}, {4, 0}, {-4, 3}})
        EXPECT_FALSE(frame_in(memory, {0, 48, 16}, width, height, layout)) << width << "x" << height;
}

// A region of a 5x3 picture, and the part of it that lies on the picture.
struct PatchCase {
    const char* what;
    Region wanted, found;
};

const PatchCase kPatches[] = {
    {"one pixel", {2, 1, 1, 1}, {2, 1, 1, 1}},
    {"the whole picture", {0, 0, 5, 3}, {0, 0, 5, 3}},
    {"a square over the top left corner", {-3, -2, 5, 5}, {0, 0, 2, 3}},
    {"a square over the bottom right corner", {3, 1, 5, 5}, {3, 1, 2, 2}},
    {"a band wider than the picture", {-10, 1, 30, 1}, {0, 1, 5, 1}},
    {"left of the picture", {-5, 0, 5, 3}, {0, 0, 0, 3}},
    {"below the picture", {0, 3, 5, 3}, {0, 3, 5, 0}},
    {"nothing asked", {2, 1, 0, 0}, {2, 1, 0, 0}},
};

DevivRef patch_colour(int32_t x, int32_t y) { return rgb(static_cast<uint8_t>(10 * x), static_cast<uint8_t>(y), 0x33); }

// Memory as the compositor lends it: a file, its buffer some way into it.
int memfd_with(const std::vector<uint8_t>& bytes, off_t start) {
    const int fd = memfd_create("cast-test", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), start), static_cast<ssize_t>(bytes.size()));
    return fd;
}

// Only the rows a read asks for are copied, from mapped memory and from a file alike.
TEST(CastPatches, ARegionReadsTheColoursOfThePartOfItOnThePicture) {
    const Frame frame = padded_frame(5, 3, 12);
    const std::vector<uint8_t> bytes = picture_bytes(frame, patch_colour);
    const int fd = memfd_with(bytes, 100);
    for (const BufferMemory& memory : {BufferMemory{bytes.data()}, BufferMemory{nullptr, fd, 100}})
        for (const PatchCase& c : kPatches) {
            SCOPED_TRACE(c.what + std::string(memory.mapped ? ", mapped" : ", from the file"));
            const std::optional<Patch> patch = read_patch(memory, frame, c.wanted);
            ASSERT_TRUE(patch);
            EXPECT_EQ(std::tuple(patch->area.x, patch->area.y, patch->area.width, patch->area.height),
                      std::tuple(c.found.x, c.found.y, c.found.width, c.found.height));
            for (int32_t y = c.wanted.y; y < c.wanted.y + c.wanted.height; ++y)
                for (int32_t x = c.wanted.x; x < c.wanted.x + c.wanted.width; ++x) {
                    const bool on = x >= 0 && y >= 0 && x < frame.width && y < frame.height;
                    EXPECT_EQ(patch->contains(x, y), on) << x << "," << y;
                    if (on) {
                        EXPECT_EQ(patch->at(x, y), patch_colour(x, y)) << x << "," << y;
                    }
                }
        }
    close(fd);
}

// A compositor may shrink its file after it said how large the buffer is.
TEST(CastPatches, AFileShorterThanItsPictureIsUnreadableWhereItEnds) {
    const Frame frame = padded_frame(5, 3);
    std::vector<uint8_t> bytes = picture_bytes(frame, patch_colour);
    bytes.resize(static_cast<std::size_t>(frame.stride) * 2);  // the last row missing
    const int fd = memfd_with(bytes, 0);
    const BufferMemory memory{nullptr, fd, 0};
    EXPECT_FALSE(read_patch(memory, frame, {0, 2, 1, 1}));
    EXPECT_FALSE(read_patch(memory, frame, {0, 0, 5, 3}));
    const std::optional<Patch> above = read_patch(memory, frame, {4, 1, 1, 1});
    ASSERT_TRUE(above);
    EXPECT_EQ(above->at(4, 1), patch_colour(4, 1));
    close(fd);
}

// The compositor's side takes no buffer counted busy by anyone else, and
// counts one it has taken: a read counts the buffer for as long as it reads
// and no longer, and does not read one the compositor has taken.
TEST(CastPatches, ABufferIsReadOnlyWhenNobodyCountsItAndTheCountIsGivenBack) {
    const Frame frame = padded_frame(5, 3);
    const std::vector<uint8_t> bytes = picture_bytes(frame, patch_colour);
    for (const uint32_t users : {0u, 1u, 2u}) {
        SCOPED_TRACE(std::to_string(users) + " counted it before");
        uint32_t count = users;
        std::optional<Patch> patch;
        EXPECT_EQ(read_patch_counted(count, BufferMemory{bytes.data()}, frame, {2, 1, 1, 1}, &patch), users == 0);
        EXPECT_EQ(count, users);
        EXPECT_EQ(patch.has_value(), users == 0);
        if (patch) {
            EXPECT_EQ(patch->at(2, 1), patch_colour(2, 1));
        }
    }
}

// Two buffers the compositor lends in turn, A holding the newest picture
// (colour 1), and what it may do while a read finds A being written.
struct LentBuffers {
    Frame frame = padded_frame(5, 3);
    std::vector<uint8_t> a = picture_bytes(frame, colour(1)), b = picture_bytes(frame, colour(2));
    uint32_t a_busy = 0, b_busy = 0;
    NewestPicture newest;

    static Colours colour(int n) {
        return n == 1 ? +[](int32_t, int32_t) { return rgb(1, 1, 1); } : +[](int32_t, int32_t) { return rgb(2, 2, 2); };
    }
    NewestPicture::Held held_a() { return {reinterpret_cast<const pw_buffer*>(&a), &a_busy, {a.data()}, frame}; }
    NewestPicture::Held held_b() { return {reinterpret_cast<const pw_buffer*>(&b), &b_busy, {b.data()}, frame}; }
    static void set(uint32_t& busy, uint32_t to) { std::atomic_ref(busy).store(to, std::memory_order_release); }

    // A read of one pixel, on a thread of its own as the program's, and how
    // long it took; returned once the read is done or asleep, so that what
    // the compositor does next happens while it waits.
    std::future<std::pair<std::optional<DevivRef>, std::chrono::steady_clock::duration>> read(
        std::chrono::milliseconds patience) {
        std::promise<pid_t> reader;
        auto reading = std::async(std::launch::async, [this, patience, &reader] {
            reader.set_value(gettid());
            const auto start = std::chrono::steady_clock::now();
            const std::optional<Patch> patch = newest.read({2, 1, 1, 1}, patience);
            return std::pair{patch ? std::optional(patch->at(2, 1)) : std::nullopt,
                             std::chrono::steady_clock::now() - start};
        });
        const pid_t thread = reader.get_future().get();
        while (reading.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && !asleep(thread)) {
        }
        return reading;
    }

    // Nothing else in a read blocks: a reader asleep is waiting for what comes.
    static bool asleep(pid_t thread) {
        std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t name_end = line.rfind(") ");
        return name_end != std::string::npos && line.size() > name_end + 2 && line[name_end + 2] == 'S';
    }
};

// Far beyond any wait a loaded machine makes: a read still waiting then has
// missed what came.
constexpr auto kLongPatience = std::chrono::milliseconds(20000);

// The compositor hands on what it wrote, whatever it was: a read that found
// the newest picture being written sleeps until then and reads the newest
// picture there is, never the one being written.
TEST(CastNewestPicture, AReadOfAPictureBeingWrittenGivesWhatTheNextBufferBrings) {
    struct Case {
        const char* what;
        void (*compositor)(LentBuffers&);
        DevivRef read;
        uint32_t a_busy_after;  // the compositor's count of A; the read gave its own back
    };
    const Case cases[] = {
        {"a newer picture in the other buffer, A still being written",
         [](LentBuffers& lent) { lent.newest.came(lent.held_b()); }, rgb(2, 2, 2), 1},
        {"A written anew and handed on",
         [](LentBuffers& lent) {
             lent.a = lent.b;  // same size: no reallocation under the reader's pointer
             LentBuffers::set(lent.a_busy, 0);
             lent.newest.came(lent.held_a());
         },
         rgb(2, 2, 2), 0},
        {"A handed on with a pointer move and no picture, as it was",
         [](LentBuffers& lent) {
             LentBuffers::set(lent.a_busy, 0);
             lent.newest.came(std::nullopt);
         },
         rgb(1, 1, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LentBuffers lent;
        ASSERT_TRUE(lent.newest.came(lent.held_a()));
        lent.a_busy = 1;  // the compositor took A to write
        auto reading = lent.read(kLongPatience);
        c.compositor(lent);
        const auto [read, took] = reading.get();
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.read);
        EXPECT_LT(took, kLongPatience);
        EXPECT_EQ(lent.a_busy, c.a_busy_after);
        EXPECT_EQ(lent.b_busy, 0u);
    }
}

// Nothing comes: the read gives up after its patience, not before, and with
// nothing rather than the picture being written.
TEST(CastNewestPicture, APictureStillBeingWrittenAfterThePatienceIsNotRead) {
    LentBuffers lent;
    lent.newest.came(lent.held_a());
    lent.a_busy = 1;
    const auto [read, took] = lent.read(std::chrono::milliseconds(50)).get();
    EXPECT_FALSE(read);
    EXPECT_GE(took, std::chrono::milliseconds(50));
    EXPECT_EQ(lent.a_busy, 1u);
}

// The end of the stream wakes a waiting read at once; after it, and after the
// buffer is taken back (its file may be closed), there is nothing to read.
TEST(CastNewestPicture, NothingIsReadOnceTheStreamEndsOrTheBufferIsTakenBack) {
    {
        LentBuffers lent;
        EXPECT_FALSE(lent.read(kLongPatience).get().first) << "before the first picture";
        lent.newest.came(lent.held_a());
        lent.a_busy = 1;
        auto reading = lent.read(kLongPatience);
        lent.newest.end();
        const auto [read, took] = reading.get();
        EXPECT_FALSE(read);
        EXPECT_LT(took, kLongPatience);
        EXPECT_TRUE(lent.newest.ended());
        EXPECT_FALSE(lent.newest.came(lent.held_b())) << "a picture after the end";
        EXPECT_FALSE(lent.read(kLongPatience).get().first);
    }
    {
        LentBuffers lent;
        lent.newest.came(lent.held_a());
        lent.newest.removed(reinterpret_cast<const pw_buffer*>(&lent.b));
        EXPECT_TRUE(lent.read(kLongPatience).get().first) << "another buffer taken back";
        lent.newest.removed(reinterpret_cast<const pw_buffer*>(&lent.a));
        EXPECT_FALSE(lent.read(kLongPatience).get().first);
        EXPECT_FALSE(lent.newest.ended());
    }
}

// A shorter monitor (4x2) left of the primary (6x4), which is at the origin.
std::vector<win32::POINT> origins() { return {{-4, 0}, {0, 0}}; }

std::shared_ptr<HeldPictures> two_monitors() {
    auto pictures = std::make_shared<HeldPictures>();
    pictures->add(4, 2, left_colour);
    pictures->add(6, 4, right_colour);
    return pictures;
}

TEST(CastLayout, PixelsComeFromTheMonitorTheyLieOnLeftOfThePrimaryToo) {
    CastContext screen(two_monitors(), origins());
    EXPECT_EQ(screen.pixel(0, 0), right_colour(0, 0));
    EXPECT_EQ(screen.pixel(5, 3), right_colour(5, 3));
    EXPECT_EQ(screen.pixel(-1, 1), left_colour(3, 1));
    EXPECT_EQ(screen.pixel(-4, 0), left_colour(0, 0));
    // Below the short monitor, and past every edge, nothing is shown.
    for (win32::POINT off : {win32::POINT{-1, 2}, {-5, 0}, {6, 0}, {0, 4}, {0, -1}})
        EXPECT_EQ(screen.pixel(off.x, off.y), CLR_INVALID) << off.x << "," << off.y;
}

TEST(CastLayout, ACopyAcrossMonitorsAndEdgesIsBlackWhereNoMonitorIs) {
    CastContext screen(two_monitors(), origins());
    const gdi::Raster copy = screen.read(-2, 1, 4, 3);  // x -2..1, y 1..3
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 4; ++column) {
            const int32_t x = column - 2, y = row + 1;
            const DevivRef expected = x >= 0 ? right_colour(x, y) : y < 2 ? left_colour(x + 4, y) : 0;
            EXPECT_EQ(copy.at(column, row), expected) << x << "," << y;
        }
}

TEST(CastLayout, AMonitorWithoutAPictureIsUnreadable) {
    auto pictures = std::make_shared<HeldPictures>();
    pictures->add(4, 2, left_colour);
    pictures->add_without_picture();
    CastContext screen(pictures, origins());
    EXPECT_EQ(screen.pixel(0, 0), CLR_INVALID);
    EXPECT_EQ(screen.read(0, 0, 2, 2).at(1, 1), 0);
    EXPECT_EQ(screen.pixel(-4, 0), left_colour(0, 0));

    CastContext ended(nullptr, {});
    EXPECT_EQ(ended.pixel(0, 0), CLR_INVALID);
    EXPECT_EQ(ended.read(0, 0, 1, 1).at(0, 0), 0);
}

TEST(CastLayout, ThePointerIsWhereTheNewestReportOfAnyMonitorSaysIt) {
    std::vector<CursorReport> reports(2);
    const std::vector<PictureSize> unknown(2);
    win32::POINT point{};
    EXPECT_FALSE(pointer_position(reports, origins(), unknown, &point));

    reports[1] = {5, 2, 3};
    reports[0] = {4, 1, 1};  // older: the pointer has left that monitor
    ASSERT_TRUE(pointer_position(reports, origins(), unknown, &point));
    EXPECT_EQ(point.x, 2);
    EXPECT_EQ(point.y, 3);

    reports[0] = {6, 1, 1};
    ASSERT_TRUE(pointer_position(reports, origins(), unknown, &point));
    EXPECT_EQ(point.x, -3);
    EXPECT_EQ(point.y, 1);
}

// Just right of the edge, the left monitor still reports the pointer, beyond
// its own 4-pixel picture; the right monitor's report holds, newer or not.
TEST(CastLayout, AReportBeyondItsOwnPictureGivesWayToOneWithinItsOwn) {
    std::vector<CursorReport> reports(2);
    const std::vector<PictureSize> pictures{{4, 2}, {3, 2}};
    win32::POINT point{};
    reports[1] = {7, 1, 1};
    reports[0] = {8, 5, 1};  // newer, but past the left picture's last column
    ASSERT_TRUE(pointer_position(reports, origins(), pictures, &point));
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 1);
    // Beyond every picture: the newest still says where.
    reports[1] = {7, 9, 1};
    ASSERT_TRUE(pointer_position(reports, origins(), pictures, &point));
    EXPECT_EQ(point.x, 1);
}

struct OriginsCase {
    const char* what;
    std::vector<CastMonitor> monitors;  // layout x, y, width, height; picture width, height
    win32::POINT primary;               // in the layout
    std::vector<win32::POINT> expected;
};

// Made when asked, not at start-up: the vectors allocate.
std::vector<OriginsCase> origins_cases() {
    return {
        {"one monitor", {{0, 0, 1024, 768, 1024, 768}}, {0, 0}, {{0, 0}}},
        {"scale 1, the left one at negative X as on X11",
         {{0, 0, 1024, 768, 1024, 768}, {1024, 0, 1024, 768, 1024, 768}}, {1024, 0}, {{-1024, 0}, {0, 0}}},
        {"scale 1 above and left, as on X11",
         {{-300, -200, 800, 600, 800, 600}, {500, 0, 1024, 768, 1024, 768}}, {500, 0}, {{-800, -200}, {0, 0}}},
        {"GNOME's default layout: a 2x monitor takes its device size there",
         {{0, 0, 1920, 1200, 1920, 1200}, {1920, 0, 1024, 768, 1024, 768}}, {0, 0}, {{0, 0}, {1920, 0}}},
        {"logical layout, 2x primary left of 1x",
         {{0, 0, 1024, 768, 2048, 1536}, {1024, 0, 1024, 768, 1024, 768}}, {0, 0}, {{0, 0}, {2048, 0}}},
        {"logical layout, 2x left of a 1x primary",
         {{0, 0, 1024, 768, 2048, 1536}, {1024, 0, 1024, 768, 1024, 768}}, {1024, 0}, {{-2048, 0}, {0, 0}}},
        {"logical layout, 1.5x left of a 1x primary",
         {{0, 0, 1280, 800, 1920, 1200}, {1280, 0, 1024, 768, 1024, 768}}, {1280, 0}, {{-1920, 0}, {0, 0}}},
        {"logical layout, 2x above a 1x primary",
         {{0, -384, 512, 384, 1024, 768}, {0, 0, 1024, 768, 1024, 768}}, {0, 0}, {{0, -768}, {0, 0}}},
        {"a scale that is no fraction of small numbers, rounded down left of the primary",
         {{0, 0, 1096, 685, 1920, 1200}, {-1024, 685, 1024, 768, 1024, 768}}, {0, 0}, {{0, 0}, {-1794, 1200}}},
        {"a monitor without a picture yet takes the others' scale",
         {{0, 0, 1024, 768, 0, 0}, {1024, 0, 1024, 768, 2048, 1536}}, {0, 0}, {{0, 0}, {2048, 0}}},
    };
}

TEST(CastOrigins, EachMonitorsDevicePixelsFromTheLayoutEnlargedByTheLargestScale) {
    for (const OriginsCase& c : origins_cases()) {
        const std::vector<win32::POINT> origins = device_origins(c.monitors, c.primary);
        ASSERT_EQ(origins.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < origins.size(); ++i) {
            EXPECT_EQ(origins[i].x, c.expected[i].x) << c.what << ", monitor " << i;
            EXPECT_EQ(origins[i].y, c.expected[i].y) << c.what << ", monitor " << i;
        }
        // No device pixel of one monitor shares coordinates with one of another.
        for (std::size_t i = 0; i < origins.size(); ++i)
            for (std::size_t j = i + 1; j < origins.size(); ++j) {
                const CastMonitor &a = c.monitors[i], &b = c.monitors[j];
                const bool apart = origins[i].x + a.picture_width <= origins[j].x ||
                                   origins[j].x + b.picture_width <= origins[i].x ||
                                   origins[i].y + a.picture_height <= origins[j].y ||
                                   origins[j].y + b.picture_height <= origins[i].y;
                EXPECT_TRUE(apart) << c.what << ": monitors " << i << " and " << j << " overlap";
            }
    }
}

struct StreamMonitorsCase {
    const char* what;
    std::vector<CastStream> streams;  // node, placed, x, y, width, height
    std::vector<std::optional<unsigned long>> expected;
};

// Xwayland's monitors: names 1 to 3, the first two of one size.
std::vector<XwaylandMonitor> shown_monitors() {
    return {{1, 0, 0, 1024, 768}, {2, 1024, 0, 1024, 768}, {3, 2048, 0, 1920, 1080}};
}

std::vector<StreamMonitorsCase> stream_monitors_cases() {
    return {
        {"placed, as GNOME sends them, in any order",
         {{44, true, 2048, 0, 1920, 1080}, {45, true, 1024, 0, 1024, 768}}, {3, 2}},
        {"placed where no monitor is that size", {{44, true, 0, 0, 800, 600}}, {std::nullopt}},
        {"unplaced, as KDE 5.27 sends them: one monitor each, in order",
         {{37, false, 0, 0, 1024, 768}, {39, false, 0, 0, 1024, 768}}, {1, 2}},
        {"unplaced, by size alone", {{37, false, 0, 0, 1920, 1080}, {39, false, 0, 0, 1024, 768}}, {3, 1}},
        {"unplaced beside a placed one, which keeps its own",
         {{37, false, 0, 0, 1024, 768}, {39, true, 0, 0, 1024, 768}}, {2, 1}},
        {"unplaced and unsized: the whole layout, no monitor", {{37, false, 0, 0, 0, 0}}, {std::nullopt}},
        {"more streams of a size than monitors",
         {{37, false, 0, 0, 1024, 768}, {39, false, 0, 0, 1024, 768}, {41, false, 0, 0, 1024, 768}},
         {1, 2, std::nullopt}},
    };
}

// The monitor a stream shows gives its place: two of KDE's streams taken
// for one monitor put the pointer on the second at the first one's place.
TEST(CastStreamMonitors, PlacedStreamsByPlaceAndSizeUnplacedOnesBySizeEachMonitorOnce) {
    for (const StreamMonitorsCase& c : stream_monitors_cases())
        EXPECT_EQ(stream_monitors(c.streams, shown_monitors()), c.expected) << c.what;
}

// A 2x monitor (4x2 device pixels, 2x1 in the layout) left of a 1x primary
// (3x2): a copy across the edge shows each side's own device pixels.
TEST(CastLayout, ACopyAcrossTheEdgeOfMonitorsOfTwoScalesShowsEachSidesDevicePixels) {
    auto pictures = std::make_shared<HeldPictures>();
    pictures->add(4, 2, left_colour);
    pictures->add(3, 2, right_colour);
    CastContext screen(pictures, device_origins({{0, 0, 2, 1, 4, 2}, {2, 0, 3, 2, 3, 2}}, {2, 0}));
    const gdi::Raster copy = screen.read(-4, 0, 7, 2);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 7; ++column) {
            const int32_t x = column - 4;
            EXPECT_EQ(copy.at(column, row), x < 0 ? left_colour(x + 4, row) : right_colour(x, row)) << x << "," << row;
        }
}

// The primary of two_monitors() with one pixel, (3, 1), redrawn in another colour.
DevivRef right_redrawn(int32_t x, int32_t y) { return x == 3 && y == 1 ? rgb(1, 2, 3) : right_colour(x, y); }

// Pictures that count how often they are read.
class CountedPictures : public Pictures {
public:
    explicit CountedPictures(std::shared_ptr<const Pictures> pictures) : m_pictures(std::move(pictures)) {}
    std::optional<Patch> read(std::size_t stream, const Region& wanted) const override {
        ++reads;
        return m_pictures->read(stream, wanted);
    }
    mutable int reads = 0;

private:
    std::shared_ptr<const Pictures> m_pictures;
};

struct KeptCase {
    const char* what;
    std::optional<win32::POINT> pixel;  // the pixel the program read, or
    Region area;                        // the square it read
    std::vector<Redrawn> redrawn;       // left monitor, primary
    bool changed;
    bool read_again;
};

const Redrawn kNone{};
const Redrawn kAnywhere{true, {}};

// Made when asked: its vectors could fail to be made before main().
std::vector<KeptCase> kept_cases() {
    return {
        {"a new picture of the read pixel", win32::POINT{3, 1}, {}, {kNone, kAnywhere}, true, true},
        {"a new picture, the read pixel as it was", win32::POINT{2, 1}, {}, {kNone, kAnywhere}, false, true},
        {"damage over the read pixel", win32::POINT{3, 1}, {}, {kNone, {false, {{3, 0, 1, 2}}}}, true, true},
        {"damage beside the read pixel: not read, as said", win32::POINT{3, 1}, {},
         {kNone, {false, {{0, 0, 3, 4}, {4, 0, 2, 4}}}}, false, false},
        {"damage of the left monitor, at that place in its own pixels", win32::POINT{3, 1}, {},
         {{false, {{3, 1, 1, 1}}}, kNone}, false, false},
        {"damage of the left monitor, over the read pixel left of the primary", win32::POINT{-1, 1}, {},
         {{false, {{3, 1, 1, 1}}}, kNone}, false, true},
        {"no picture came", win32::POINT{3, 1}, {}, {kNone, kNone}, false, false},
        {"a new picture within the read square", std::nullopt, {2, 0, 3, 3}, {kNone, kAnywhere}, true, true},
        {"a new picture beside the read square", std::nullopt, {0, 2, 3, 2}, {kNone, kAnywhere}, false, true},
        {"damage at a corner of the read square", std::nullopt, {2, 0, 3, 3}, {kNone, {false, {{4, 2, 2, 2}}}}, true,
         true},
        {"damage beside the read square", std::nullopt, {2, 0, 3, 3}, {kNone, {false, {{0, 3, 6, 1}}}}, false, false},
    };
}

TEST(CastKeptReads, ANewPictureChangesWhatWasReadOnlyWhereItReadsOtherwise) {
    for (const KeptCase& c : kept_cases()) {
        SCOPED_TRACE(c.what);
        CastContext before(two_monitors(), origins());
        KeptReads kept;
        if (c.pixel)
            kept.note_pixel(c.pixel->x, c.pixel->y, before.pixel(c.pixel->x, c.pixel->y));
        else
            kept.note_area(c.area.x, c.area.y, before.read(c.area.x, c.area.y, c.area.width, c.area.height));

        auto after = std::make_shared<HeldPictures>();
        after->add(4, 2, left_colour);
        after->add(6, 4, right_redrawn);
        auto counted = std::make_shared<CountedPictures>(after);
        CastContext now(counted, origins());
        EXPECT_EQ(kept.changed(c.redrawn, origins(), now), c.changed);
        EXPECT_EQ(counted->reads > 0, c.read_again) << counted->reads << " reads";
        // What was read again is kept: the same picture again is no news.
        if (c.read_again) {
            EXPECT_FALSE(kept.changed({kNone, kAnywhere}, origins(), now));
        }
    }
}

TEST(CastKeptReads, NothingReadMeansNothingChanged) {
    KeptReads kept;
    auto counted = std::make_shared<CountedPictures>(two_monitors());
    CastContext now(counted, origins());
    EXPECT_FALSE(kept.changed({kAnywhere, kAnywhere}, origins(), now));
    EXPECT_EQ(counted->reads, 0);
}

// Unreadable while the cast is asked for: the first picture is news.
TEST(CastKeptReads, AFirstPictureChangesAPixelReadBeforeIt) {
    CastContext none(nullptr, {});
    KeptReads kept;
    kept.note_pixel(3, 1, none.pixel(3, 1));
    CastContext now(two_monitors(), origins());
    EXPECT_TRUE(kept.changed({kNone, kAnywhere}, origins(), now));
}

TEST(CastRedrawn, RegionsAddUpUntilTooManyCountAsAnywhere) {
    Redrawn redrawn;
    redrawn.add({false, {{1, 2, 3, 4}}});
    redrawn.add({false, {{5, 6, 7, 8}}});
    ASSERT_EQ(redrawn.regions.size(), 2u);
    EXPECT_FALSE(redrawn.anywhere);
    EXPECT_EQ(redrawn.regions[1].x, 5);

    redrawn.add(kAnywhere);
    EXPECT_TRUE(redrawn.anywhere);
    EXPECT_TRUE(redrawn.regions.empty());
    redrawn.add({false, {{1, 1, 1, 1}}});
    EXPECT_TRUE(redrawn.anywhere) << "anywhere stays until it is taken";

    Redrawn many;
    for (int32_t i = 0; i < 200 && !many.anywhere; ++i) many.add({false, {{i, 0, 1, 1}}});
    EXPECT_TRUE(many.anywhere);
    EXPECT_TRUE(many.regions.empty());
}

// A private state folder for each case, and the environment put back after.
class RestoreToken : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("deviv-token-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        for (const char* name : {"XDG_STATE_HOME", "HOME"})
            if (const char* value = std::getenv(name)) m_saved.emplace_back(name, value);
        setenv("XDG_STATE_HOME", (m_folder / "state").c_str(), 1);
        setenv("HOME", (m_folder / "home").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        unsetenv("HOME");
        for (const auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
        std::filesystem::remove_all(m_folder);
    }
    void write_file(const std::string& content) {
        std::filesystem::create_directories(restore_token_path().parent_path());
        std::ofstream(restore_token_path(), std::ios::binary) << content;
    }

    std::filesystem::path m_folder;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(RestoreToken, KeptInTheStateFolderForTheUserAloneAndReadBack) {
    EXPECT_EQ(read_restore_token(), std::nullopt);
    const std::string token = "3f1c2a9e-8b0d-4c55-9a1e-0123456789ab";
    ASSERT_TRUE(save_restore_token(token));
    EXPECT_EQ(restore_token_path(), m_folder / "state" / "deviv" / "screencast-token");
    EXPECT_EQ(read_restore_token(), token);
    struct stat status {};
    ASSERT_EQ(stat(restore_token_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    forget_restore_token();
    EXPECT_EQ(read_restore_token(), std::nullopt);
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Made so, not left to the umask to trim.
TEST_F(RestoreToken, FolderAndFileAreTheUsersAloneWhateverTheUmask) {
    const mode_t umask_before = umask(0);
    const bool saved = save_restore_token("3f1c2a9e-8b0d-4c55-9a1e-0123456789ab");
    // A folder an earlier version left open to others.
    std::filesystem::permissions(restore_token_path().parent_path(), std::filesystem::perms(0755));
    const bool saved_again = save_restore_token("0123456789ab-4c55-9a1e-3f1c2a9e-8b0d");
    umask(umask_before);
    ASSERT_TRUE(saved && saved_again);
    EXPECT_EQ(mode_of(restore_token_path()), 0600u);
    for (std::filesystem::path folder = restore_token_path().parent_path(); folder != m_folder;
         folder = folder.parent_path())
        EXPECT_EQ(mode_of(folder), 0700u) << folder;
}

// Something put at the token's path: nothing is read from it, or through it.
TEST_F(RestoreToken, OnlyARegularFileIsRead) {
    using std::filesystem::path;
    const struct {
        const char* what;
        void (*plant)(const path& at, const path& elsewhere);
    } planted[] = {
        {"a symbolic link", [](const path& at, const path& to) { std::filesystem::create_symlink(to, at); }},
        {"a FIFO", [](const path& at, const path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"a folder", [](const path& at, const path&) { std::filesystem::create_directory(at); }},
    };
    const path elsewhere = m_folder / "elsewhere";
    std::filesystem::create_directories(restore_token_path().parent_path());
    std::ofstream(elsewhere) << "3f1c2a9e-8b0d-4c55-9a1e-0123456789ab\n";
    for (const auto& [what, plant] : planted) {
        plant(restore_token_path(), elsewhere);
        EXPECT_EQ(read_restore_token(), std::nullopt) << what;
        std::filesystem::remove(restore_token_path());
    }
}

TEST_F(RestoreToken, ALinkInTheWayOfTheWriteLeadsNowhere) {
    const std::string token = "3f1c2a9e-8b0d-4c55-9a1e-0123456789ab";
    const std::filesystem::path victim = m_folder / "victim";
    std::filesystem::path partial = restore_token_path();
    partial += ".partial-" + std::to_string(getpid());
    for (const std::filesystem::path& at : {partial, restore_token_path()}) {
        std::filesystem::remove_all(restore_token_path().parent_path());
        std::filesystem::create_directories(restore_token_path().parent_path());
        std::ofstream(victim) << "kept";
        std::filesystem::permissions(victim, std::filesystem::perms(0644));
        std::filesystem::create_symlink(victim, at);
        EXPECT_TRUE(save_restore_token(token)) << at;
        EXPECT_EQ(read_restore_token(), token) << at;
        std::ifstream kept(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept") << at;
        EXPECT_EQ(mode_of(victim), 0644u) << at;
    }
}

TEST_F(RestoreToken, ARelativeOrMissingStateFolderMeansTheOneInHome) {
    for (const char* state : {"relative/state", ""}) {
        setenv("XDG_STATE_HOME", state, 1);
        EXPECT_EQ(restore_token_path(), m_folder / "home" / ".local" / "state" / "deviv" / "screencast-token");
    }
}

TEST_F(RestoreToken, ADamagedFileMeansNoToken) {
    for (const std::string& content : {std::string(), std::string("\n"), std::string("abc\0def", 7),
                                       std::string("two words"), std::string(300, 'a'), std::string("\xff\xfe\x01")}) {
        write_file(content);
        EXPECT_EQ(read_restore_token(), std::nullopt) << content.size() << " bytes";
    }
    EXPECT_FALSE(save_restore_token("not a token\n"));
}

}  // namespace
