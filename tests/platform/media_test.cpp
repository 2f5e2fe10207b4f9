// Text blocks, font sprites, sound handles and the input snapshot.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

// Drives text, sound and input through the public calls and checks what arrived at the record
// device. Text is prepared first and drawn later: a text block needs BeginText before PrintText,
// and a font sprite needs its queue flushed before Render shows anything. Sounds are reached by
// handles that map to device sounds, and input changes only when Poll takes a new snapshot. The
// Record setters stand in for a machine without fonts, Ogg support or audio, so the failure
// results can be checked as well.
class MediaTest : public TestSupport::RecordTest {};

TEST_F(MediaTest, TextBlockFormatsShiftJisAndDrawsUtf8) {
    ASSERT_TRUE(Plat3D::BeginText("\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", 16));  // ＭＳ Ｐゴシック
    Plat3D::PrintText(10, 20, 0x0000FF, 0x000000, "%s %d", "\x82\xa0", 42);  // あ 42
    Plat3D::EndText();
    const std::vector<Record::TraceEntry> print = Record::TraceOf("Plat3D::PrintText");
    ASSERT_EQ(print.size(), 1u);
    // The trace keeps the formatted text in the game's Shift-JIS, while the drawn text below has
    // been converted to UTF-8.
    EXPECT_EQ(print[0].text, "\x82\xa0 42");
    EXPECT_EQ(print[0].args, (std::vector<double>{10, 20, 0x0000FF, 0}));
    ASSERT_EQ(Record::DrawnTexts().size(), 1u);
    const Record::DrawnText& t = Record::DrawnTexts()[0];
    EXPECT_FALSE(t.glyphs);
    EXPECT_EQ(t.utf8, "\xE3\x81\x82 42");
    EXPECT_EQ(t.colour, 0x0000FFu);
    // A text longer than the buffer is cut, not overrun.
    std::string longText(5000, 'x');
    ASSERT_TRUE(Plat3D::BeginText("f", 16));
    // The text goes in as a %s argument, so the cut applies to the formatted result: 5000
    // characters in, fewer than 1024 bytes drawn.
    Plat3D::PrintText(0, 0, 0, 0, "%s", longText.c_str());
    Plat3D::EndText();
    EXPECT_LT(Record::DrawnTexts().back().utf8.size(), 1024u);
}

TEST_F(MediaTest, NoFontMakesBeginTextFalse) {
    Record::SetTextAvailable(false);
    EXPECT_FALSE(Plat3D::BeginText("f", 16));
    EXPECT_EQ(PlatFont::Create("f", 16, 0, 1), kInvalidHandle);
}

TEST_F(MediaTest, FontSpriteDrawsOnlyPreparedCharacters) {
    // This is the Unicode code point, while the strings below hold the same character as its CP932
    // bytes 0x95 0x5C.
    Record::SetMissingGlyphs({0x8868});  // 表
    const PlatHandle font = PlatFont::Create("\x82\x6c\x82\x72 \x96\xbe\x92\xa9", 16, 0, 1);  // ＭＳ 明朝
    ASSERT_NE(font, kInvalidHandle);
    // Prepared: あ, A; 表 is asked for but the font lacks it.
    const PlatHandle fs = PlatFontSprite::Create("\x82\xa0" "A\x95\x5c", 1, 1024, font, 0, 1);
    ASSERT_NE(fs, kInvalidHandle);
    PlatFontSprite::ClearQueue(fs);
    // Of the five characters queued, B was never prepared and the fourth has no glyph. Both are
    // skipped without ending the text, which leaves the first, second and last.
    PlatFontSprite::QueueText(fs, "A\x82\xa0" "B\x95\x5c" "A", 5, 6, 32767.0f, 0xFFFF0000);
    PlatFontSprite::Render(fs);
    EXPECT_TRUE(Record::DrawnTexts().empty()) << "nothing before a flush";
    PlatFontSprite::FlushQueue(fs);
    PlatFontSprite::Render(fs);
    // Render does not use up the flushed text, so two calls draw it twice.
    PlatFontSprite::Render(fs);
    ASSERT_EQ(Record::DrawnTexts().size(), 2u);
    const Record::DrawnText& t = Record::DrawnTexts()[0];
    EXPECT_TRUE(t.glyphs);
    EXPECT_EQ(t.utf8, "A\xE3\x81\x82" "A");
    EXPECT_EQ(t.x, 5.0f);
    EXPECT_EQ(t.y, 6.0f);
    EXPECT_EQ(t.colour, 0xFFFF0000u);
    // The alpha test holds for text too.
    Plat3D::EnableAlphaBlend(1);
    PlatFontSprite::ClearQueue(fs);
    // With blending on, an alpha of 0x08 is too low to be drawn, so the count stays at the two
    // earlier draws.
    PlatFontSprite::QueueText(fs, "A", 0, 0, 32767.0f, 0x08FFFFFF);
    PlatFontSprite::FlushQueue(fs);
    PlatFontSprite::Render(fs);
    EXPECT_EQ(Record::DrawnTexts().size(), 2u);
    PlatFontSprite::Release(fs);
    PlatFont::Release(font);
    EXPECT_EQ(Record::LiveGlyphFonts(), 0);
}

