// Game file names: Shift-JIS Windows paths become UTF-8 paths with '/'.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

// "tex\画面構成.bmp" as the game passes it: the third character, 構, is
// 0x8D 0x5C, whose second byte is the backslash code and must stay a letter.
const char* const kFrameCp932 = "tex\\\x89\xE6\x96\xCA\x8D\x5C\x90\xAC.bmp";
const char* const kFrameUtf8 = "tex/\xE7\x94\xBB\xE9\x9D\xA2\xE6\xA7\x8B\xE6\x88\x90.bmp";  // tex/画面構成.bmp

TEST(GamePath, ShiftJisWindowsPathBecomesUtf8WithSlashes) {
    std::string path;
    ASSERT_TRUE(Core::GamePathToUtf8(kFrameCp932, &path));
    EXPECT_EQ(path, kFrameUtf8);
    ASSERT_TRUE(Core::GamePathToUtf8("ogg\\1-1.ogg", &path));
    EXPECT_EQ(path, "ogg/1-1.ogg");
    // 0x8160 is the wave dash in CP932 (SHIFT_JIS would give another sign).
    ASSERT_TRUE(Core::GamePathToUtf8("\x81\x60", &path));
    EXPECT_EQ(path, "\xEF\xBD\x9E");
}

TEST(GamePath, RefusesNamesOutsideTheProgramFolder) {
    std::string path;
    for (const char* bad : {"", "\\etc\\passwd", "/etc/passwd", "..\\x.bmp", "tex\\..\\..\\x.bmp", "c:\\x.bmp",
                            "tex\\", "tex\\..", ".."}) {
        EXPECT_FALSE(Core::GamePathToUtf8(bad, &path)) << bad;
    }
    EXPECT_FALSE(Core::GamePathToUtf8(nullptr, &path));
    for (const char* good : {"a..b.bmp", "tex\\.hidden", "x"}) {
        EXPECT_TRUE(Core::GamePathToUtf8(good, &path)) << good;
    }
}

TEST(GamePath, InvalidShiftJisBytesDoNotStopTheConversion) {
    // A lead byte at the end and a byte that CP932 does not use.
    const std::string utf8 = Core::Cp932ToUtf8("a\xA0" "b\x82");
    EXPECT_EQ(utf8.front(), 'a');
    EXPECT_NE(utf8.find('b'), std::string::npos);
}

// Every ASCII byte is itself in CP932 and in UTF-8, alone or around
// Shift-JIS characters; after a lead byte an ASCII-range byte (the 0x5C of
// ソ) is the second half of a character.
TEST(TextConvert, AsciiStaysAsciiAndTrailBytesStayInTheirCharacters) {
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
    }
    EXPECT_EQ(Core::Cp932ToUtf8(ascii.c_str()), ascii);
    EXPECT_EQ(Core::Cp932ToUtf8(""), "");
    const std::string so = "\x83\x5C";   // ソ
    const std::string soUtf8 = "\xE3\x82\xBD";
    EXPECT_EQ(Core::Cp932ToUtf8(so.c_str()), soUtf8);
    EXPECT_EQ(Core::Cp932ToUtf8(("[  1234]" + so).c_str()), "[  1234]" + soUtf8);
    EXPECT_EQ(Core::Cp932ToUtf8((ascii + so + ascii).c_str()), ascii + soUtf8 + ascii);
    EXPECT_EQ(Core::Cp932ToUtf8(("x" + so + "\\" + so).c_str()), "x" + soUtf8 + "\\" + soUtf8);
    // The converter keeps its last non-ASCII ending: the same ending after
    // other starts, endings that differ by a byte, and a damaged one again.
    EXPECT_EQ(Core::Cp932ToUtf8(("[    12]" + so).c_str()), "[    12]" + soUtf8);
    EXPECT_EQ(Core::Cp932ToUtf8(("[    13]" + so).c_str()), "[    13]" + soUtf8);
    EXPECT_EQ(Core::Cp932ToUtf8(("[    13]" + so + "a").c_str()), "[    13]" + soUtf8 + "a");
    EXPECT_EQ(Core::Cp932ToUtf8((so + so).c_str()), soUtf8 + soUtf8);
    const std::string damaged = Core::Cp932ToUtf8("a\x82");
    EXPECT_EQ(Core::Cp932ToUtf8("a\x82"), damaged);
    EXPECT_EQ(Core::Cp932ToUtf8(("b" + so).c_str()), "b" + soUtf8);
}

