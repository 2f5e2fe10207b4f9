// Pictures drawn through the platform on the software renderer and read
// back: colour keys, the blend modes, the alpha test, rotation, mirroring,
// text blocks and font sprites.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/sdl/sdl_fixture.h"

namespace {

using sdltest::Frame;

// Fixture for pictures drawn and read back. The platform is started once for the suite, and the
// bitmaps written in SetUpTestSuite are then opened by relative path, so the temp folder must stay
// the current one. A test loads its textures, calls Begin, any number of Draw calls, then End, and
// compares pixels of the returned frame.
class SdlDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sdltest::UseHeadlessDrivers();
        sdltest::EnterTempFolder("sdl_draw");
        started_ = sdltest::StartPlatform("draw");
        // Left half black, right half white, a red stripe in the middle rows.
        std::vector<std::uint32_t> keys(64 * 32);
        // Rows 12 to 19 are red over the full width, which gives a third colour that neither the
        // black nor the white key may remove.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                keys[y * 64 + x] = (y >= 12 && y < 20) ? 0xFF0000u : (x < 32 ? 0x000000u : 0xFFFFFFu);
            }
        }
        sdltest::WriteBmp("tex/keys.bmp", 64, 32, keys);
        // The same pixels under a second name, so that the load with the black key and the one
        // with the white key each have their own file.
        sdltest::WriteBmp("tex/keys_white.bmp", 64, 32, keys);
        // Left half red, right half green: shows turning and mirroring.
        std::vector<std::uint32_t> halves(64 * 32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                halves[y * 64 + x] = x < 32 ? 0xFF0000u : 0x00FF00u;
            }
        }
        sdltest::WriteBmp("tex/halves.bmp", 64, 32, halves);
        sdltest::WriteSolidBmp("tex/white.bmp", 32, 32, 0xFFFFFF);
        sdltest::WriteSolidBmp("tex/add.bmp", 32, 32, 0x646464);
        // Grey with a black border that the key clears.
        std::vector<std::uint32_t> mul(32 * 32, 0x808080u);
        // One pass covers all four edges: i runs along row 0, row 31, column 0 and column 31. The
        // corners are simply written twice.
        for (int i = 0; i < 32; ++i) {
            mul[i] = mul[31 * 32 + i] = mul[i * 32] = mul[i * 32 + 31] = 0;
        }
        sdltest::WriteBmp("tex/mul.bmp", 32, 32, mul);
        // Own alpha: left half 128, right half 16.
        std::vector<std::uint32_t> own(32 * 32);
        // The top byte is the alpha, 0x80 = 128 or 0x10 = 16, and the colour is white throughout.
        // A pixel drawn over black at full quad alpha therefore shows the texel's alpha directly
        // as its brightness.
        for (int i = 0; i < 32 * 32; ++i) {
            own[i] = ((i % 32) < 16 ? 0x80000000u : 0x10000000u) | 0xFFFFFFu;
        }
        sdltest::WriteBmp32("tex/own_alpha.bmp", 32, 32, own);
    }

    static void TearDownTestSuite() {
        sdltest::StopPlatform();
    }

    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so no test draws on a platform
        // that did not start.
        ASSERT_TRUE(started_);
    }

    void TearDown() override {
        // The sprites made by Draw are kept until here, so they outlive the scene they were drawn
        // in and are released even when an ASSERT leaves the test early.
        for (PlatHandle s : sprites_) {
            PlatSprite::Release(s);
        }
        sprites_.clear();
        // Saves whatever frame_ holds at this point. A test that does not finish with End, or that
        // compares several frames, has to assign frame_ itself to get the right picture saved.
        sdltest::SaveOnFailure(frame_, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Clears to bg (0xRRGGBB) and begins the scene.
    void Begin(std::uint32_t bg) {
        // The alpha byte is filled in here, so callers pass a plain RRGGBB value, the same form
        // that Frame::At is compared with.
        Plat3D::Clear(3, 0xFF000000u | bg, 1.0f, 0);
        Plat3D::BeginScene();
        Plat3D::EnableAlphaBlend(1);
    }

    // One quad on a sprite of its own, the way the stage draws a record.
    void Draw(PlatHandle texture, PlatRect dst, PlatRect src, std::uint32_t colour, int mode, std::int32_t angle = 0) {
        // The order matters: texture and blend mode are set first, then the queue is cleared,
        // filled, flushed and rendered. A new sprite for each quad keeps one Draw from depending
        // on the state of the one before.
        PlatHandle sprite = PlatSprite::Create(8, 1, 0);
        sprites_.push_back(sprite);
        PlatSprite::SetTexture(sprite, 0, texture);
        Plat3D::SetBlendMode(mode);
        PlatSprite::ClearQueue(sprite);
        // Angle 0 goes through the unrotated call and any other angle through the rotated one, so
        // a test chooses the path by its angle. 65536 units are a full turn, so 8192 is 45
        // degrees.
        if (angle != 0) {
            PlatSprite::QueueQuadRotated(sprite, dst, 32767.0f, src, colour, angle, 1);
        } else {
            PlatSprite::QueueQuad(sprite, dst, 32767.0f, src, colour, 1);
        }
        PlatSprite::FlushQueue(sprite);
        PlatSprite::Render(sprite);
    }

    // Returns a reference to frame_, not a copy: the next End changes what an earlier reference
    // shows. Copy the frame if two pictures are to be compared.
    Frame& End() {
        Plat3D::EndScene();
        frame_ = sdltest::ReadFrame();
        return frame_;
    }

    // Static because the static SetUpTestSuite sets it before any fixture object exists; each
    // test's SetUp then reads it.
    static bool started_;
    std::vector<PlatHandle> sprites_;
    Frame frame_;
};

bool SdlDraw::started_ = false;

TEST_F(SdlDraw, BlackAndWhiteKeysClearOnlyTheirColour) {
    PlatHandle black = PlatTexture::CreateFromFile("tex\\keys.bmp", 0, 0xFF000000u);
    PlatHandle white = PlatTexture::CreateFromFile("tex\\keys_white.bmp", 0, 0xFFFFFFFFu);
    ASSERT_NE(black, kInvalidHandle);
    ASSERT_NE(white, kInvalidHandle);
    Begin(0x0000FF);
    Draw(black, {0, 0, 64, 32}, {0, 0, 64, 32}, 0xFFFFFFFFu, 1);
    // This quad is moved right by 100, so pixel 105 shows texel column 5, 120 shows column 20 and
    // 150 shows column 50.
    Draw(white, {100, 0, 64, 32}, {0, 0, 64, 32}, 0xFFFFFFFFu, 1);
    Frame& f = End();
    EXPECT_EQ(f.At(5, 5), 0x0000FFu) << "black keyed away";
    EXPECT_EQ(f.At(50, 5), 0xFFFFFFu) << "white kept under the black key";
    EXPECT_EQ(f.At(20, 15), 0xFF0000u) << "other colours kept";
    EXPECT_EQ(f.At(105, 5), 0x000000u) << "black kept under the white key";
    EXPECT_EQ(f.At(150, 5), 0x0000FFu) << "white keyed away";
    EXPECT_EQ(f.At(120, 15), 0xFF0000u);
    PlatTexture::Release(black);
    PlatTexture::Release(white);
}

TEST_F(SdlDraw, AlphaBlendHalfOverAKnownBackground) {
    PlatHandle white = PlatTexture::CreateFromFile("tex\\white.bmp", 0, 0);
    Begin(0x0000FF);
    Draw(white, {10, 10, 32, 32}, {0, 0, 32, 32}, 0x80FFFFFFu, 1);
    Frame& f = End();
    // 255 * 128/255 + 255 * 127/255 on blue, 255 * 128/255 on red and green.
    EXPECT_NEAR(f.R(20, 20), 128, 2);
    EXPECT_NEAR(f.G(20, 20), 128, 2);
    EXPECT_EQ(f.B(20, 20), 255);
    // The quad covers columns 10 to 41, so column 50 lies outside it.
    EXPECT_EQ(f.At(50, 20), 0x0000FFu) << "nothing outside the quad";
    PlatTexture::Release(white);
}

TEST_F(SdlDraw, AdditiveAddsAndSaturates) {
    PlatHandle add = PlatTexture::CreateFromFile("tex\\add.bmp", 0, 0);
    Begin(0x643200);
    Draw(add, {0, 0, 32, 32}, {0, 0, 32, 32}, 0xFFFFFFFFu, 2);
    // Quad alpha scales what is added: 100 * 128/255 is about 50, so (100,50,0) becomes
    // (150,100,50).
    Draw(add, {40, 0, 32, 32}, {0, 0, 32, 32}, 0x80FFFFFFu, 2);
    Draw(add, {80, 0, 32, 32}, {0, 0, 32, 32}, 0xFFFFFFFFu, 2);
    Draw(add, {80, 0, 32, 32}, {0, 0, 32, 32}, 0xFFFFFFFFu, 2);
    // The third layer is needed for full white. After two, green is 50 + 200 = 250 and blue is
    // 200; with this one all three channels pass 255 and must stop there instead of wrapping.
    Draw(add, {80, 0, 32, 32}, {0, 0, 32, 32}, 0xFFFFFFFFu, 2);
    Frame& f = End();
    EXPECT_EQ(f.At(10, 10), 0xC89664u) << "(100,50,0) + (100,100,100)";
    EXPECT_NEAR(f.R(50, 10), 150, 2);
    EXPECT_NEAR(f.G(50, 10), 100, 2);
    EXPECT_NEAR(f.B(50, 10), 50, 2);
    EXPECT_EQ(f.At(90, 10), 0xFFFFFFu) << "three times saturates";
    PlatTexture::Release(add);
}

TEST_F(SdlDraw, MultiplyDarkensAndLeavesKeyedTexelsAlone) {
    PlatHandle mul = PlatTexture::CreateFromFile("tex\\mul.bmp", 0, 0xFF000000u);
    Begin(0xC86432);
    Draw(mul, {0, 0, 32, 32}, {0, 0, 32, 32}, 0xFFFFFFFFu, 3);
    // Quad alpha does not fade a multiply: texels pass or fail the test.
    Draw(mul, {40, 0, 32, 32}, {0, 0, 32, 32}, 0x40FFFFFFu, 3);
    Frame& f = End();
    // The background is (200,100,50) and the texel 128, so each channel is multiplied by 128/255:
    // about 100, 50 and 25.
    EXPECT_NEAR(f.R(16, 16), 100, 1);
    EXPECT_NEAR(f.G(16, 16), 50, 1);
    EXPECT_NEAR(f.B(16, 16), 25, 1);
    // A black texel that was multiplied in would turn the pixel black, so the unchanged background
    // shows that the key removed the border.
    EXPECT_EQ(f.At(0, 16), 0xC86432u) << "keyed border untouched";
    EXPECT_EQ(f.At(16, 31), 0xC86432u);
    EXPECT_NEAR(f.R(56, 16), 100, 1);
    EXPECT_EQ(f.At(40, 0), 0xC86432u);
    PlatTexture::Release(mul);
}

TEST_F(SdlDraw, AlphaEightDrawsNothingAndNineDraws) {
    PlatHandle white = PlatTexture::CreateFromFile("tex\\white.bmp", 0, 0);
    // The limit must be the same in every blend mode: a pixel of alpha 8 is dropped, one of alpha
    // 9 is drawn.
    for (int mode = 1; mode <= 3; ++mode) {
        Begin(0x000000);
        Draw(white, {0, 0, 32, 32}, {0, 0, 32, 32}, 0x08FFFFFFu, mode);
        Draw(white, {40, 0, 32, 32}, {0, 0, 32, 32}, 0x09FFFFFFu, mode);
        Frame& f = End();
        EXPECT_EQ(f.At(16, 16), 0x000000u) << "mode " << mode;
        if (mode == 3) {
            EXPECT_EQ(f.At(56, 16), 0x000000u) << "white times black";
        } else {
            // White at alpha 9 over black gives 255 * 9/255 = 9, both when blended and when added.
            EXPECT_NEAR(f.R(56, 16), 9, 1) << "mode " << mode;
        }
    }
    Begin(0xFFFFFF);
    Draw(white, {0, 0, 32, 32}, {0, 0, 32, 32}, 0x08FFFFFFu, 3);
    EXPECT_EQ(End().At(16, 16), 0xFFFFFFu);
    PlatTexture::Release(white);
}

TEST_F(SdlDraw, OwnAlphaFollowsTheAlphaTest) {
    PlatHandle own = PlatTexture::CreateFromFile("tex\\own_alpha.bmp", 1, 0);
    ASSERT_NE(own, kInvalidHandle);
    Begin(0x000000);
    Draw(own, {0, 0, 32, 32}, {0, 0, 32, 32}, 0xFFFFFFFFu, 1);
    // At quad alpha 128: 128 -> 64 drawn, 16 -> 8 not drawn.
    Draw(own, {40, 0, 32, 32}, {0, 0, 32, 32}, 0x80FFFFFFu, 1);
    // Turned a little, which takes the other drawing path.
    Draw(own, {80, 0, 32, 32}, {0, 0, 32, 32}, 0x80FFFFFFu, 2, 100);
    Frame& f = End();
    // Columns 8 and 24 are the middles of the left and right halves. At full quad alpha both pass
    // the test, since 16 is still above 8.
    EXPECT_NEAR(f.R(8, 16), 128, 2);
    EXPECT_NEAR(f.R(24, 16), 16, 2);
    EXPECT_NEAR(f.R(48, 16), 64, 2);
    EXPECT_EQ(f.At(64, 16), 0x000000u);
    EXPECT_NEAR(f.R(88, 16), 64, 2);
    EXPECT_EQ(f.At(104, 16), 0x000000u);
    PlatTexture::Release(own);
}

TEST_F(SdlDraw, QuadColourTintsTheTexels) {
    PlatHandle white = PlatTexture::CreateFromFile("tex\\white.bmp", 0, 0);
    Begin(0x000000);
    Draw(white, {0, 0, 32, 32}, {0, 0, 32, 32}, 0xFF804020u, 1);
    // Turned by 45 degrees, but pixel (56, 16) is the quad's centre and stays covered at any
    // angle. At full alpha over black, adding leaves the tint as it is.
    Draw(white, {40, 0, 32, 32}, {0, 0, 32, 32}, 0xFF804020u, 2, 8192);
    Frame& f = End();
    EXPECT_NEAR(f.R(16, 16), 0x80, 1);
    EXPECT_NEAR(f.G(16, 16), 0x40, 1);
    EXPECT_NEAR(f.B(16, 16), 0x20, 1);
    EXPECT_NEAR(f.R(56, 16), 0x80, 1);
    EXPECT_NEAR(f.G(56, 16), 0x40, 1);
    PlatTexture::Release(white);
}

TEST_F(SdlDraw, DegenerateAndFarOffQuadsAreHarmless) {
    PlatHandle white = PlatTexture::CreateFromFile("tex\\white.bmp", 0, 0);
    const float nan = std::nanf("");
    // Empty and zero-width quads, a NaN position, sizes far beyond the integer range, quads that
    // cover the screen from far outside, and quads hanging over two opposite corners.
    const PlatRect dsts[] = {{0, 0, 0, 0},       {10, 10, 0, 32},      {nan, 0, 32, 32},  {0, 0, 1e30f, 1e30f},
                             {-1e9f, -1e9f, 2e9f, 2e9f}, {-9e5f, -9e5f, 1.8e6f, 1.8e6f}, {790, 590, 64, 64},
                             {-40, -40, 64, 64}};
    // Source areas larger than the 32x32 texture, wholly outside it, or with a NaN width.
    const PlatRect srcs[] = {{0, 0, 32, 32}, {0, 0, 1e9f, 1e9f}, {-100, -100, 8, 8}, {0, 0, nan, 4},
                             {-16000, -16000, 32000, 32000}};
    // Each destination is paired with each source in each mode, once straight and once turned,
    // which makes 8 * 5 * 3 = 120 frames. No pixel is compared here: the loop only has to get
    // through drawing and reading back.
    for (const PlatRect& dst : dsts) {
        for (const PlatRect& src : srcs) {
            for (int mode = 1; mode <= 3; ++mode) {
                Begin(0x000000);
                Draw(white, dst, src, 0xFFFFFFFFu, mode);
                Draw(white, dst, src, 0x80FFFFFFu, mode, 5000);
                End();
            }
        }
    }
    // Quads half off the screen are cut at its edges.
    Begin(0x000000);
    // Covers -16 to 15 on both axes, so (15, 15) is the last white pixel and (16, 16) the first
    // black one. The next quad begins at (784, 584), which makes (783, 583) background.
    Draw(white, {-16, -16, 32, 32}, {0, 0, 32, 32}, 0xFFFFFFFFu, 1);
    Draw(white, {784, 584, 32, 32}, {0, 0, 32, 32}, 0xFFFFFFFFu, 2);
    Frame& f = End();
    EXPECT_EQ(f.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(f.At(15, 15), 0xFFFFFFu);
    EXPECT_EQ(f.At(16, 16), 0x000000u);
    EXPECT_EQ(f.At(799, 599), 0xFFFFFFu);
    EXPECT_EQ(f.At(783, 583), 0x000000u);
    PlatTexture::Release(white);
}

// Footprint of the pixels that are not the background.
struct Box {
    // Both corners are inclusive, so a width is x1 - x0 + 1. The start values leave x1 at -1 when
    // nothing was drawn, and the tests use that to recognise an empty frame.
    int x0 = 10000, y0 = 10000, x1 = -1, y1 = -1;
};
// Compares for exact equality, so bg must be the very colour the frame was cleared to. A pixel
// that is off by one counts as drawn, and two separate shapes give one box around both.
Box Footprint(const Frame& f, std::uint32_t bg) {
    Box b;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            if (f.At(x, y) != bg) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        }
    }
    return b;
}

