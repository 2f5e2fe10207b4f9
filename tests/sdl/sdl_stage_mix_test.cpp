// The placeholder sounds leave headroom: the game executable plays a busy
// stage on the headless drivers (shooting all the time, bombing, weaving)
// with SDL's disk audio driver, and the mix it wrote never reaches full
// scale, where the mixer clips.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tests/sdl/sdl_fixture.h"

namespace {

constexpr int kStageFirstFrame = 144;
constexpr int kLastFrame = kStageFirstFrame + 1500;  // 25 seconds of the stage
constexpr int kRate = 44100;                         // stereo 16-bit, as the device opens it
constexpr int kFullScale = 32767;

// Title, transition and select as the record-device script does them, the
// first character chosen; in the stage Z held, X every three seconds, and
// Left and Right in turn.
void WriteBusyKeys(const std::string& path) {
    std::ofstream keys(path);
    for (int frame : {14, 24, 69, 99}) {
        keys << frame << " 44 down\n" << frame + 1 << " 44 up\n";
    }
    keys << kStageFirstFrame + 6 << " 44 down\n";
    for (int frame = kStageFirstFrame + 120; frame < kLastFrame; frame += 180) {
        keys << frame << " 45 down\n" << frame + 2 << " 45 up\n";
    }
    for (int frame = kStageFirstFrame + 60, n = 0; frame < kLastFrame; frame += 40, ++n) {
        const int key = n % 2 == 0 ? 203 : 205;
        keys << frame << ' ' << key << " down\n" << frame + 20 << ' ' << key << " up\n";
    }
}

TEST(SdlStageMix, BusyStageNeverReachesFullScale) {
    const std::string build = sdltest::BuildFolder();
    const std::string stg = build + "/stg";
    const std::string assets = build + "/tools/stg_assets";
    ASSERT_EQ(access(stg.c_str(), X_OK), 0) << "build the stg target first: " << stg;
    ASSERT_EQ(access(assets.c_str(), X_OK), 0) << "build the stg_assets target first: " << assets;
    const std::string game = sdltest::EnterTempFolder("sdl_stage_mix");
    ASSERT_EQ(sdltest::RunCommand("cp '" + stg + "' '" + game + "/stg'"), 0);
    ASSERT_EQ(sdltest::RunCommand("'" + assets + "' '" + game + "' >/dev/null"), 0);
    WriteBusyKeys(game + "/keys.txt");
    const std::string env = "XDG_RUNTIME_DIR='" + game +
                            "' SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=disk "
                            "SDL_DISKAUDIOFILE='" + game + "/mixed.raw' STG_TEST_FRAMES=" +
                            std::to_string(kLastFrame) + " STG_TEST_KEYS='" + game + "/keys.txt' ";
    ASSERT_EQ(sdltest::RunCommand("cd / && " + env + "timeout 300 '" + game + "/stg' >'" + game + "/out.txt' 2>&1"),
              0)
        << sdltest::ReadBytes(game + "/out.txt");

    const std::string mixed = sdltest::ReadBytes(game + "/mixed.raw");
    ASSERT_GT(mixed.size(), static_cast<std::size_t>(kRate) * 4 * 20) << "at least 20 seconds were mixed";
    const std::size_t samplesPerSecond = static_cast<std::size_t>(kRate) * 2;
    int peak = 0;
    int secondsAtFullScale = 0;
    std::string peaks;
    for (std::size_t second = 0; second * samplesPerSecond * 2 < mixed.size(); ++second) {
        int secondPeak = 0;
        for (std::size_t i = second * samplesPerSecond * 2; i + 1 < mixed.size() && i < (second + 1) * samplesPerSecond * 2;
             i += 2) {
            const int sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(mixed[i]) |
                                                         static_cast<std::uint8_t>(mixed[i + 1]) << 8);
            secondPeak = std::max(secondPeak, std::abs(sample));
        }
        peak = std::max(peak, secondPeak);
        secondsAtFullScale += secondPeak >= kFullScale ? 1 : 0;
        peaks += " " + std::to_string(secondPeak);
    }
    std::printf("mix: %zu seconds, peak %d of %d, %d seconds at full scale; peak of each second:%s\n",
                mixed.size() / (samplesPerSecond * 2), peak, kFullScale, secondsAtFullScale, peaks.c_str());
    EXPECT_EQ(secondsAtFullScale, 0) << peaks;
    EXPECT_GT(peak, kFullScale / 8) << "the stage was heard";
}

}  // namespace