class PathLoadTest : public TestSupport::RecordTest {};

TEST_F(PathLoadTest, PicturesAreOpenedUnderTheFileRoot) {
    ASSERT_TRUE(files_.Write(kFrameUtf8, TestSupport::BmpBytes(2, 1, 24, {0xFF0000, 0x00FF00})));
    const PlatHandle t = PlatTexture::CreateFromFile(kFrameCp932, 0, 0);
    EXPECT_NE(t, kInvalidHandle);
    std::string full;
    ASSERT_TRUE(Core::ResolveGamePath(kFrameCp932, &full));
    EXPECT_EQ(full, files_.Path() + "/" + kFrameUtf8);
}

// Files copied from a Windows folder keep the case they had there: each
// segment of the game's name is matched without regard to ASCII case, the
// exact name first, and the log says which file served.
TEST_F(PathLoadTest, NamesMatchWithoutRegardToAsciiCase) {
    const std::vector<std::uint8_t> bmp = TestSupport::BmpBytes(1, 1, 24, {5});
    ASSERT_TRUE(files_.Write("TEX/Title.BMP", bmp));
    ASSERT_TRUE(files_.Write("Tex2/mychar1.bmp", bmp));
    ASSERT_TRUE(files_.Write("tex2/Exact.bmp", bmp));  // "tex2" also exists: Exact.bmp is only here
    ASSERT_TRUE(files_.Write("Both/a.bmp", bmp));
    ASSERT_TRUE(files_.Write("both/A.bmp", bmp));
    ASSERT_TRUE(files_.Write("\xEF\xBC\xA1.bmp", bmp));  // fullwidth A: not an ASCII letter
    ASSERT_TRUE(files_.Write("Outside.bmp", bmp));
    struct Case {
        const char* game;
        const char* opened;  // "" when nothing serves it
    };
    const Case cases[] = {
        {"tex\\title.bmp", "TEX/Title.BMP"},
        {"TEX\\TITLE.bmp", "TEX/Title.BMP"},
        {"tex2\\Mychar1.bmp", "Tex2/mychar1.bmp"},
        {"tex2\\exact.BMP", "tex2/Exact.bmp"},
        {"both\\A.bmp", "both/A.bmp"},  // exact
        {"BOTH\\A.BMP", "Both/a.bmp"},  // first in byte order
        {"\x82\x81.bmp", ""},          // fullwidth a
        {"tex\\..\\outside.bmp", ""},
        {"tex\\missing.bmp", ""},
    };
    Plat::SetLogName("debug");
    ASSERT_TRUE(Plat::StartDevices());
    for (const Case& c : cases) {
        std::string full;
        const bool inside = Core::ResolveGamePath(c.game, &full);
        const PlatHandle t = PlatTexture::CreateFromFile(c.game, 0, 0);
        if (c.opened[0] == '\0') {
            EXPECT_EQ(t, kInvalidHandle) << c.game;
            EXPECT_TRUE(!inside || full.rfind(files_.Path() + "/", 0) == 0) << c.game << ": " << full;
            continue;
        }
        EXPECT_NE(t, kInvalidHandle) << c.game;
        EXPECT_EQ(full, files_.Path() + "/" + c.opened) << c.game;
        PlatTexture::Release(t);
    }
    Plat::Shutdown();
    std::FILE* f = std::fopen((files_.Path() + "/debug.html").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string log(1 << 16, '\0');
    log.resize(std::fread(log.data(), 1, log.size(), f));
    std::fclose(f);
    EXPECT_NE(log.find("tex/title.bmp: not found as named, using TEX/Title.BMP"), std::string::npos) << log;
    EXPECT_EQ(log.find("both/A.bmp: not found"), std::string::npos) << "the exact name is used as it is";
}

}  // namespace