TEST_F(SdlDraw, QuarterTurnIs16384Units) {
    PlatHandle halves = PlatTexture::CreateFromFile("tex\\halves.bmp", 0, 0);
    Begin(0x000000);
    // 64x32 about its centre (232, 116) turned a quarter: 32 wide, 64 high.
    Draw(halves, {200, 100, 64, 32}, {0, 0, 64, 32}, 0xFFFFFFFFu, 1, 16384);
    Frame& f = End();
    Box b = Footprint(f, 0x000000);
    // 16 to each side of 232 gives 216 to 247, and 32 to each side of 116 gives 84 to 147. The
    // tolerance of 1 leaves room for how the turned edges are rounded.
    EXPECT_NEAR(b.x0, 216, 1);
    EXPECT_NEAR(b.x1, 247, 1);
    EXPECT_NEAR(b.y0, 84, 1);
    EXPECT_NEAR(b.y1, 147, 1);
    // The red and the green half now lie above and below each other.
    std::uint32_t top = f.At(232, 95);
    std::uint32_t bottom = f.At(232, 137);
    // Either order passes, so this test does not fix the direction of a turn, only its size.
    EXPECT_TRUE((top == 0xFF0000u && bottom == 0x00FF00u) || (top == 0x00FF00u && bottom == 0xFF0000u))
        << std::hex << top << " " << bottom;
    PlatTexture::Release(halves);
}

