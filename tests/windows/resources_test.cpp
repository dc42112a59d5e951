// The built program's version block and pictures, read back through Windows'
// own readers (version.dll and LoadImage), as Explorer and the program do.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A size of zero means there is no readable block. On any failure the buffer is cleared, so
// callers only need to check empty().
std::vector<char> version_block() {
    const DWORD size = GetFileVersionInfoSizeA(DEVIV_PROGRAM_FILE, nullptr);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(DEVIV_PROGRAM_FILE, 0, size, block.data())) block.clear();
    return block;
}

TEST(VersionBlock, FixedPartCarriesVersionOneForAnApplication) {
    std::vector<char> block = version_block();
    ASSERT_FALSE(block.empty()) << "no version block in " << DEVIV_PROGRAM_FILE;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\\" yields the fixed part; the length check keeps a short block from being
    // read as a full VS_FIXEDFILEINFO.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // Only the flags that the mask marks as valid are counted.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);  // no debug, pre-release or patched build
}

TEST(VersionBlock, IsUsEnglishOnly) {
    std::vector<char> block = version_block();
    ASSERT_FALSE(block.empty());
    struct Translation {
        WORD language, code_page;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                               &length));
    // A length of exactly one entry means the block declares a single language and code page pair.
    ASSERT_EQ(length, sizeof(Translation));
    EXPECT_EQ(translations[0].language, 0x0409);  // US English
    EXPECT_EQ(translations[0].code_page, 1200);   // Unicode
}

TEST(VersionBlock, Strings) {
    std::vector<char> block = version_block();
    ASSERT_FALSE(block.empty());
    const struct {
        const char* name;
        const char* value;
    } kStrings[] = {
        {"FileVersion", "1.00"},
        {"ProductVersion", "1.00"},
        {"ProductName", "deviv"},
        {"InternalName", "RAVA ZAZID UvUZIR I1.5"},
        {"OriginalFilename", "RAVA ZAZID UvUZIR I1.5.exe"},
    };
    for (const auto& [name, value] : kStrings) {
        // The key 040904B0 is language 0409 followed by code page 04B0, which is 1200 in hex,
        // matching the Translation entry checked above.
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* text = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) << name;
        EXPECT_STREQ(text, value) << name;
    }
}

// One of our XPM pictures, as a table of colours; transparent pixels empty.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::optional<COLORREF>> pixels;
};

// Reads the pictures as resources/ writes them: one character a pixel, and
// colours as "c #RRGGBB" or "c None".
Picture read_xpm(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> strings;
    // Only the text between the first and last quote of each line is kept, so lines without quoted
    // strings are skipped.
    for (std::string line; std::getline(file, line);) {
        const auto open = line.find('"'), close = line.rfind('"');
        if (open != std::string::npos && close > open) strings.push_back(line.substr(open + 1, close - open - 1));
    }
    Picture picture;
    if (strings.empty()) return picture;
    int colours = 0, characters = 0;
    // The header reads width, height, colours and characters per pixel, for example "16 16 3 1".
    std::istringstream(strings[0]) >> picture.width >> picture.height >> colours >> characters;
    // For 3 colours and 16 rows there must be exactly 20 strings. Any other count, or keys longer
    // than one character, gives an empty picture whose width of 0 the test reports as unreadable.
    if (characters != 1 || strings.size() != 1u + colours + picture.height) return {};
    std::map<char, std::optional<COLORREF>> table;
    for (int i = 1; i <= colours; ++i) {
        const std::string& entry = strings[i];
        // The first character of the entry is the pixel key. For example, "a c #FF8000" gives
        // "#FF8000", then rgb 0xFF8000, then RGB(255,128,0).
        const std::string value = entry.substr(entry.find(" c ") + 3);
        if (value == "None") {
            table[entry[0]] = std::nullopt;
        } else {
            const unsigned long rgb = std::stoul(value.substr(1), nullptr, 16);
            table[entry[0]] = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        }
    }
    for (int y = 0; y < picture.height; ++y)
        for (const char key : strings[1 + colours + y]) picture.pixels.push_back(table.at(key));
    return picture;
}

// The pictures, as the program loads them: at their own size, every pixel
// the colour of the picture they were made from, transparent where it is.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The program is loaded only for its resources, as a data file, so none of its code runs.
        m_module = LoadLibraryExA(DEVIV_PROGRAM_FILE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
};

TEST_F(Pictures, AreTheXpmPicturesPixelForPixel) {
    for (const char* name : {"deviv", "zoom", "caret", "magnify"}) {
        SCOPED_TRACE(name);
        const Picture picture = read_xpm(std::string(DEVIV_PICTURES) + "/" + name + ".xpm");
        ASSERT_GT(picture.width, 0) << "unreadable picture";
        // Sizes of 0 without LR_DEFAULTSIZE load the icon at the resource's own size, as the
        // program loads it.
        const auto icon = static_cast<HICON>(LoadImageA(m_module, name, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP mask{};
        GetObjectA(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, picture.width);

        // Drawn over two backgrounds, a transparent pixel takes each one's colour.
        const HDC screen = GetDC(nullptr);
        const HDC memory = CreateCompatibleDC(screen);
        const HBITMAP pixels = CreateCompatibleBitmap(screen, picture.width, picture.height);
        const HGDIOBJ kept = SelectObject(memory, pixels);
        // A pixel that should be transparent but is drawn opaque can match at most one of these
        // backgrounds, which differ in every channel, so drawing over both catches it.
        for (const COLORREF background : {RGB(255, 0, 255), RGB(0, 128, 0)}) {
            const HBRUSH brush = CreateSolidBrush(background);
            const RECT all{0, 0, picture.width, picture.height};
            FillRect(memory, &all, brush);
            DeleteObject(brush);
            DrawIconEx(memory, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
            int differing = 0;
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    const COLORREF expected = picture.pixels[y * picture.width + x].value_or(background);
                    // Only the first four mismatches per background are reported, but all of them
                    // are counted.
                    if (GetPixel(memory, x, y) != expected && ++differing <= 4)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << GetPixel(memory, x, y)
                                      << ", expected " << expected;
                }
            EXPECT_EQ(differing, 0) << "over background " << std::hex << background;
        }
        // The old bitmap is put back before the new one is deleted. GetIconInfo hands back bitmaps
        // that the caller must delete, and hbmColor is null for a monochrome icon.
        SelectObject(memory, kept);
        DeleteObject(pixels);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DestroyIcon(icon);
    }
}

}  // namespace
