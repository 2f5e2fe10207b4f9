// Sound through SDL_mixer and the disk audio driver, which writes what was
// mixed to a file: effects and streams really sound, stop, report playing,
// and take their volume.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "tests/sdl/sdl_fixture.h"

namespace {

// Plays generated sine tones through the platform's sound calls and judges them by the samples
// that SDL's disk driver writes to mixed.raw. The suite writes its WAV files, and Ogg streams
// where oggenc is installed, then starts the platform once for all its tests. PeakOver measures
// the loudest sample of a stretch of real time, so the tests depend on timing and on each one
// leaving silence behind for the next.
std::vector<std::int16_t> Tone(double seconds, double hz, int rate) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A peak of 12000 lies well above the 5000 the tests ask for, and two such tones mixed
        // reach 24000, still within 16 bits.
        s[i] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    }
    return s;
}

class SdlSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sdltest::UseHeadlessDrivers("disk");
        folder_ = sdltest::EnterTempFolder("sdl_sound");
        // Set before StartPlatform, because SDL reads the name when it opens the audio device.
        setenv("SDL_DISKAUDIOFILE", (folder_ + "/mixed.raw").c_str(), 1);
        sdltest::WriteWav("snd00.wav", Tone(0.3, 440.0, 22050), 22050);
        sdltest::WriteWav("tone.wav", Tone(2.0, 330.0, 44100), 44100);
        // The shell gives a nonzero status when oggenc is missing. The stream tests are then
        // skipped and the effect tests still run.
        haveOgg_ = std::system("oggenc -Q -o ogg/loop.ogg tone.wav >/dev/null 2>&1") == 0;
        if (haveOgg_) {
            WriteDamagedCopy("ogg/loop.ogg", "ogg/damaged.ogg");
        }
        started_ = sdltest::StartPlatform("sound");
    }
    static void TearDownTestSuite() {
        sdltest::StopPlatform();
    }
    void SetUp() override {
        // A failed start is reported here for each test, and its body does not run.
        ASSERT_TRUE(started_);
    }

    // The stream's headers whole, every page of sound after them garbage.
    static void WriteDamagedCopy(const std::string& from, const std::string& to) {
        std::string bytes = sdltest::ReadBytes(from);
        std::size_t page = 0;
        for (int n = 0; n < 2 && page != std::string::npos; ++n) {
            // Each Ogg page begins with OggS. The search starts past the first page at 0, so two
            // rounds end on the third page, where the sound follows the Vorbis headers.
            page = bytes.find("OggS", page + 1);
        }
        ASSERT_NE(page, std::string::npos) << "no sound page in " << from;
        for (std::size_t i = page + 40; i < bytes.size(); ++i) {
            // Every byte changes: the difference 6b + 13 is odd, so it is never a multiple of 256.
            // A 0 becomes 13, a 1 becomes 20.
            bytes[i] = static_cast<char>(bytes[i] * 7 + 13);
        }
        sdltest::WriteBytes(to, bytes);
    }

    // Peak amplitude of what the mixer writes over the next milliseconds.
    static int PeakOver(int milliseconds) {
        std::string path = folder_ + "/mixed.raw";
        struct stat st {};
        stat(path.c_str(), &st);
        long from = st.st_size;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        std::string all = sdltest::ReadBytes(path);
        int peak = 0;
        // Skip the first buffers after the change: they were mixed before it.
        std::size_t start = static_cast<std::size_t>(from) + 8192;
        // Rounded down to an even offset, so that the two bytes of one sample are paired and not
        // the halves of two neighbours.
        for (std::size_t i = start & ~std::size_t{1}; i + 1 < all.size(); i += 2) {
            // Low byte first, unsigned so that no sign bits spill into the high byte: 0x30 then
            // 0xF8 gives 0xF830, which is -2000 and counts as 2000.
            int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(all[i]) | (static_cast<std::uint8_t>(all[i + 1]) << 8));
            peak = std::max(peak, std::abs(v));
        }
        return peak;
    }

    static std::string folder_;
    static bool started_;
    static bool haveOgg_;
};

