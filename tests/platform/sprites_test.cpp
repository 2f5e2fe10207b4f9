// The one-quad sprite queue, blend state, the alpha test and the corners of
// plain, rotated, three-angle and mirrored quads.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

class SpriteTest : public TestSupport::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_TRUE(files_.Write("t.bmp", TestSupport::BmpBytes(64, 64, 24, std::vector<std::uint32_t>(64 * 64, 7))));
        texture_ = PlatTexture::CreateFromFile("t.bmp", 0, 0);
        ASSERT_NE(texture_, kInvalidHandle);
        sprite_ = PlatSprite::Create(8, 1, 0);
        PlatSprite::SetTexture(sprite_, 0, texture_);
    }
    void Queue(float x, std::uint32_t colour = 0xFFFFFFFF) {
        PlatSprite::QueueQuad(sprite_, PlatRect{x, 0, 10, 10}, 32767.0f, PlatRect{0, 0, 10, 10}, colour, 1);
    }
    std::size_t Drawn() const { return Record::DrawnQuads().size(); }
    // Renders the sprite: the left edge of the quad drawn, or kNothing.
    static constexpr float kNothing = -1.0f;
    float RenderedX() {
        const std::size_t before = Drawn();
        PlatSprite::Render(sprite_);
        return Drawn() == before ? kNothing : Last().x[0];
    }
    const Record::DrawnQuad& Last() const { return Record::DrawnQuads().back(); }

    PlatHandle texture_ = kInvalidHandle;
    PlatHandle sprite_ = kInvalidHandle;
};

TEST_F(SpriteTest, RenderDrawsWhatWasFlushedLastUntilTheNextFlush) {
    auto flush = [&] { PlatSprite::FlushQueue(sprite_); };
    EXPECT_EQ(RenderedX(), kNothing);
    Queue(100);
    EXPECT_EQ(RenderedX(), kNothing) << "nothing before any flush";
    flush();
    EXPECT_EQ(RenderedX(), 100.0f);
    EXPECT_EQ(RenderedX(), 100.0f) << "drawn again by every render";

    // Queued but not flushed: the old quad is still the one drawn, even
    // after the queue is cleared (the one-frame-late screens).
    PlatSprite::ClearQueue(sprite_);
    Queue(200);
    EXPECT_EQ(RenderedX(), 100.0f);
    flush();
    EXPECT_EQ(RenderedX(), 200.0f);

    // A second queue call replaces the one quad.
    Queue(300);
    Queue(400);
    flush();
    EXPECT_EQ(RenderedX(), 400.0f);

    // A flush keeps the queue: flushed again it shows the same quad, and a
    // quad queued over it shows only after the next flush.
    Queue(500);
    flush();
    flush();
    EXPECT_EQ(RenderedX(), 500.0f);
    Queue(600);
    EXPECT_EQ(RenderedX(), 500.0f);
    flush();
    EXPECT_EQ(RenderedX(), 600.0f);

    // Flushing an empty queue empties what is shown.
    PlatSprite::ClearQueue(sprite_);
    flush();
    EXPECT_EQ(RenderedX(), kNothing);
}

