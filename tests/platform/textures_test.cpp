// Counted textures, BMP decoding with colour keys, and damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

// A key carries its alpha byte because a key of 0 means no key at all: black is keyed as
// 0xFF000000, and 0 leaves black opaque.
constexpr std::uint32_t kBlackKey = 0xFF000000u;
constexpr std::uint32_t kWhiteKey = 0xFFFFFFFFu;

class TextureTest : public TestSupport::RecordTest {
protected:
    // Goes from the game's handle to the device's texture and reads that back, so the tests see
    // what was uploaded. The ARGB values run row by row from the top-left texel; w and h may be
    // left null.
    std::vector<std::uint32_t> Pixels(PlatHandle texture, int* w = nullptr, int* h = nullptr) {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb;
        EXPECT_TRUE(Record::TexturePixels(Core::DeviceTextureOf(texture), &width, &height, &argb));
        if (w != nullptr) {
            *w = width;
        }
        if (h != nullptr) {
            *h = height;
        }
        return argb;
    }
};

// Black, white, a colour and near-black/near-white that must not match.
const std::vector<std::uint32_t> kFourColours = {0x000000, 0xFFFFFF, 0x336699, 0x010101,
                                                 0xFEFEFE, 0x000000, 0xFFFFFF, 0x336699};

TEST_F(TextureTest, SecondLoadSharesTextureKeepsFirstFormatAndKeyAndReleaseCountsDown) {
    ASSERT_TRUE(files_.Write("a.bmp", TestSupport::BmpBytes(4, 2, 24, kFourColours)));
    const PlatHandle first = PlatTexture::CreateFromFile("a.bmp", 0, kBlackKey);
    ASSERT_NE(first, kInvalidHandle);
    // The format and the key both differ from the first load, so sharing by file name alone has to
    // win over them: the same handle comes back and only the count moves, from 1 to 2.
    const PlatHandle second = PlatTexture::CreateFromFile("a.bmp", 1, kWhiteKey);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Core::TextureRefCount(first), 2);
    EXPECT_EQ(Record::LiveDeviceTextures(), 1);
    // The black key of the first load holds: black is clear, white is not.
    const std::vector<std::uint32_t> argb = Pixels(first);
    EXPECT_EQ(argb[0], 0u);
    EXPECT_EQ(argb[1], 0xFFFFFFFFu);

    // Two loads need two releases. The first one must leave the device texture alive for the other
    // holder; only the second frees it, and the count of the dead handle then reads 0.
    PlatTexture::Release(first);
    EXPECT_EQ(Core::TextureRefCount(first), 1);
    EXPECT_EQ(Record::LiveDeviceTextures(), 1);
    PlatTexture::Release(first);
    EXPECT_EQ(Core::TextureRefCount(first), 0);
    EXPECT_EQ(Record::LiveDeviceTextures(), 0);
    // Released to zero, the name loads afresh with the new format and key.
    const PlatHandle third = PlatTexture::CreateFromFile("a.bmp", 0, kWhiteKey);
    ASSERT_NE(third, kInvalidHandle);
    // The old handle must not name the new texture, or a holder that kept it after the last
    // release would reach a picture it never loaded.
    EXPECT_NE(third, first);
    const std::vector<std::uint32_t> again = Pixels(third);
    // The roles are now swapped: black is opaque and white is keyed. A keyed texel loses its
    // colour along with its alpha, so white becomes 0 and not 0x00FFFFFF.
    EXPECT_EQ(again[0], 0xFF000000u);
    EXPECT_EQ(again[1], 0u);
}

// One picture file and what it must decode to. The expected texels are listed from the top row
// down, whichever way topDown stores the rows in the file.
struct KeyCase {
    int bits;
    bool topDown;
    std::uint32_t key;
    std::vector<std::uint32_t> expected;
};