std::string SdlSound::folder_;
bool SdlSound::started_ = false;
bool SdlSound::haveOgg_ = false;

TEST_F(SdlSound, EffectSoundsAndEnds) {
    PlatHandle effect = PlatSound::CreateFromFile("snd00.wav");
    ASSERT_NE(effect, kInvalidHandle);
    EXPECT_EQ(PeakOver(150), 0) << "silence before any play";
    PlatSound::Play(effect);
    EXPECT_TRUE(PlatSound::IsPlaying(effect));
    EXPECT_GT(PeakOver(200), 5000);
    // With the 200 ms measured above, at least 500 ms have passed since Play, against 300 ms of
    // sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(PlatSound::IsPlaying(effect)) << "a 0.3 s effect has ended";
    // Playing again starts it from the beginning; Stop silences it.
    PlatSound::Play(effect);
    PlatSound::Play(effect);
    EXPECT_TRUE(PlatSound::IsPlaying(effect));
    PlatSound::Stop(effect);
    EXPECT_FALSE(PlatSound::IsPlaying(effect));
    EXPECT_EQ(PeakOver(150), 0);
    PlatSound::Release(effect);
}

TEST_F(SdlSound, EffectVolumeIsApplied) {
    PlatHandle effect = PlatSound::CreateFromFile("tone.wav");
    ASSERT_NE(effect, kInvalidHandle);
    PlatSound::PlayLooped(effect);
    int full = PeakOver(250);
    // Volume is a percentage of the amplitude, so a peak near 12000 should fall to about 3000.
    PlatSound::SetVolume(effect, 25.0f);
    int quarter = PeakOver(250);
    PlatSound::Stop(effect);
    EXPECT_GT(full, 5000);
    EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.05);
    PlatSound::Release(effect);
}

TEST_F(SdlSound, StreamLoopsStopsAndTakesItsVolume) {
    if (!haveOgg_) {
        GTEST_SKIP() << "oggenc (vorbis-tools) is needed to make the test stream";
    }
    // The suite creates no such file, yet the call must succeed.
    ASSERT_TRUE(PlatSound::LoadOggPlayer("OggPlayer.dll"));
    // The game's backslash form must find the file written as ogg/loop.ogg.
    PlatHandle stream = PlatSound::CreateOggVorbisStreamFromFile("ogg\\loop.ogg");
    ASSERT_NE(stream, kInvalidHandle);
    EXPECT_FALSE(PlatSound::IsPlaying(stream));
    PlatSound::PlayLooped(stream);
    EXPECT_TRUE(PlatSound::IsPlaying(stream));
    int full = PeakOver(300);
    EXPECT_GT(full, 5000);
    PlatSound::SetVolume(stream, 50.0f);
    int half = PeakOver(300);
    EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.08);
    // Past the end of the 2 s stream: still playing, since it loops.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_TRUE(PlatSound::IsPlaying(stream));
    // The volume is still at 50, so the peak is about 6000 at best, hence the lower bound.
    EXPECT_GT(PeakOver(200), 1000);
    PlatSound::Stop(stream);
    EXPECT_FALSE(PlatSound::IsPlaying(stream));
    EXPECT_EQ(PeakOver(200), 0);
    PlatSound::Release(stream);
}

TEST_F(SdlSound, TwoStreamHandlesOfOneFile) {
    if (!haveOgg_) {
        GTEST_SKIP() << "oggenc (vorbis-tools) is needed to make the test stream";
    }
    PlatSound::LoadOggPlayer("OggPlayer.dll");
    PlatHandle first = PlatSound::CreateOggVorbisStreamFromFile("ogg\\loop.ogg");
    PlatHandle second = PlatSound::CreateOggVorbisStreamFromFile("ogg\\loop.ogg");
    ASSERT_NE(first, kInvalidHandle);
    ASSERT_NE(second, kInvalidHandle);
    EXPECT_NE(first, second);
    // At 20 percent the peak would be about 2400, so a volume shared between the handles would
    // fail the 5000 asked for below.
    PlatSound::SetVolume(first, 20.0f);
    PlatSound::PlayLooped(second);
    EXPECT_TRUE(PlatSound::IsPlaying(second));
    EXPECT_FALSE(PlatSound::IsPlaying(first));
    // The second keeps its own full volume although the first was turned down.
    EXPECT_GT(PeakOver(300), 5000);
    PlatSound::Stop(first);
    EXPECT_TRUE(PlatSound::IsPlaying(second)) << "stopping another handle leaves it playing";
    PlatSound::Release(first);
    PlatSound::Release(second);
}

