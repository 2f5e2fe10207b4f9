// Damaged and missing files give the invalid handle and a log line, and the
// platform goes on; without any font the text blocks report false.
#include "tests/sdl/sdl_fixture.h"

namespace {

// The damaged files are made and the platform is started once for the whole suite. The tests
// therefore share one running platform and one log, and a failed load in one must not spoil the
// next.
class SdlBadInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sdltest::UseHeadlessDrivers();
        sdltest::EnterTempFolder("sdl_bad_input");
        std::string garbage(600, '\0');
        for (std::size_t i = 0; i < garbage.size(); ++i) {
            // The same bytes on every run, beginning 0x00, 0xDD (7919 >> 3 is 989, cut to a byte),
            // so they match no BMP, WAV or Ogg signature.
            garbage[i] = static_cast<char>((i * 7919u) >> 3);
        }
        sdltest::WriteSolidBmp("tex/good.bmp", 16, 16, 0x123456);
        std::string bmp = sdltest::ReadBytes("tex/good.bmp");
        // Long enough for the BMP headers, too short for the 16x16 pixels they promise.
        sdltest::WriteBytes("tex/truncated.bmp", bmp.substr(0, 100));
        sdltest::WriteBytes("tex/garbage.bmp", garbage);
        sdltest::WriteBytes("tex/empty.bmp", "");
        sdltest::WriteWav("good.wav", std::vector<std::int16_t>(4000, 1000), 22050);
        std::string wav = sdltest::ReadBytes("good.wav");
        // 4000 samples of two bytes make 8000 bytes of sound, of which most is cut here. The 30
        // bytes of the next file end inside the usual 44-byte header, before any sound.
        sdltest::WriteBytes("truncated.wav", wav.substr(0, 1000));
        sdltest::WriteBytes("header_only.wav", wav.substr(0, 30));
        sdltest::WriteBytes("garbage.wav", garbage);
        sdltest::WriteBytes("ogg/garbage.ogg", garbage);
        // The length 6 is needed because the literal holds a zero byte; without it the string
        // would end after OggS. The signature is right, so the refusal has to come from what
        // follows it.
        sdltest::WriteBytes("ogg/truncated.ogg", std::string("OggS\0\x02", 6) + garbage.substr(0, 40));
        // A sound file under the wrong ending: the contents decide, not the name.
        sdltest::WriteBytes("ogg/wav_named_ogg.ogg", wav);
        started_ = sdltest::StartPlatform("bad");
    }
    static void TearDownTestSuite() {
        sdltest::StopPlatform();
    }
    void SetUp() override {
        // A failed start is only remembered by the suite's set-up; checked here, it stops each
        // test before it calls into a platform that is not running.
        ASSERT_TRUE(started_);
    }
    // Reads the log afresh while the platform is still running, so a line must have reached the
    // file by the time the failed load returns. The log is shared by the suite, which is why each
    // bad file has a name of its own.
    static bool LogMentions(const std::string& name) {
        return sdltest::ReadBytes(Core::LogPath()).find(name) != std::string::npos;
    }
    static bool started_;
};

bool SdlBadInput::started_ = false;

TEST_F(SdlBadInput, PicturesGiveTheInvalidHandle) {
    for (const char* name : {"tex\\missing.bmp", "tex\\truncated.bmp", "tex\\garbage.bmp", "tex\\empty.bmp"}) {
        EXPECT_EQ(PlatTexture::CreateFromFile(name, 0, 0xFF000000u), kInvalidHandle) << name;
        // Drops the four characters of the folder and its backslash, so the check does not depend
        // on how the log writes the separator.
        std::string shown = std::string(name).substr(4);
        EXPECT_TRUE(LogMentions(shown)) << shown << " not in the log";
    }
    PlatHandle good = PlatTexture::CreateFromFile("tex\\good.bmp", 0, 0);
    EXPECT_NE(good, kInvalidHandle) << "loading goes on after the failures";
    // The invalid handle is ignored by every drawing call.
    PlatHandle sprite = PlatSprite::Create(8, 1, 0);
    PlatSprite::SetTexture(sprite, 0, kInvalidHandle);
    Plat3D::BeginScene();
    PlatSprite::ClearQueue(sprite);
    PlatSprite::QueueQuad(sprite, {0, 0, 16, 16}, 32767.0f, {0, 0, 16, 16}, 0xFFFFFFFFu, 1);
    PlatSprite::FlushQueue(sprite);
    PlatSprite::Render(sprite);
    PlatSprite::Render(kInvalidHandle);
    Plat3D::EndScene();
    PlatSprite::Release(sprite);
    PlatTexture::Release(good);
}