TEST_F(SdlDraw, NegativeWidthDrawsMirrored) {
    PlatHandle halves = PlatTexture::CreateFromFile("tex\\halves.bmp", 0, 0);
    Begin(0x000000);
    Draw(halves, {100, 100, 64, 32}, {0, 0, 64, 32}, 0xFFFFFFFFu, 1);
    Draw(halves, {400, 200, -64, 32}, {0, 0, 64, 32}, 0xFFFFFFFFu, 1);
    Frame& f = End();
    EXPECT_EQ(f.At(110, 110), 0xFF0000u);
    EXPECT_EQ(f.At(150, 110), 0x00FF00u);
    // The mirrored quad spans 64 pixels wide, green on its left now.
    Frame lower = f;
    // Blanks rows 0 to 149 in the copy, which removes the first quad (rows 100 to 131) and leaves
    // only the mirrored one for Footprint. The frame itself stays whole for the later checks.
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < f.width; ++x) {
            lower.pixels[static_cast<std::size_t>(y) * f.width + x] = 0;
        }
    }
    Box b = Footprint(lower, 0x000000);
    // Must end the test when nothing was drawn, because the pixels read below are placed relative
    // to this box.
    ASSERT_GE(b.x1, 0) << "mirrored quad not drawn";
    EXPECT_EQ(b.x1 - b.x0 + 1, 64);
    EXPECT_EQ(b.y1 - b.y0 + 1, 32);
    EXPECT_EQ(f.At(b.x0 + 5, b.y0 + 10), 0x00FF00u);
    EXPECT_EQ(f.At(b.x1 - 5, b.y0 + 10), 0xFF0000u);
    PlatTexture::Release(halves);
}