// A stream damaged past its headers opens, but its sound cannot be played:
// the log names the file once, however often the game plays it.
TEST_F(SdlSound, DamagedStreamIsNamedOnceInTheLog) {
    if (!haveOgg_) {
        GTEST_SKIP() << "oggenc (vorbis-tools) is needed to make the test stream";
    }
    PlatSound::LoadOggPlayer("OggPlayer.dll");
    PlatHandle stream = PlatSound::CreateOggVorbisStreamFromFile("ogg\\damaged.ogg");
    for (int i = 0; i < 5; ++i) {
        PlatSound::PlayLooped(stream);
        // The peak is not used; the call only gives the mixer 100 ms to reach the damaged pages.
        PeakOver(100);
        PlatSound::Stop(stream);
    }
    PlatSound::Release(stream);
    const std::string log = sdltest::ReadBytes(folder_ + "/debug.html");
    const std::size_t first = log.find("cannot play the stream");
    // Has to stop the test here, as substr below throws when given npos as its start.
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("cannot play the stream", first + 1), std::string::npos) << "once: " << log;
    const std::string line = log.substr(first, log.find('\n', first) - first);
    EXPECT_NE(line.find("ogg/damaged.ogg"), std::string::npos) << line;
}

void PushWindowEvent(Uint8 event) {
    // The other fields stay zero, the window ID among them. SDL copies the event into its queue,
    // and pushing is allowed from another thread, which the watcher below needs.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

// No frame runs while the window is inactive, and nothing is heard: the
// effect and the music pause where they are and go on when it comes back.
TEST_F(SdlSound, InactiveWindowPausesEffectsAndMusic) {
    PlatHandle effect = PlatSound::CreateFromFile("tone.wav");
    ASSERT_NE(effect, kInvalidHandle);
    PlatSound::PlayLooped(effect);
    PlatHandle stream = kInvalidHandle;
    if (haveOgg_) {
        PlatSound::LoadOggPlayer("OggPlayer.dll");
        stream = PlatSound::CreateOggVorbisStreamFromFile("ogg\\loop.ogg");
        ASSERT_NE(stream, kInvalidHandle);
        PlatSound::PlayLooped(stream);
    }
    EXPECT_GT(PeakOver(200), 5000);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // PeakOver cannot return -1, so a 0 afterwards shows that the watcher really measured.
    int pausedPeak = -1;
    // PumpMessages is expected to hold this thread while the window is inactive, so a second
    // thread has to measure the silence and then send the event that ends the wait.
    std::thread watcher([&] {
        pausedPeak = PeakOver(300);
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    EXPECT_TRUE(Plat::PumpMessages(0));
    // Joined before pausedPeak is read, so the watcher's write is finished and visible here.
    watcher.join();
    EXPECT_EQ(pausedPeak, 0) << "silent while inactive";
    EXPECT_TRUE(PlatSound::IsPlaying(effect));
    EXPECT_GT(PeakOver(200), 5000) << "heard again once active";
    // Effect and stream carry the same 330 Hz tone, so the effect is muted to leave only the music
    // in the next measurement.
    PlatSound::SetVolume(effect, 0.0f);
    if (haveOgg_) {
        EXPECT_TRUE(PlatSound::IsPlaying(stream));
        EXPECT_GT(PeakOver(200), 5000) << "the music goes on too";
        PlatSound::Stop(stream);
        PlatSound::Release(stream);
    }
    PlatSound::Stop(effect);
    PlatSound::Release(effect);
}

}  // namespace