class ColourKeyTest : public TextureTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ColourKeyTest, KeyedTexelsBecomeClearAndOthersOpaque) {
    const KeyCase& c = GetParam();
    ASSERT_TRUE(files_.Write("k.bmp", TestSupport::BmpBytes(4, 2, c.bits, kFourColours, c.topDown)));
    for (int format : {0, 1}) {
        // A second load of the same name would share the first texture and keep its format, so
        // format 1 would never be tried without starting over. The file root is set again after
        // the reset, before the load.
        Record::Reset();
        Record::SetFileRoot(files_.Path());
        const PlatHandle t = PlatTexture::CreateFromFile("k.bmp", format, c.key);
        ASSERT_NE(t, kInvalidHandle);
        int w = 0;
        int h = 0;
        EXPECT_EQ(Pixels(t, &w, &h), c.expected) << "format " << format;
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 2);
    }
}

// With key 0 every texel comes out opaque, black and white included.
const std::vector<std::uint32_t> kNoKey = {0xFF000000, 0xFFFFFFFF, 0xFF336699, 0xFF010101,
                                           0xFFFEFEFE, 0xFF000000, 0xFFFFFFFF, 0xFF336699};
// Matching is exact: 0x010101 is one step from black in each channel and stays opaque. The same
// holds for 0xFEFEFE under the white key.
const std::vector<std::uint32_t> kBlackClear = {0, 0xFFFFFFFF, 0xFF336699, 0xFF010101,
                                                0xFFFEFEFE, 0, 0xFFFFFFFF, 0xFF336699};
const std::vector<std::uint32_t> kWhiteClear = {0xFF000000, 0, 0xFF336699, 0xFF010101,
                                                0xFFFEFEFE, 0xFF000000, 0, 0xFF336699};

// The two rows of the picture differ, so a decoder that ignored the row order would return them
// swapped and fail either the bottom-up or the top-down cases. The palette depths check that the
// key is compared with the looked-up colour, not with the index.
INSTANTIATE_TEST_SUITE_P(Bmp, ColourKeyTest,
                         ::testing::Values(KeyCase{8, false, kBlackKey, kBlackClear},
                                           KeyCase{8, false, kWhiteKey, kWhiteClear},
                                           KeyCase{8, false, 0, kNoKey},
                                           KeyCase{24, false, kBlackKey, kBlackClear},
                                           KeyCase{24, false, kWhiteKey, kWhiteClear},
                                           KeyCase{24, false, 0, kNoKey},
                                           KeyCase{24, true, kBlackKey, kBlackClear},
                                           KeyCase{8, true, kWhiteKey, kWhiteClear},
                                           KeyCase{4, false, kBlackKey, kBlackClear}));

TEST(BmpDecode, OneBitAndThirtyTwoBitWithAlphaByFormat) {
    // Nine pixels at one bit each need a second byte, so the last pixel sits in the top bit of
    // that byte. A decoder that stayed in the first byte would get argb[8] wrong.
    const std::vector<std::uint8_t> mono =
        TestSupport::BmpBytes(9, 1, 1, {0x000000, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFFFF});
    Core::Image image;
    std::string error;
    ASSERT_TRUE(Core::DecodeBmp(mono.data(), mono.size(), 0, 0, &image, &error)) << error;
    EXPECT_EQ(image.argb[0], 0xFF000000u);
    EXPECT_EQ(image.argb[1], 0xFFFFFFFFu);
    EXPECT_EQ(image.argb[8], 0xFFFFFFFFu);

    // BI_RGB has no alpha: the fourth byte is ignored in both formats.
    const std::vector<std::uint8_t> bgrx = TestSupport::BmpBytes(2, 1, 32, {0x00102030, 0x00000000});
    for (int format : {0, 1}) {
        ASSERT_TRUE(Core::DecodeBmp(bgrx.data(), bgrx.size(), format, 0, &image, &error));
        // The stored fourth byte is 0, yet the texel is opaque: 0x00102030 gives 0xFF102030, even
        // in format 1.
        EXPECT_EQ(image.argb[0], 0xFF102030u);
        ASSERT_TRUE(Core::DecodeBmp(bgrx.data(), bgrx.size(), format, kBlackKey, &image, &error));
        // The stored pixel 0x00000000 matches the key 0xFF000000, so the ignored fourth byte does
        // not take part in the comparison either.
        EXPECT_EQ(image.argb[1], 0u);
    }
}