TEST_F(SdlBadInput, EffectsGiveTheInvalidHandle) {
    for (const char* name : {"missing.wav", "truncated.wav", "header_only.wav", "garbage.wav"}) {
        PlatHandle h = PlatSound::CreateFromFile(name);
        EXPECT_EQ(h, kInvalidHandle) << name;
        EXPECT_TRUE(LogMentions(name)) << name << " not in the log";
        // The game does not check its handles, so playing an invalid one must do nothing, and
        // asking about it must answer false.
        PlatSound::Play(h);
        EXPECT_FALSE(PlatSound::IsPlaying(h));
    }
    EXPECT_NE(PlatSound::CreateFromFile("good.wav"), kInvalidHandle);
}

TEST_F(SdlBadInput, StreamsGiveTheInvalidHandle) {
    PlatSound::LoadOggPlayer("OggPlayer.dll");
    for (const char* name : {"ogg\\missing.ogg", "ogg\\garbage.ogg", "ogg\\truncated.ogg", "ogg\\wav_named_ogg.ogg"}) {
        PlatHandle h = PlatSound::CreateOggVorbisStreamFromFile(name);
        EXPECT_EQ(h, kInvalidHandle) << name;
        // The folder prefix is again four characters long.
        std::string shown = std::string(name).substr(4);
        EXPECT_TRUE(LogMentions(shown)) << shown << " not in the log";
        PlatSound::PlayLooped(h);
        EXPECT_FALSE(PlatSound::IsPlaying(h));
    }
}

// A machine without any font: fontconfig given a configuration with no
// font folders.
class SdlNoFont : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sdltest::UseHeadlessDrivers();
        std::string folder = sdltest::EnterTempFolder("sdl_no_font");
        // The configuration names no font folder, so no font can be found. The cache is kept in
        // the test's own folder, away from the user's.
        sdltest::WriteBytes("fonts.conf", "<?xml version=\"1.0\"?><fontconfig><cachedir>" + folder +
                                              "/fccache</cachedir></fontconfig>");
        // Set before the platform starts, because fontconfig reads the variable when it loads its
        // configuration.
        setenv("FONTCONFIG_FILE", (folder + "/fonts.conf").c_str(), 1);
        started_ = sdltest::StartPlatform("nofont");
    }
    static void TearDownTestSuite() {
        sdltest::StopPlatform();
        // The environment belongs to the whole process; left set, it would hide the fonts from
        // suites that run later.
        unsetenv("FONTCONFIG_FILE");
    }
    static bool started_;
};

bool SdlNoFont::started_ = false;

TEST_F(SdlNoFont, TextBlocksReportFalseAndFontsAreInvalid) {
    ASSERT_TRUE(started_);
    EXPECT_FALSE(Plat3D::BeginText(sdltest::kFacePGothic, 32));
    // The handles are passed on unchecked, as a game would do. Every call down to the releases has
    // to cope with a font that could not be made.
    PlatHandle font = PlatFont::Create(sdltest::kFaceMincho, 16, 0, 1);
    PlatHandle fs = PlatFontSprite::Create("AB", 1, 1024, font, 0, 1);
    PlatFontSprite::ClearQueue(fs);
    PlatFontSprite::QueueText(fs, "AB", 0, 0, 32767.0f, 0xFFFFFFFFu);
    PlatFontSprite::FlushQueue(fs);
    Plat3D::BeginScene();
    PlatFontSprite::Render(fs);
    Plat3D::EndScene();
    PlatFontSprite::Release(fs);
    PlatFont::Release(font);
    sdltest::Frame f = sdltest::ReadFrame();
    for (std::uint32_t p : f.pixels) {
        // The mask leaves the alpha out: the colour alone must be black everywhere, so nothing was
        // drawn in place of the text.
        ASSERT_EQ(p & 0xFFFFFF, 0u);
    }
}

}  // namespace