TEST_F(SpriteTest, BlendStateIsKeptUntilChangedAndAppliesAtRender) {
    Queue(0, 0x80FFFFFF);
    PlatSprite::FlushQueue(sprite_);
    PlatSprite::Render(sprite_);
    EXPECT_EQ(Last().blendMode, 0) << "blending starts off";
    Plat3D::EnableAlphaBlend(1);
    Plat3D::SetBlendMode(2);
    PlatSprite::Render(sprite_);
    EXPECT_EQ(Last().blendMode, 2);
    // Across frames: present, clear and scene brackets change nothing.
    Plat3D::Present(0);
    Plat3D::Clear(3, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(Plat3D::BeginScene());
    PlatSprite::Render(sprite_);
    Plat3D::EndScene();
    EXPECT_EQ(Last().blendMode, 2);
    Plat3D::SetBlendMode(3);
    PlatSprite::Render(sprite_);
    EXPECT_EQ(Last().blendMode, 3);
    Plat3D::SetBlendMode(9);  // not a mode: ignored
    PlatSprite::Render(sprite_);
    EXPECT_EQ(Last().blendMode, 3);
    Plat3D::EnableAlphaBlend(0);
    PlatSprite::Render(sprite_);
    EXPECT_EQ(Last().blendMode, 0);
    Plat3D::EnableAlphaBlend(1);
    PlatSprite::Render(sprite_);
    EXPECT_EQ(Last().blendMode, 3) << "the mode outlives blending off";
}

TEST_F(SpriteTest, AlphaEightOrLessDrawsNothingWhileBlending) {
    struct Case {
        bool blending;
        std::uint32_t alpha;
        bool drawn;
    };
    const Case cases[] = {{true, 0, false}, {true, 8, false}, {true, 9, true},
                          {true, 255, true}, {false, 0, true}, {false, 8, true}};
    for (int mode = 1; mode <= 3; ++mode) {
        Plat3D::SetBlendMode(mode);
        for (const Case& c : cases) {
            Plat3D::EnableAlphaBlend(c.blending ? 1 : 0);
            Queue(0, (c.alpha << 24) | 0xFFFFFF);
            PlatSprite::FlushQueue(sprite_);
            const std::size_t before = Drawn();
            PlatSprite::Render(sprite_);
            EXPECT_EQ(Drawn() - before, c.drawn ? 1u : 0u) << "mode " << mode << " alpha " << c.alpha;
        }
    }
}

TEST_F(SpriteTest, CornersOfPlainRotatedAndMirroredQuads) {
    PlatSprite::QueueQuad(sprite_, PlatRect{10, 20, 30, 40}, 32767.0f, PlatRect{1, 2, 3, 4}, 0xFF123456, 1);
    PlatSprite::FlushQueue(sprite_);
    PlatSprite::Render(sprite_);
    const Record::DrawnQuad plain = Last();
    EXPECT_EQ(plain.texture, Core::DeviceTextureOf(texture_));
    EXPECT_EQ(plain.argb, 0xFF123456u);
    const float px[4] = {10, 40, 40, 10};
    const float py[4] = {20, 20, 60, 60};
    const float pu[4] = {1, 4, 4, 1};
    const float pv[4] = {2, 2, 6, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plain.x[i], px[i]);
        EXPECT_EQ(plain.y[i], py[i]);
        EXPECT_EQ(plain.u[i], pu[i]);
        EXPECT_EQ(plain.v[i], pv[i]);
    }

    // A quarter turn (16384) about the centre (25, 40) is clockwise on screen:
    // the top-left corner goes to the top-right of the turned box.
    PlatSprite::QueueQuadRotated(sprite_, PlatRect{10, 20, 30, 40}, 32767.0f, PlatRect{1, 2, 3, 4}, 0xFFFFFFFF,
                                 16384, 1);
    PlatSprite::FlushQueue(sprite_);
    PlatSprite::Render(sprite_);
    const float rx[4] = {45, 45, 5, 5};
    const float ry[4] = {25, 55, 55, 25};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Last().x[i], rx[i], 1e-3) << i;
        EXPECT_NEAR(Last().y[i], ry[i], 1e-3) << i;
    }
    // A whole turn and no turn agree with the plain quad.
    for (std::int32_t angle : {0, 65536, -65536}) {
        PlatSprite::QueueQuadRotated(sprite_, PlatRect{10, 20, 30, 40}, 32767.0f, PlatRect{1, 2, 3, 4}, 0xFFFFFFFF,
                                     angle, 1);
        PlatSprite::FlushQueue(sprite_);
        PlatSprite::Render(sprite_);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(Last().x[i], px[i], 1e-3);
            EXPECT_NEAR(Last().y[i], py[i], 1e-3);
        }
    }

    // A negative width mirrors: the source's left edge is drawn on the right.
    PlatSprite::QueueQuad(sprite_, PlatRect{40, 20, -30, 40}, 32767.0f, PlatRect{1, 2, 3, 4}, 0xFFFFFFFF, 1);
    PlatSprite::FlushQueue(sprite_);
    PlatSprite::Render(sprite_);
    EXPECT_EQ(Last().x[0], 40.0f);
    EXPECT_EQ(Last().u[0], 1.0f);
    EXPECT_EQ(Last().x[1], 10.0f);
    EXPECT_EQ(Last().u[1], 4.0f);
}

// Rotated corners are exact: each is the centre plus the offsets turned by
// the cosine and sine of angle * 2 pi / 65536, worked out in doubles and
// stored as floats. The angles come in the steps the game's records turn
// by and far outside one turn, each several times and interleaved, so that
// whatever the platform keeps of earlier turns can never stand in for
// another angle's.
TEST_F(SpriteTest, RotatedCornersAreExactForEveryAngleInAnyOrder) {
    std::vector<std::int32_t> angles = {0, 1, -1, 16384, 32768, -32768, 65536, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    for (std::int32_t k = 1; k <= 300; ++k) {
        for (std::int32_t step : {100, 500, 1000, 4096, 5000, 65536}) {
            angles.push_back(k * step);
            angles.push_back(-k * step);
        }
    }
    const PlatRect dst{123.25f, -40.5f, 33.0f, 17.0f};
    const double cx = static_cast<double>(dst.x) + static_cast<double>(dst.w) / 2.0;
    const double cy = static_cast<double>(dst.y) + static_cast<double>(dst.h) / 2.0;
    const double hw = dst.w / 2.0;
    const double hh = dst.h / 2.0;
    const double ox[4] = {-hw, hw, hw, -hw};
    const double oy[4] = {-hh, -hh, hh, hh};
    int checked = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t n = 0; n < angles.size(); ++n) {
            // Each pass walks the list in another order.
            const std::int32_t angle = angles[(n * (pass * 2 + 1) + pass * 7) % angles.size()];
            PlatSprite::QueueQuadRotated(sprite_, dst, 32767.0f, PlatRect{0, 0, 8, 8}, 0xFFFFFFFF, angle, 1);
            PlatSprite::FlushQueue(sprite_);
            PlatSprite::Render(sprite_);
            const double r = static_cast<double>(angle) * 6.283185307179586 / 65536.0;
            const double c = std::cos(r);
            const double s = std::sin(r);
            for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(Last().x[i], static_cast<float>(cx + ox[i] * c - oy[i] * s)) << angle << " corner " << i;
                ASSERT_EQ(Last().y[i], static_cast<float>(cy + ox[i] * s + oy[i] * c)) << angle << " corner " << i;
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(angles.size()) * 3);
}