// A 32-bit picture with an alpha mask (BI_ALPHABITFIELDS): format 1 keeps
// the alpha, format 0 ignores it.
TEST(BmpDecode, AlphaMaskIsKeptOnlyByFormatOne) {
    std::vector<std::uint8_t> b = TestSupport::BmpBytes(2, 1, 32, {0x80102030, 0x40FFFFFF});
    // In the order the file holds them: red, green, blue, alpha. The loop below writes each mask
    // low byte first, giving 16 bytes.
    const std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000u};
    std::vector<std::uint8_t> maskBytes;
    for (std::uint32_t m : masks) {
        for (int i = 0; i < 4; ++i) {
            maskBytes.push_back(static_cast<std::uint8_t>(m >> (8 * i)));
        }
    }
    // The file header (14 bytes) and the info header (40 bytes) end at 54, where the masks belong.
    // Inserting them pushes the pixels to 54 + 16 = 70, so the pixel offset at byte 10 has to
    // follow.
    b.insert(b.begin() + 54, maskBytes.begin(), maskBytes.end());
    b[10] = 70;  // pixels after the masks
    b[30] = 6;   // BI_ALPHABITFIELDS
    Core::Image image;
    std::string error;
    ASSERT_TRUE(Core::DecodeBmp(b.data(), b.size(), 1, 0, &image, &error)) << error;
    EXPECT_EQ(image.argb[0], 0x80102030u);
    EXPECT_EQ(image.argb[1], 0x40FFFFFFu);
    // Format 0 drops the alpha before the key is compared: 0x40FFFFFF counts as opaque white and
    // matches 0xFFFFFFFF, while the other pixel becomes opaque.
    ASSERT_TRUE(Core::DecodeBmp(b.data(), b.size(), 0, 0xFFFFFFFFu, &image, &error));
    EXPECT_EQ(image.argb[0], 0xFF102030u);
    EXPECT_EQ(image.argb[1], 0u) << "white keyed";
    // Cut inside the masks.
    EXPECT_FALSE(Core::DecodeBmp(b.data(), 60, 1, 0, &image, &error));
}

TEST(BmpDecode, SixteenBitFiveFiveFive) {
    // One pixel of pure red and one of white, 5-5-5.
    std::vector<std::uint8_t> b = TestSupport::BmpBytes(2, 1, 24, {0, 0});
    // Only the two headers are kept. The 24-bit row is cut off and replaced by two 16-bit pixels,
    // which fill the four-byte row exactly and need no padding.
    b.resize(54);
    b[28] = 16;
    // Low byte first, these are 0x7C00, with the five red bits set, and 0x7FFF, with all fifteen
    // set.
    const std::uint8_t pixels[4] = {0x00, 0x7C, 0xFF, 0x7F};
    b.insert(b.end(), pixels, pixels + 4);
    Core::Image image;
    std::string error;
    ASSERT_TRUE(Core::DecodeBmp(b.data(), b.size(), 0, 0, &image, &error)) << error;
    // The highest five-bit value, 31, must widen to 255. A plain shift left by three would stop at
    // 248 and white would never match its key.
    EXPECT_EQ(image.argb[0], 0xFFFF0000u);
    EXPECT_EQ(image.argb[1], 0xFFFFFFFFu);
}

