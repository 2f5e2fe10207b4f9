// Every operation ignores the invalid handle and handles that are no longer
// alive, whatever kind of object they once named.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

// Runs handles that name no live object through the platform calls and checks that nothing is
// drawn, played, created or released. The fixture's helper puts one handle through texture,
// sprite, font and sound calls alike, and the tests compare the live-object total before and after
// it. Effects are read back from Core's counters and from what Record has captured, so live
// objects must exist before the total is taken. The later tests repeat the idea over many sprites
// and check how calls are traced.
class HandleTest : public TestSupport::RecordTest {
protected:
    // Every operation that takes a handle, on h.
    void UseEverywhere(PlatHandle h) {
        const PlatRect r{0, 0, 16, 16};
        Plat3D::UseDepthStencil(h);
        PlatTexture::Release(h);
        // The same handle stands in for both the sprite and the texture, so one call covers both
        // parameters.
        PlatSprite::SetTexture(h, 0, h);
        PlatSprite::ClearQueue(h);
        PlatSprite::QueueQuad(h, r, 32767.0f, r, 0xFFFFFFFF, 1);
        PlatSprite::QueueQuadRotated(h, r, 32767.0f, r, 0xFFFFFFFF, 100, 1);
        PlatSprite::QueueQuadRotated3(h, r, 32767.0f, r, 0xFFFFFFFF, 1, 2, 3, 1);
        PlatSprite::FlushQueue(h);
        PlatSprite::Render(h);
        // Release comes after the other sprite calls, so a handle that wrongly reached a live
        // sprite would meet them while that sprite still exists.
        PlatSprite::Release(h);
        PlatFontSprite::ClearQueue(h);
        PlatFontSprite::QueueText(h, "abc", 0, 0, 32767.0f, 0xFFFFFFFF);
        PlatFontSprite::FlushQueue(h);
        PlatFontSprite::Render(h);
        PlatFontSprite::Release(h);
        // Here h is passed as the font. Creation has to fail, so h must never be a live font's
        // handle.
        EXPECT_EQ(PlatFontSprite::Create("abc", 1, 1024, h, 0, 1), kInvalidHandle);
        PlatFont::Release(h);
        PlatSound::Play(h);
        PlatSound::PlayLooped(h);
        PlatSound::Stop(h);
        EXPECT_FALSE(PlatSound::IsPlaying(h));
        PlatSound::SetVolume(h, 50);
        PlatSound::Release(h);
    }
    int LiveObjects() {
        return Core::LiveTextures() + Core::LiveSprites() + Core::LiveFonts() + Core::LiveFontSprites() +
               Core::LiveSounds() + Core::LiveSurfaces();
    }
};

TEST_F(HandleTest, InvalidHandleIsIgnoredByEveryOperation) {
    ASSERT_TRUE(files_.Write("t.bmp", TestSupport::BmpBytes(2, 2, 24, {1, 2, 3, 4})));
    ASSERT_TRUE(files_.Write("s.wav", TestSupport::WavBytes()));
    const PlatHandle texture = PlatTexture::CreateFromFile("t.bmp", 0, 0);
    const PlatHandle sprite = PlatSprite::Create(8, 1, 0);
    PlatSprite::SetTexture(sprite, 0, texture);
    const PlatHandle sound = PlatSound::CreateFromFile("s.wav");
    // Taken with a texture, a sprite and a sound alive, so a release that hit one of them would
    // lower the total.
    const int live = LiveObjects();
    UseEverywhere(kInvalidHandle);
    EXPECT_EQ(LiveObjects(), live);
    // The count is 1 even though the sprite also uses the texture: attaching it adds no reference.
    EXPECT_EQ(Core::TextureRefCount(texture), 1);
    EXPECT_TRUE(Record::DrawnQuads().empty());
    EXPECT_TRUE(Record::DrawnTexts().empty());
    EXPECT_TRUE(Record::PlayedSounds().empty());
    // A sprite given the invalid texture draws nothing.
    const PlatRect r{0, 0, 2, 2};
    // The sprite is live and only the texture is invalid, so this call does take effect. If the
    // earlier texture stayed attached, the quad queued next would be drawn.
    PlatSprite::SetTexture(sprite, 0, kInvalidHandle);
    PlatSprite::QueueQuad(sprite, r, 32767.0f, r, 0xFFFFFFFF, 1);
    PlatSprite::FlushQueue(sprite);
    PlatSprite::Render(sprite);
    EXPECT_TRUE(Record::DrawnQuads().empty());
    EXPECT_NE(sound, kInvalidHandle);
}