TEST_F(SdlDraw, TextHasItsOpaqueBoxAndBgrColours) {
    Begin(0x000000);
    // The scene serves only to clear the screen here; the text is printed after it has been
    // closed, so the frame is read directly and not through End.
    Plat3D::EndScene();
    ASSERT_TRUE(Plat3D::BeginText(sdltest::kFacePGothic, 32));
    // 0x0000FF is red and 0xFF0000 blue in the game's colour order.
    Plat3D::PrintText(100, 200, 0x0000FF, 0xFF0000, "%s%d", "AB", 12);
    Plat3D::EndText();
    frame_ = sdltest::ReadFrame();
    Frame& f = frame_;
    Box b = Footprint(f, 0x000000);
    EXPECT_EQ(b.x0, 100);
    EXPECT_EQ(b.y0, 200);
    EXPECT_GE(b.y1 - b.y0 + 1, 30) << "a 32-pixel face";
    EXPECT_LE(b.y1 - b.y0 + 1, 40);
    // The argument 0xFF0000 comes back as 0x0000FF because text colours have red in the lowest
    // byte, while frames have it in the highest.
    EXPECT_EQ(f.At(100, 200), 0x0000FFu) << "the box is the background colour";
    int red = 0;
    int other = 0;
    for (int y = b.y0; y <= b.y1; ++y) {
        for (int x = b.x0; x <= b.x1; ++x) {
            std::uint32_t c = f.At(x, y);
            red += (c == 0xFF0000u) ? 1 : 0;
            // Anti-aliased edges mix red and blue only.
            other += ((c & 0x00FF00u) != 0) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 50) << "text drawn in red";
    EXPECT_EQ(other, 0);
}

TEST_F(SdlDraw, TextOfEveryGameFaceDraws) {
    for (const char* face : {sdltest::kFacePGothic, sdltest::kFaceGothic, sdltest::kFaceMincho}) {
        Begin(0x000000);
        Plat3D::EndScene();
        ASSERT_TRUE(Plat3D::BeginText(face, 32));
        // "[     7]匹" as the game writes it, in CP932.
        Plat3D::PrintText(10, 10, 0x000000, 0xFFFFFF, "[%6d]\x95\x43", 7);
        Plat3D::EndText();
        frame_ = sdltest::ReadFrame();
        Box b = Footprint(frame_, 0x000000);
        EXPECT_EQ(b.x0, 10);
        EXPECT_GT(b.x1 - b.x0, 100);
    }
}

TEST_F(SdlDraw, RepeatedTextIsRenderedOnce) {
    // Counted relative to the start, since earlier tests may have left texts in the cache. The
    // text printed below must not be cached already, or the count would not grow.
    int before = SdlDevice::CachedTextCount();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Plat3D::BeginText(sdltest::kFacePGothic, 32));
        Plat3D::PrintText(0, 0, 0x0000FF, 0xFFFFFF, "%5.2f", 12.5);
        Plat3D::EndText();
        // Presenting after each print makes these five separate frames, so the cached text has to
        // last from one frame to the next.
        Plat3D::Present(0);
    }
    EXPECT_EQ(SdlDevice::CachedTextCount(), before + 1);
}