TEST(BmpDecode, RefusesDamagedFilesWithoutReadingPastTheEnd) {
    std::vector<std::uint32_t> pixels(16 * 16, 0x123456);
    // A row of 16 one-byte pixels needs no padding, so the last byte of the file is a pixel and
    // even a cut of one byte loses picture data.
    const std::vector<std::uint8_t> good = TestSupport::BmpBytes(16, 16, 8, pixels);
    Core::Image image;
    std::string error;
    // Every cut of a good file is refused (the sanitizer build checks the reads).
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The cut is copied into a vector of its own, so that a read past its end leaves the
        // allocation. Passing the whole file with a smaller size would hide such a read.
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(Core::DecodeBmp(cut.data(), cut.size(), 0, 0, &image, &error)) << n;
    }
    // Works on a copy of the good file, so the damage of one case does not carry over to the next.
    // The value is stored low byte first, as BMP headers are.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> b = good;
        for (int i = 0; i < 4; ++i) {
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return b;
    };
    // The extremes are aimed at the size arithmetic: 0x7FFFFFFF pixels times their bits overflows
    // 32 bits, the most negative height has no positive 32-bit counterpart, and adding to the
    // offset 0xFFFFFFF0 in 32 bits can wrap round to a small number.
    const std::vector<std::vector<std::uint8_t>> bad = {
        patched(18, 0x7FFFFFFF),  // width
        patched(22, 0x80000000),  // height most negative
        patched(18, 0),           // no width
        patched(30, 1),           // RLE compression
        patched(10, 0xFFFFFFF0),  // pixel offset past the end
        patched(28, 2 | (1u << 16)),   // 2 bits per pixel
        patched(14, 0x7FFFFFFF),  // header size past the end
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(Core::DecodeBmp(bad[i].data(), bad[i].size(), 0, 0, &image, &error)) << i;
        EXPECT_FALSE(error.empty());
    }
    // Garbage bytes.
    std::vector<std::uint8_t> garbage(4096);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The bytes are
    // taken from bit 16 up because the low bits of such a generator repeat after a short period.
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : garbage) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    // With the right signature the refusal has to come from the header fields behind it, not from
    // the first two bytes.
    garbage[0] = 'B';
    garbage[1] = 'M';
    EXPECT_FALSE(Core::DecodeBmp(garbage.data(), garbage.size(), 0, 0, &image, &error));
    // A palette shorter than the bit depth allows still decodes.
    std::vector<std::uint8_t> shortPalette = patched(46, 1);
    // Offset 46 holds the number of palette colours, here 1 where eight bits could index 256. The
    // pixel offset is unchanged, so the pixels are still found whole.
    EXPECT_TRUE(Core::DecodeBmp(shortPalette.data(), shortPalette.size(), 0, 0, &image, &error));
}

TEST_F(TextureTest, MissingOrDamagedFileGivesInvalidHandleAndLogLine) {
    ASSERT_TRUE(files_.Write("bad.bmp", std::string("BM this is not a picture")));
    std::vector<std::uint8_t> cut = TestSupport::BmpBytes(8, 8, 24, std::vector<std::uint32_t>(64, 0xFF0000));
    // Rows of 8 * 3 = 24 bytes have no padding, so the missing 10 bytes are pixels while the
    // headers stay intact.
    cut.resize(cut.size() - 10);
    ASSERT_TRUE(files_.Write("cut.bmp", cut));
    Plat::SetLogName("debug");
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_EQ(PlatTexture::CreateFromFile("missing.bmp", 0, 0), kInvalidHandle);
    EXPECT_EQ(PlatTexture::CreateFromFile("bad.bmp", 0, 0), kInvalidHandle);
    EXPECT_EQ(PlatTexture::CreateFromFile("cut.bmp", 0, 0), kInvalidHandle);
    EXPECT_EQ(PlatTexture::CreateFromFile("..\\outside.bmp", 0, 0), kInvalidHandle);
    // A failed load must not leave a counted entry behind, or a later load of the same name could
    // share it.
    EXPECT_EQ(Core::LiveTextures(), 0);
    Plat::Shutdown();
    const std::string log = files_.Read("debug.html");
    EXPECT_NE(log.find("<li class=\"fail\">texture missing.bmp: file not found</li>"), std::string::npos) << log;
    EXPECT_NE(log.find("<li class=\"fail\">texture bad.bmp:"), std::string::npos);
    EXPECT_NE(log.find("<li class=\"fail\">texture cut.bmp: truncated BMP pixels</li>"), std::string::npos);
    EXPECT_NE(log.find("<li class=\"fail\">texture ..\\outside.bmp:"), std::string::npos);
}

