// The record device's output hash: the same output gives the same hash with
// the trace on or off, and any change of what reaches the device changes it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

// One frame's worth of output; every field can be moved by a case.
struct Frame {
    float x = 10.0f;
    // Half of the 16-texel texture, so the case that moves it to 9 still stays inside the picture.
    float srcW = 8.0f;
    std::uint32_t colour = 0xC0FFFFFF;
    std::int32_t angle = 1000;
    int blendMode = 2;
    std::uint32_t clearColour = 0xFF000000;
    std::string text = "SCORE 100";
    std::uint32_t textColour = 0x00FFFFFF;
    bool looped = false;
    int volume = 80;
};

// Turns a Frame into real platform calls and compares the resulting hashes. The files are written
// once per test, while HashOf resets the device on each call, so several frames can be hashed
// within one test.
class OutputHashTest : public TestSupport::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_TRUE(files_.Write("t.bmp", TestSupport::BmpBytes(16, 16, 24, std::vector<std::uint32_t>(256, 5))));
        ASSERT_TRUE(files_.Write("s.wav", TestSupport::WavBytes()));
    }

    // The hash after a fresh device shows f.
    std::uint64_t HashOf(const Frame& f, bool tracing = true) {
        // Reset comes first so that nothing from an earlier call stays in the hash. The file root
        // and tracing are then set before the first load or draw.
        Record::Reset();
        Record::SetFileRoot(files_.Path());
        Record::SetTracing(tracing);
        const PlatHandle texture = PlatTexture::CreateFromFile("t.bmp", 0, 0);
        const PlatHandle sprite = PlatSprite::Create(8, 1, 0);
        PlatSprite::SetTexture(sprite, 0, texture);
        const PlatHandle sound = PlatSound::CreateFromFile("s.wav");
        Plat3D::Clear(3, f.clearColour, 1.0f, 0);
        Plat3D::EnableAlphaBlend(1);
        Plat3D::SetBlendMode(f.blendMode);
        PlatSprite::ClearQueue(sprite);
        PlatSprite::QueueQuadRotated(sprite, PlatRect{f.x, 20, 16, 16}, 32767.0f, PlatRect{0, 0, f.srcW, 8}, f.colour,
                                     f.angle, 1);
        // The quad has to be queued and flushed before Render, or the fields that describe it
        // might never reach the device.
        PlatSprite::FlushQueue(sprite);
        PlatSprite::Render(sprite);
        // If no font were available, the text would be left out and the three text cases below
        // would fail, since their hashes would equal the base.
        if (Plat3D::BeginText("f", 16)) {
            Plat3D::PrintText(4, 4, f.textColour, 0, "%s", f.text.c_str());
            Plat3D::EndText();
        }
        // Set before the sound starts, so the play happens at the volume under test.
        PlatSound::SetVolume(sound, f.volume);
        if (f.looped) {
            PlatSound::PlayLooped(sound);
        } else {
            PlatSound::Play(sound);
        }
        Plat3D::Present(0);
        return Record::OutputHash();
    }
};

TEST_F(OutputHashTest, SameOutputSameHashWithOrWithoutTheTrace) {
    const std::uint64_t traced = HashOf(Frame{});
    // Shows that the traced run really kept its list; otherwise the empty list of the untraced run
    // would prove nothing.
    EXPECT_EQ(Record::DrawnQuads().size(), 1u);
    EXPECT_EQ(HashOf(Frame{}), traced);
    EXPECT_EQ(HashOf(Frame{}, false), traced);
    EXPECT_TRUE(Record::DrawnQuads().empty()) << "the untraced run kept no list";
    Record::Reset();
    // Guards the comparisons above: a Reset that left the hash alone would still return the old
    // value here.
    EXPECT_NE(Record::OutputHash(), traced) << "Reset starts the hash afresh";
}

TEST_F(OutputHashTest, EveryChangeOfTheOutputMovesTheHash) {
    const std::uint64_t base = HashOf(Frame{});
    // Each case moves a single field, so a failure points to the one value that the hash misses.
    // The smallest step is nextafter on x: from 10.0 it adds 2^-20, about 0.00000095, which
    // catches a hash that rounds coordinates.
    const struct {
        const char* what;
        std::function<void(Frame&)> change;
    } cases[] = {
        {"a corner one float step over", [](Frame& f) { f.x = std::nextafter(f.x, 100.0f); }},
        {"a texel edge", [](Frame& f) { f.srcW = 9.0f; }},
        {"the quad's alpha", [](Frame& f) { f.colour = 0xC1FFFFFF; }},
        {"the angle", [](Frame& f) { f.angle = 1001; }},
        {"the blend mode", [](Frame& f) { f.blendMode = 1; }},
        {"the clear colour", [](Frame& f) { f.clearColour = 0xFF000001; }},
        {"one letter of a text", [](Frame& f) { f.text = "SCORE 101"; }},
        {"a longer text", [](Frame& f) { f.text = "SCORE 1000"; }},
        {"the text colour", [](Frame& f) { f.textColour = 0x00FFFFFE; }},
        {"a looped play", [](Frame& f) { f.looped = true; }},
        {"the volume", [](Frame& f) { f.volume = 81; }},
    };
    for (const auto& c : cases) {
        // A new Frame for each case keeps changes from piling up, which would let an earlier one
        // hide a later one that has no effect.
        Frame f;
        c.change(f);
        EXPECT_NE(HashOf(f), base) << c.what;
    }
}

}  // namespace