TEST_F(HandleTest, DeadHandlesOfEveryKindAreIgnored) {
    ASSERT_TRUE(files_.Write("t.bmp", TestSupport::BmpBytes(2, 2, 24, {1, 2, 3, 4})));
    ASSERT_TRUE(files_.Write("s.wav", TestSupport::WavBytes()));
    ASSERT_TRUE(files_.Write("m.ogg", TestSupport::OggLikeBytes()));
    std::vector<PlatHandle> dead;
    const PlatHandle texture = PlatTexture::CreateFromFile("t.bmp", 0, 0);
    PlatTexture::Release(texture);
    dead.push_back(texture);
    const PlatHandle sprite = PlatSprite::Create(8, 1, 0);
    PlatSprite::Release(sprite);
    dead.push_back(sprite);
    const PlatHandle font = PlatFont::Create("font", 16, 0, 1);
    const PlatHandle fontSprite = PlatFontSprite::Create("abc", 1, 1024, font, 0, 1);
    PlatFontSprite::Release(fontSprite);
    PlatFont::Release(font);
    dead.push_back(fontSprite);
    dead.push_back(font);
    const PlatHandle effect = PlatSound::CreateFromFile("s.wav");
    const PlatHandle stream = PlatSound::CreateOggVorbisStreamFromFile("m.ogg");
    PlatSound::Release(effect);
    PlatSound::Release(stream);
    dead.push_back(effect);
    dead.push_back(stream);
    for (PlatHandle h : dead) {
        // A failed creation would yield the invalid handle and merely repeat the previous test.
        ASSERT_NE(h, kInvalidHandle);
    }
    // Zero shows that all six releases took effect, which the rest of the test relies on.
    EXPECT_EQ(LiveObjects(), 0);

    // Live objects of every kind, made after the dead ones: none may be
    // touched through a dead handle.
    const PlatHandle t2 = PlatTexture::CreateFromFile("t.bmp", 0, 0);
    const PlatHandle s2 = PlatSprite::Create(8, 1, 0);
    PlatSprite::SetTexture(s2, 0, t2);
    const PlatHandle f2 = PlatFont::Create("font", 16, 0, 1);
    const PlatHandle fs2 = PlatFontSprite::Create("abc", 1, 1024, f2, 0, 1);
    const PlatHandle e2 = PlatSound::CreateFromFile("s.wav");
    const int live = LiveObjects();
    for (PlatHandle h : dead) {
        UseEverywhere(h);
    }
    EXPECT_EQ(LiveObjects(), live);
    EXPECT_EQ(Core::TextureRefCount(t2), 1);
    EXPECT_TRUE(Record::DrawnQuads().empty());
    EXPECT_TRUE(Record::DrawnTexts().empty());
    EXPECT_TRUE(Record::PlayedSounds().empty());
    // Had either creation failed, the unchanged total would say nothing about font sprites or
    // sounds.
    EXPECT_NE(fs2, kInvalidHandle);
    EXPECT_NE(e2, kInvalidHandle);
}

// Many objects, released in bulk and in holes: every live one is still found
// by its handle, every released one stays dead, and no handle comes back.
TEST_F(HandleTest, HandlesStayUniqueAndFoundOverManyObjects) {
    ASSERT_TRUE(files_.Write("t.bmp", TestSupport::BmpBytes(2, 2, 24, {1, 2, 3, 4})));
    const PlatHandle texture = PlatTexture::CreateFromFile("t.bmp", 0, 0);
    std::vector<PlatHandle> sprites;
    for (int i = 0; i < 1500; ++i) {
        sprites.push_back(PlatSprite::Create(8, 1, 0));
    }
    std::vector<PlatHandle> kept;
    std::vector<PlatHandle> released;
    // Indexes 1000 and 1001 go and 1002 stays, up to 1497: 166 sprites are kept and 1334 released.
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        // The first thousand all go; after them one in three stays.
        if (i < 1000 || i % 3 != 0) {
            PlatSprite::Release(sprites[i]);
            released.push_back(sprites[i]);
        } else {
            kept.push_back(sprites[i]);
        }
    }
    EXPECT_EQ(Core::LiveSprites(), static_cast<int>(kept.size()));
    const PlatHandle fresh = PlatSprite::Create(8, 1, 0);
    // The last sprite, index 1499, is itself released (1499 % 3 is 2), so a larger value shows
    // that its number was not reused.
    EXPECT_GT(fresh, sprites.back()) << "a released handle is never issued again";
    kept.push_back(fresh);
    const PlatRect r{0, 0, 2, 2};
    for (PlatHandle h : released) {
        PlatSprite::SetTexture(h, 0, texture);
        PlatSprite::QueueQuad(h, r, 32767.0f, r, 0xFFFFFFFF, 1);
        PlatSprite::FlushQueue(h);
        PlatSprite::Render(h);
    }
    // Must be checked before the kept sprites draw, since their quads go into the same record. The
    // texture is live, so only the dead sprite handles can keep it empty.
    EXPECT_TRUE(Record::DrawnQuads().empty());
    for (PlatHandle h : kept) {
        PlatSprite::SetTexture(h, 0, texture);
        PlatSprite::QueueQuad(h, r, 32767.0f, r, 0xFFFFFFFF, 1);
        PlatSprite::FlushQueue(h);
        PlatSprite::Render(h);
    }
    // One quad for each live sprite: 166 kept plus the fresh one, 167 in all.
    EXPECT_EQ(Record::DrawnQuads().size(), kept.size());
    EXPECT_EQ(Core::TextureRefCount(texture), 1);
}

TEST_F(HandleTest, EveryCallIsTracedAsTheGameMadeIt) {
    const PlatRect dst{1, 2, 3, 4};
    const PlatRect src{5, 6, 7, 8};
    // The call is ignored for its invalid handle but still has to appear in the trace.
    PlatSprite::QueueQuad(kInvalidHandle, dst, 32767.0f, src, 0x80FFFFFF, 1);
    PlatTexture::CreateFromFile("tex\\x.bmp", 1, 0xFF000000u);
    const std::vector<Record::TraceEntry> q = Record::TraceOf("PlatSprite::QueueQuad");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].handle, kInvalidHandle);
    // Rectangles are flattened to four numbers each, in parameter order, and the handle is kept
    // apart. The colour must arrive unsigned, as 2164260863; a signed conversion would make it
    // negative.
    EXPECT_EQ(q[0].args, (std::vector<double>{1, 2, 3, 4, 32767, 5, 6, 7, 8, 0x80FFFFFF, 1}));
    const std::vector<Record::TraceEntry> t = Record::TraceOf("PlatTexture::CreateFromFile");
    ASSERT_EQ(t.size(), 1u);
    // The path is traced as passed, with its single backslash, although this test writes no such
    // file.
    EXPECT_EQ(t[0].text, "tex\\x.bmp");
    EXPECT_EQ(t[0].args, (std::vector<double>{1, 0xFF000000u}));
}

}  // namespace