// A picture larger than any of the game's costs hundreds of megabytes once
// decoded: its header alone refuses it, with its size in the log. The
// headers claim sizes their files do not hold.
TEST_F(TextureTest, PictureLargerThan4096OnASideIsRefusedWithItsSizeInTheLog) {
    // Starts from a real 1x1 file and overwrites the width at 18 and the height at 22. Going
    // through unsigned keeps the bits of a negative height, which marks a top-down picture.
    auto claiming = [](int width, int height, int bits) {
        std::vector<std::uint8_t> b = TestSupport::BmpBytes(1, 1, bits, {0});
        for (int i = 0; i < 4; ++i) {
            b[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * i));
            b[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));
        }
        return b;
    };
    // The first two are one pixel over the limit on one side only, so each side has to be checked
    // by itself. The log shows the height without its sign: -4097 is reported as 4097. The third
    // would take 8192 * 8192 * 4 bytes, 256 MiB, once decoded.
    const struct {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char* size;
    } cases[] = {{"wide.bmp", claiming(4097, 1, 24), "4097x1"},
                 {"tall.bmp", claiming(1, -4097, 24), "1x4097"},
                 {"huge.bmp", claiming(8192, 8192, 1), "8192x8192"}};
    // Exactly 4096 is still allowed; this file really holds its 4096 * 2 = 8192 pixels.
    ASSERT_TRUE(files_.Write("widest.bmp", TestSupport::BmpBytes(4096, 2, 24, std::vector<std::uint32_t>(8192, 1))));
    for (const auto& c : cases) {
        ASSERT_TRUE(files_.Write(c.file, c.bytes));
    }
    Plat::SetLogName("debug");
    ASSERT_TRUE(Plat::StartDevices());
    for (const auto& c : cases) {
        EXPECT_EQ(PlatTexture::CreateFromFile(c.file, 0, 0), kInvalidHandle) << c.file;
    }
    int w = 0;
    int h = 0;
    const PlatHandle kept = PlatTexture::CreateFromFile("widest.bmp", 0, 0);
    ASSERT_NE(kept, kInvalidHandle);
    Pixels(kept, &w, &h);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 2);
    Plat::Shutdown();
    const std::string log = files_.Read("debug.html");
    // The files are also far too short for their claimed sizes. Expecting the size message, not
    // one about missing pixels, fixes the order of the checks: size first.
    for (const auto& c : cases) {
        EXPECT_NE(log.find(std::string("<li class=\"fail\">texture ") + c.file + ": BMP size " + c.size +
                           " out of range (1 to 4096 on a side)</li>"),
                  std::string::npos)
            << c.file << "\n" << log;
    }
}

// A FIFO or a device where a picture or a sound should be must not hold the
// game's start: each load is refused at once. The loads run in a child
// process with an alarm, so a load that waits fails the test instead of
// hanging it.
TEST_F(TextureTest, FifosAndDevicesInPlaceOfFilesAreRefusedWithoutWaiting) {
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo(files_.File("pipe.bmp").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(files_.File("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(files_.File("pipe.ogg").c_str(), 0600), 0);
    // The device opens at once but has no end, so a loader that read until the end of the file
    // would never return.
    ASSERT_EQ(symlink("/dev/zero", files_.File("zero.bmp").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", files_.File("zero.wav").c_str()), 0);
    ASSERT_TRUE(files_.Write("tex/ok.bmp", TestSupport::BmpBytes(2, 2, 24, std::vector<std::uint32_t>(4, 1))));
    ASSERT_TRUE(files_.Write("ok.wav", TestSupport::WavBytes()));
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The alarm's default action kills the child, which the parent sees as an ending by
        // signal. That also bounds the waitpid below.
        alarm(10);
        const bool refused = PlatTexture::CreateFromFile("pipe.bmp", 0, 0) == kInvalidHandle &&
                             PlatTexture::CreateFromFile("zero.bmp", 0, 0) == kInvalidHandle &&
                             PlatSound::CreateFromFile("pipe.wav") == kInvalidHandle &&
                             PlatSound::CreateFromFile("zero.wav") == kInvalidHandle &&
                             PlatSound::CreateOggVorbisStreamFromFile("pipe.ogg") == kInvalidHandle;
        // Plain files must load in the same child, or a platform that refused everything would
        // pass.
        const bool plainFilesLoad = PlatTexture::CreateFromFile("tex\\ok.bmp", 0, 0) != kInvalidHandle &&
                                    PlatSound::CreateFromFile("ok.wav") != kInvalidHandle;
        // Leaves at once, without exit handlers or a return into the test framework, so the
        // fixture's teardown and the remaining tests run in the parent alone.
        _exit(refused && plainFilesLoad ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // This has to come before the exit status is looked at, which has a meaning only for a child
    // that exited by itself.
    ASSERT_FALSE(WIFSIGNALED(status)) << "a load was still waiting after 10 s (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a FIFO or a device loaded, or a plain file did not";
}

}  // namespace
