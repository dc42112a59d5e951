// The Wayland screen cast's plain parts: how a cast picture's bytes become
// colours, where the monitors' pictures lie on the screen, and the kept permission.
#include <gtest/gtest.h>

#include <spa/param/video/raw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win32/portal/cast_layout.h"
#include "platform/win32/portal/restore_token.h"

using namespace portal;

namespace {

// Pictures held in memory of the test's own, one a monitor; a monitor may have none.
class HeldPictures : public Pictures {
public:
    // A picture whose pixels a function gives, rows padded as compositors may.
    void add(int32_t width, int32_t height, DevivRef (*colour)(int32_t, int32_t)) {
        auto& bytes = *m_bytes.emplace_back(std::make_unique<std::vector<uint8_t>>());
        const int32_t stride = 4 * width + 8;
        bytes.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = bytes.data() + static_cast<std::ptrdiff_t>(y) * stride + 4 * static_cast<std::ptrdiff_t>(x);
                const DevivRef c = colour(x, y);
                p[0] = blue_of(c), p[1] = green_of(c), p[2] = red_of(c), p[3] = 0xEE;
            }
        m_frames.emplace_back(Frame{width, height, stride, *pixel_layout(SPA_VIDEO_FORMAT_BGRx), bytes.data()});
    }
    void add_without_picture() { m_frames.emplace_back(std::nullopt); }

    bool read(std::size_t stream, const std::function<void(const Frame&)>& reader) const override {
        if (!m_frames.at(stream)) return false;
        reader(*m_frames[stream]);
        return true;
    }

private:
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_bytes;
    std::vector<std::optional<Frame>> m_frames;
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
    const Frame frame{1, 1, 4, pixel_layout(c.format).value(), c.bytes};
    EXPECT_EQ(frame.at(0, 0), rgb(0x12, 0x34, 0x56));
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
    const uint8_t memory[256] = {};
    const PixelLayout layout = *pixel_layout(SPA_VIDEO_FORMAT_BGRx);
    for (const ChunkCase& c : kChunks) {
        const std::optional<Frame> frame = frame_in(memory, sizeof memory, c.chunk, 4, 3, layout);
        EXPECT_EQ(frame.has_value(), c.found.has_value()) << c.what;
        if (!frame || !c.found) continue;
        EXPECT_EQ(frame->pixels, memory + c.found->first) << c.what;
        EXPECT_EQ(frame->stride, c.found->second) << c.what;
        EXPECT_EQ(frame->width, 4) << c.what;
        EXPECT_EQ(frame->height, 3) << c.what;
    }
    for (const auto& [width, height] : {std::pair{0, 3}, {4, 0}, {-4, 3}})
        EXPECT_FALSE(frame_in(memory, sizeof memory, {0, 48, 16}, width, height, layout)) << width << "x" << height;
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
    win32::POINT point{};
    EXPECT_FALSE(pointer_position(reports, origins(), &point));

    reports[1] = {5, 2, 3};
    reports[0] = {4, 1, 1};  // older: the pointer has left that monitor
    ASSERT_TRUE(pointer_position(reports, origins(), &point));
    EXPECT_EQ(point.x, 2);
    EXPECT_EQ(point.y, 3);

    reports[0] = {6, 1, 1};
    ASSERT_TRUE(pointer_position(reports, origins(), &point));
    EXPECT_EQ(point.x, -3);
    EXPECT_EQ(point.y, 1);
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
