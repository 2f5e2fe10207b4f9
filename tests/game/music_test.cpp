/*
 * Checks the music script of stage one and the way the stage carries out music requests. The
 * timeline turns a frame and a stage number into a request code and a volume. The stage's music
 * update then creates, loops, stops or switches a stream for that code, and sets a code it knows
 * back to 0. The first tests run the timeline alone; the fixture's tests go through a whole stage
 * and read the calls from the record device.
 */
#include <gtest/gtest.h>

#include "stage/music.h"
#include "tests/game/stage_fixture.h"

namespace {

TEST(MusicTimeline, RequestsOfStageOne) {
    struct Case {
        int frame;
        int code;
    };
    // Frame 60 requests 11, frame 4320 requests 1 and frame 4380 requests 21. The frames beside
    // them give 0, so each request lasts a single frame.
    const Case cases[] = {{1, 0},    {59, 0},   {60, 11},  {61, 0},   {3600, 0},
                          {3719, 0}, {4320, 1}, {4379, 0}, {4380, 21}, {7800, 0}};
    for (const Case& c : cases) {
        MusicTimeline music;
        music.Run(c.frame, 1);
        EXPECT_EQ(music.requestCode, c.code) << c.frame;
    }
    MusicTimeline other;
    other.Run(60, 2);
    other.Run(60, 0);
    EXPECT_EQ(other.requestCode, 0);
    EXPECT_EQ(other.volume, 100.0f);
}

TEST(MusicTimeline, FadeRunsToJustUnderFiftyThenRestores) {
    MusicTimeline music;
    music.Run(3719, 1);
    EXPECT_EQ(music.volume, 100.0f);
    float expected = 100.0f;
    // The fade covers the 600 frames from 3720 to 4319, and 600 / 12 takes off 50.
    for (int frame = 3720; frame < 4320; ++frame) {
        music.Run(frame, 1);
        // Each step is worked out in double and then rounded to float. The comparison is exact, so
        // the rounding has to happen at the same place as in the timeline.
        expected = static_cast<float>(static_cast<double>(expected) - 1.0 / 12.0);
        ASSERT_EQ(music.volume, expected) << frame;
    }
    EXPECT_LT(music.volume, 50.0f);
    EXPECT_GT(music.volume, 49.99f);
    music.Run(4320, 1);
    EXPECT_EQ(music.volume, 100.0f);
    EXPECT_EQ(music.requestCode, 1);
}

TEST(MusicTimeline, VolumeNeverFallsBelowZero) {
    MusicTimeline music;
    // One step of 1/12, about 0.083, is more than 0.05, so the result has to be held at 0.
    music.volume = 0.05f;
    music.Run(3800, 1);
    EXPECT_EQ(music.volume, 0.0f);
}

class MusicTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        Record::SetFileRoot(MakeAssetFolder("frame-music", {{"ogg/1-1.ogg", "OggS-stage"}, {"ogg/2-1.ogg", "OggS-boss"}}));
        Record::SetOggAvailable(true);
        // Clears what building the stage recorded, so the tests count only the calls made after
        // it.
        Record::ClearTrace();
    }
    void TearDown() override {
        StageTest::TearDown();
        Record::SetFileRoot("");
    }
    // Runs UpdateMusic with the given request pending (frame 2: no script).
    void Request(std::int32_t code) {
        S().status.frameCount = 2;
        S().music.requestCode = code;
        S().UpdateMusic();
    }
};

TEST_F(MusicTest, StageCodesCreateTheirStreamOnceAndLoopIt) {
    Request(11);
    EXPECT_EQ(S().music.requestCode, 0);
    ASSERT_EQ(Texts("PlatSound::CreateOggVorbisStreamFromFile"), std::vector<std::string>{"ogg\\1-1.ogg"});
    EXPECT_EQ(S().currentMusic, S().musicStreams[0]);
    // The stream already exists, so the second request plays it again without creating it: one
    // creation, two plays.
    Request(11);
    EXPECT_EQ(Count("PlatSound::CreateOggVorbisStreamFromFile"), 1);
    EXPECT_EQ(Count("PlatSound::PlayLooped"), 2);
    Request(21);
    // Codes 21 and 12 name the same file but keep separate slots, so it is created twice. Code 12
    // comes last and leaves slot 1 as the current stream.
    Request(12);
    EXPECT_EQ(Texts("PlatSound::CreateOggVorbisStreamFromFile"),
              (std::vector<std::string>{"ogg\\1-1.ogg", "ogg\\2-1.ogg", "ogg\\2-1.ogg"}));
    EXPECT_EQ(S().currentMusic, S().musicStreams[1]);
    EXPECT_NE(S().musicStreams[1], S().musicStreams[2]);
}

