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

}  // namespace