// Inherits the suite functions too, so googletest starts and stops the platform again for these
// tests and started_ is set anew.
class SdlFontSprite : public SdlDraw {
protected:
    // Draws text on a font sprite prepared with "AB" and returns the frame.
    Frame DrawPrepared(const char* text, std::uint32_t colour) {
        PlatHandle font = PlatFont::Create(sdltest::kFaceMincho, 16, 0, 1);
        PlatHandle fs = PlatFontSprite::Create("AB", 1, 1024, font, 0, 1);
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a Frame.
        EXPECT_NE(fs, kInvalidHandle);
        Begin(0x000000);
        Plat3D::SetBlendMode(1);
        PlatFontSprite::ClearQueue(fs);
        PlatFontSprite::QueueText(fs, text, 300.0f, 300.0f, 32767.0f, colour);
        PlatFontSprite::FlushQueue(fs);
        PlatFontSprite::Render(fs);
        // Takes a copy, because the next call overwrites frame_ and the tests compare the results
        // of several calls.
        Frame f = End();
        PlatFontSprite::Release(fs);
        PlatFont::Release(font);
        return f;
    }
};

TEST_F(SdlFontSprite, SkipsCharactersItWasNotPreparedWith) {
    Frame ab = DrawPrepared("AB", 0xFFFF0000u);
    Frame acb = DrawPrepared("ACB", 0xFFFF0000u);
    Frame c = DrawPrepared("C", 0xFFFF0000u);
    // Without this the frame of the last call, which should be empty, would be saved on failure.
    frame_ = acb;
    Box b = Footprint(ab, 0x000000);
    ASSERT_GE(b.x1, 0) << "prepared characters drawn";
    EXPECT_NEAR(b.x0, 300, 2);
    EXPECT_NEAR(b.y0, 300, 8);
    // Equality of all pixels also means that the skipped C leaves no gap: B stands where it stands
    // in "AB".
    EXPECT_EQ(ab.pixels, acb.pixels) << "C left out";
    EXPECT_EQ(Footprint(c, 0x000000).x1, -1) << "C alone draws nothing";
    bool red = false;
    for (int y = b.y0; y <= b.y1; ++y) {
        for (int x = b.x0; x <= b.x1; ++x) {
            red = red || ab.At(x, y) == 0xFF0000u;
            // Smoothed edges over black may be a darker red but must not contain any green or
            // blue.
            EXPECT_EQ(ab.At(x, y) & 0x00FFFFu, 0u);
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(SdlFontSprite, LineFeedStartsANewLine) {
    Frame one = DrawPrepared("AB", 0xFFFFFFFFu);
    Frame two = DrawPrepared("A\nB", 0xFFFFFFFFu);
    frame_ = two;
    Box a = Footprint(one, 0x000000);
    Box b = Footprint(two, 0x000000);
    ASSERT_GE(b.x1, 0);
    // The second line has to add more than 8 pixels to the height, about half of the 16-pixel
    // font.
    EXPECT_GT(b.y1 - b.y0, (a.y1 - a.y0) + 8) << "B under A";
    EXPECT_LT(b.x1 - b.x0, a.x1 - a.x0) << "narrower than A and B side by side";
}

TEST_F(SdlFontSprite, AlphaFadesTheGlyphs) {
    Frame half = DrawPrepared("AB", 0x80FFFFFFu);
    frame_ = half;
    int brightest = 0;
    for (std::uint32_t p : half.pixels) {
        // Reads the green byte only, which is enough for white glyphs on black. The maximum picks
        // a fully covered pixel, where 255 * 128/255 = 128; edge pixels are darker.
        brightest = std::max(brightest, static_cast<int>((p >> 8) & 0xFF));
    }
    EXPECT_NEAR(brightest, 128, 3);
    // Glyphs follow the same limit as quads: at alpha 8 nothing is drawn.
    Frame none = DrawPrepared("AB", 0x08FFFFFFu);
    EXPECT_EQ(Footprint(none, 0x000000).x1, -1);
}

}  // namespace

namespace {

// A busy frame drawn on one thread and by bands on four: every quad in every
// blend mode, turned, faded and large enough to cross the bands, under and
// over text, must give the same pixels.
std::vector<std::uint32_t> BusyFrame(const char* bands) {
    // Set before the platform starts and removed after it has stopped, so one band count holds for
    // the whole run.
    setenv("STG_SDL_BANDS", bands, 1);
    sdltest::UseHeadlessDrivers();
    sdltest::EnterTempFolder("sdl_bands");
    std::vector<std::uint32_t> sheet(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) {
        // Every seventh texel is fully transparent, the others are opaque. The product wraps at 32
        // bits and the shift leaves 24 bits of colour, so the alpha byte stays FF: i = 1 gives
        // 0xFF9E3779.
        sheet[i] = (i % 7 == 0) ? 0 : 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    }
    sdltest::WriteBmp32("tex/sheet.bmp", 64, 64, sheet);
    std::vector<std::uint32_t> pixels;
    if (!sdltest::StartPlatform("bands")) {
        ADD_FAILURE() << "the platform did not start";
        return pixels;
    }
    PlatHandle texture = PlatTexture::CreateFromFile("tex\\sheet.bmp", 1, 0);
    PlatHandle sprite = PlatSprite::Create(8, 1, 0);
    PlatSprite::SetTexture(sprite, 0, texture);
    PlatHandle font = PlatFont::Create(sdltest::kFaceMincho, 24, 0, 1);
    PlatHandle glyphs = PlatFontSprite::Create("AB", 1, 1024, font, 0, 1);
    Plat3D::Clear(3, 0xFF203040u, 1.0f, 0);
    Plat3D::BeginScene();
    // The fixed seed gives both runs the same quads. The rand calls below must therefore not
    // depend on the band count in their number or order.
    std::srand(11);
    for (int i = 0; i < 400; ++i) {
        // Halfway through, the scene is closed for the text and the font sprite and then opened
        // again, so 200 quads lie under them and 200 over them.
        if (i == 200) {
            Plat3D::EndScene();
            if (Plat3D::BeginText(sdltest::kFaceGothic, 32)) {
                Plat3D::PrintText(100, 140, 0x0000FF, 0xFFFFFF, "BANDS %d", i);
                Plat3D::EndText();
            }
            PlatFontSprite::ClearQueue(glyphs);
            PlatFontSprite::QueueText(glyphs, "ABBA", 300.5f, 290.0f, 32767.0f, 0xC0FF8040u);
            PlatFontSprite::FlushQueue(glyphs);
            PlatFontSprite::Render(glyphs);
            Plat3D::BeginScene();
        }
        // Mode 0 stands for blending switched off; 1 to 3 are passed on as the blend modes.
        const int mode = std::rand() % 4;
        Plat3D::EnableAlphaBlend(mode == 0 ? 0 : 1);
        Plat3D::SetBlendMode(mode == 0 ? 1 : mode);
        const float size = static_cast<float>(8 + std::rand() % 300);
        // Sizes run from 8 to 307 and positions from -50 to 849 and -50 to 649, so quads are cut
        // at every screen edge or miss the screen. The braces make the two rand calls run from
        // left to right.
        const PlatRect dst{static_cast<float>(std::rand() % 900 - 50), static_cast<float>(std::rand() % 700 - 50),
                           size, size * 0.75f};
        // The largest start of 31 plus 32 or 24 stays within the 64x64 sheet.
        const PlatRect src{static_cast<float>(std::rand() % 32), static_cast<float>(std::rand() % 32), 32, 24};
        const std::uint32_t colour = static_cast<std::uint32_t>(std::rand() % 256) << 24 | 0xFFFFFFu;
        PlatSprite::ClearQueue(sprite);
        PlatSprite::QueueQuadRotated(sprite, dst, 32767.0f, src, colour, std::rand() % 65536, 1);
        PlatSprite::FlushQueue(sprite);
        PlatSprite::Render(sprite);
    }
    Plat3D::EndScene();
    // The pixels are copied out before the platform stops, and it has to stop so that the next
    // call can start it with another band count.
    pixels = sdltest::ReadFrame().pixels;
    PlatFontSprite::Release(glyphs);
    PlatFont::Release(font);
    PlatSprite::Release(sprite);
    PlatTexture::Release(texture);
    sdltest::StopPlatform();
    unsetenv("STG_SDL_BANDS");
    return pixels;
}

TEST(SdlBands, EveryPixelAsOnOneThread) {
    const std::vector<std::uint32_t> one = BusyFrame("1");
    const std::vector<std::uint32_t> four = BusyFrame("4");
    // A run whose platform did not start returns no pixels and ends the test here.
    ASSERT_EQ(one.size(), 800u * 600u);
    // Guards against a hollow match: two frames showing only the background would also be equal.
    // More than 240000 of the 480000 pixels must differ from it.
    EXPECT_GT(std::count_if(one.begin(), one.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0x203040; }),
              800 * 600 / 2)
        << "the quads cover most of the frame";
    EXPECT_TRUE(one == four) << "the bands drew other pixels";
}

}  // namespace