TEST_F(MusicTest, StopReplayAndCodesWithoutStreams) {
    Request(21);
    // Kept so that the test can show that the stop goes to this stream and that code 61 later
    // plays the same one, not a new one.
    const PlatHandle stream = S().currentMusic;
    Record::ClearTrace();
    Request(1);
    ASSERT_EQ(Record::TraceOf("PlatSound::Stop").size(), 1u);
    EXPECT_EQ(Record::TraceOf("PlatSound::Stop")[0].handle, stream);
    EXPECT_EQ(S().music.requestCode, 0);
    Request(61);
    EXPECT_EQ(Record::TraceOf("PlatSound::PlayLooped").back().handle, stream);
    Request(22);  // stops the current one and turns to stream 3, never created
    EXPECT_EQ(S().currentMusic, kInvalidHandle);
    EXPECT_EQ(S().music.requestCode, 0);
    Request(31);
    EXPECT_EQ(S().currentMusic, kInvalidHandle);
    EXPECT_EQ(S().music.requestCode, 0);
    Request(99);  // unknown codes stay pending
    EXPECT_EQ(S().music.requestCode, 99);
}

TEST_F(MusicTest, VolumeReachesThePlayingStreamOnTheNextCall) {
    Request(11);
    S().music.volume = 70.0f;
    Record::ClearTrace();
    S().status.frameCount = 2;
    // Frame 2 lies outside the script and no request is pending, so the only thing this call has
    // to pass on is the changed volume.
    S().UpdateMusic();
    const auto volumes = Record::TraceOf("PlatSound::SetVolume");
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].handle, S().currentMusic);
    ASSERT_FALSE(volumes[0].args.empty());
    EXPECT_FLOAT_EQ(volumes[0].args[0], 70.0);
}

TEST_F(MusicTest, MusicStartsInTheSixtiethFrame) {
    Steps(59);
    EXPECT_EQ(Count("PlatSound::CreateOggVorbisStreamFromFile"), 0);
    // Until a stream has been started there is nothing to set a volume on, so 59 frames pass
    // without a sound call of these kinds.
    EXPECT_EQ(Count("PlatSound::SetVolume"), 0);
    EXPECT_EQ(Count("PlatSound::PlayLooped"), 0);
    Steps(1);
    EXPECT_EQ(Texts("PlatSound::CreateOggVorbisStreamFromFile"), std::vector<std::string>{"ogg\\1-1.ogg"});
    EXPECT_EQ(Count("PlatSound::PlayLooped"), 1);
}

TEST_F(MusicTest, MissingOggPlayerStaysSilentAndRetries) {
    Record::SetOggAvailable(false);
    Request(11);
    EXPECT_EQ(S().musicStreams[0], kInvalidHandle);
    Request(11);
    // The failed creation leaves the slot invalid, so the next request tries again, and both
    // attempts are recorded.
    EXPECT_EQ(Count("PlatSound::CreateOggVorbisStreamFromFile"), 2);
    EXPECT_EQ(S().currentMusic, kInvalidHandle);
}

TEST_F(MusicTest, DestructorReleasesAllTwelveStreams) {
    Request(11);
    Request(21);
    Record::ClearTrace();
    stage.reset();
    const auto releases = Record::TraceOf("PlatSound::Release");
    // Only two streams were created, so the destructor goes through all the slots and releases the
    // unused ones too.
    EXPECT_EQ(releases.size(), 12u);
}

}  // namespace