TEST_F(SpriteTest, ThreeAngleQuadIsAnOrthographicProjection) {
    auto render3 = [&](std::int32_t ax, std::int32_t ay, std::int32_t az) {
        PlatSprite::QueueQuadRotated3(sprite_, PlatRect{0, 0, 20, 10}, 32767.0f, PlatRect{0, 0, 20, 10}, 0xFFFFFFFF,
                                      ax, ay, az, 1);
        PlatSprite::FlushQueue(sprite_);
        PlatSprite::Render(sprite_);
        return Last();
    };
    // Only z: the same as the flat rotation.
    const Record::DrawnQuad z = render3(0, 0, 16384);
    PlatSprite::QueueQuadRotated(sprite_, PlatRect{0, 0, 20, 10}, 32767.0f, PlatRect{0, 0, 20, 10}, 0xFFFFFFFF,
                                 16384, 1);
    PlatSprite::FlushQueue(sprite_);
    PlatSprite::Render(sprite_);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(z.x[i], Last().x[i], 1e-3);
        EXPECT_NEAR(z.y[i], Last().y[i], 1e-3);
    }
    // A half turn about x flips the quad upside down; a quarter turn about y
    // shows it edge-on (all corners on the centre's vertical line).
    const Record::DrawnQuad flipped = render3(32768, 0, 0);
    EXPECT_NEAR(flipped.y[0], 10.0f, 1e-3);
    EXPECT_NEAR(flipped.y[3], 0.0f, 1e-3);
    EXPECT_NEAR(flipped.x[0], 0.0f, 1e-3);
    const Record::DrawnQuad edge = render3(0, 16384, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(edge.x[i], 10.0f, 1e-3);
    }
    EXPECT_NEAR(edge.y[0], 0.0f, 1e-3);
    EXPECT_NEAR(edge.y[2], 10.0f, 1e-3);
}

TEST_F(SpriteTest, ReleasedTextureOrSpriteDrawsNothingAndSpriteReleaseKeepsTexture) {
    Queue(0);
    PlatSprite::FlushQueue(sprite_);
    PlatSprite::Release(sprite_);
    EXPECT_EQ(Core::TextureRefCount(texture_), 1);
    PlatSprite::Render(sprite_);
    EXPECT_EQ(Drawn(), 0u);

    const PlatHandle other = PlatSprite::Create(8, 1, 0);
    PlatSprite::SetTexture(other, 0, texture_);
    PlatSprite::QueueQuad(other, PlatRect{0, 0, 1, 1}, 32767.0f, PlatRect{0, 0, 1, 1}, 0xFFFFFFFF, 1);
    PlatSprite::FlushQueue(other);
    PlatTexture::Release(texture_);
    PlatSprite::Render(other);
    EXPECT_EQ(Drawn(), 0u);
}

}  // namespace

namespace {

// Benchmarks switch the trace off; the calls must still act.
TEST_F(SpriteTest, UntracedCallsStillActAndTracingComesBackOnReset) {
    Record::ClearTrace();
    Record::SetTracing(false);
    Queue(100);
    PlatSprite::FlushQueue(sprite_);
    PlatSprite::SetTexture(sprite_, 0, kInvalidHandle);
    PlatSprite::SetTexture(sprite_, 0, texture_);
    EXPECT_TRUE(Record::Trace().empty());
    EXPECT_TRUE(Record::DrawnQuads().empty());
    EXPECT_EQ(Core::TextureRefCount(texture_), 1);

    Record::SetTracing(true);
    PlatSprite::Render(sprite_);
    ASSERT_EQ(Drawn(), 1u) << "the quad flushed while untraced is the one drawn";
    EXPECT_FLOAT_EQ(Last().x[0], 100.0f);
    EXPECT_EQ(Record::TraceOf("PlatSprite::Render").size(), 1u);

    Record::SetTracing(false);
    Record::Reset();
    PlatSprite::Create(8, 1, 0);
    EXPECT_EQ(Record::TraceOf("PlatSprite::Create").size(), 1u);
}

}  // namespace