TEST_F(MediaTest, SoundHandlesKeepTheirOwnVolume) {
    ASSERT_TRUE(files_.Write("a.wav", TestSupport::WavBytes()));
    ASSERT_TRUE(files_.Write("ogg/m.ogg", TestSupport::OggLikeBytes()));
    // This file exists but holds only four bytes, so it tests a different failure from none.wav,
    // which is not there at all.
    ASSERT_TRUE(files_.Write("bad.wav", std::string("RIFX")));
    EXPECT_TRUE(PlatSound::LoadOggPlayer("OggPlayer.dll"));
    const PlatHandle effect = PlatSound::CreateFromFile("a.wav");
    const PlatHandle one = PlatSound::CreateOggVorbisStreamFromFile("ogg\\m.ogg");
    const PlatHandle two = PlatSound::CreateOggVorbisStreamFromFile("ogg\\m.ogg");
    ASSERT_NE(effect, kInvalidHandle);
    ASSERT_NE(one, kInvalidHandle);
    ASSERT_NE(two, kInvalidHandle);
    EXPECT_NE(one, two) << "streams are not shared";
    EXPECT_EQ(PlatSound::CreateFromFile("bad.wav"), kInvalidHandle);
    EXPECT_EQ(PlatSound::CreateFromFile("none.wav"), kInvalidHandle);

    PlatSound::SetVolume(one, 30);
    // Volumes above 100 are clamped: 250 reaches the device as 100, while the other stream of the
    // same file keeps its 30.
    PlatSound::SetVolume(two, 250);
    PlatSound::PlayLooped(one);
    EXPECT_TRUE(PlatSound::IsPlaying(one));
    EXPECT_FALSE(PlatSound::IsPlaying(two));
    EXPECT_EQ(Record::SoundVolume(Core::DeviceSoundOf(one)), 30.0f);
    EXPECT_EQ(Record::SoundVolume(Core::DeviceSoundOf(two)), 100.0f);
    PlatSound::Stop(one);
    EXPECT_FALSE(PlatSound::IsPlaying(one));
    PlatSound::Play(effect);
    PlatSound::Play(effect);
    // One looped stream and two plays of the effect, in call order: entry 0 is the stream, entry 2
    // the second effect.
    ASSERT_EQ(Record::PlayedSounds().size(), 3u);
    EXPECT_TRUE(Record::PlayedSounds()[0].looped);
    EXPECT_FALSE(Record::PlayedSounds()[2].looped);
    PlatSound::Release(one);
    // A released handle may still be asked about and answers false.
    EXPECT_FALSE(PlatSound::IsPlaying(one));
}

TEST_F(MediaTest, WithoutOggEveryStreamIsInvalid) {
    // The file is there, so the invalid handle below comes from the missing Ogg support and not
    // from a missing file.
    ASSERT_TRUE(files_.Write("m.ogg", TestSupport::OggLikeBytes()));
    Record::SetOggAvailable(false);
    EXPECT_FALSE(PlatSound::LoadOggPlayer("OggPlayer.dll"));
    EXPECT_EQ(PlatSound::CreateOggVorbisStreamFromFile("m.ogg"), kInvalidHandle);
}

// On a machine with no audio output the sound files are fine: the log must
// say what is missing, not blame each file.
TEST_F(MediaTest, WithoutAudioNoSoundLoadsAndTheLogSaysWhy) {
    ASSERT_TRUE(files_.Write("e.wav", TestSupport::WavBytes()));
    ASSERT_TRUE(files_.Write("m.ogg", TestSupport::OggLikeBytes()));
    Plat::SetLogName("run");
    // Set before StartDevices, so that the devices start without audio. The start itself must
    // still succeed.
    Record::SetAudioAvailable(false);
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_FALSE(PlatSound::LoadOggPlayer("OggPlayer.dll"));
    EXPECT_EQ(PlatSound::CreateFromFile("e.wav"), kInvalidHandle);
    EXPECT_EQ(PlatSound::CreateOggVorbisStreamFromFile("m.ogg"), kInvalidHandle);
    Plat::Shutdown();
    const std::string log = files_.Read("run.html");
    EXPECT_NE(log.find("sound effect e.wav: not loaded, no audio output"), std::string::npos) << log;
    EXPECT_NE(log.find("music stream m.ogg: not loaded, no audio output"), std::string::npos) << log;
    EXPECT_NE(log.find("Ogg player OggPlayer.dll: no audio output"), std::string::npos) << log;
    EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
    EXPECT_EQ(log.find("decoder"), std::string::npos) << log;
}

TEST_F(MediaTest, InputIsTheSnapshotOfTheLastPoll) {
    Record::SetKey(kKeyZ, true);
    EXPECT_FALSE(PlatInput::IsKeyDown(kKeyZ)) << "not before a poll";
    PlatInput::Poll();
    EXPECT_TRUE(PlatInput::IsKeyDown(kKeyZ));
    Record::SetKey(kKeyZ, false);
    EXPECT_TRUE(PlatInput::IsKeyDown(kKeyZ)) << "held until the next poll";
    PlatInput::Poll();
    EXPECT_FALSE(PlatInput::IsKeyDown(kKeyZ));
    // Key codes outside the key range read as not pressed.
    EXPECT_FALSE(PlatInput::IsKeyDown(-1));
    EXPECT_FALSE(PlatInput::IsKeyDown(100000));

    PadState pad{};
    pad.x = 65535;
    pad.buttons[0] = 1;
    Record::SetJoystick(&pad);
    PlatInput::Poll();
    PadState read{};
    EXPECT_TRUE(PlatInput::ReadJoystick(0, &read));
    EXPECT_EQ(read.x, 65535);
    EXPECT_EQ(read.buttons[0], 1);
    // A null target is refused even while a joystick is attached.
    EXPECT_FALSE(PlatInput::ReadJoystick(0, nullptr));
    Record::SetJoystick(nullptr);
    PlatInput::Poll();
    EXPECT_FALSE(PlatInput::ReadJoystick(0, &read));
    // read still held 65535 and 1 from the earlier call, so the zeros show that a failed read
    // clears the caller's struct.
    EXPECT_EQ(read.x, 0);
    EXPECT_EQ(read.buttons[0], 0);
}

}  // namespace
