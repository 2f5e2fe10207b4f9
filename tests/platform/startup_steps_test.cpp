// The start-up steps: while the game asks for them, the device is told of
// each device started and each file loaded, until the first frame is
// presented; they are not part of the game's trace.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

class StartupStepsTest : public TestSupport::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_TRUE(files_.Write("tex/a.bmp", TestSupport::BmpBytes(2, 2, 24, {0, 0xFFFFFF, 0x336699, 0})));
        ASSERT_TRUE(files_.Write("snd00.wav", TestSupport::WavBytes()));
    }

    // Starts the devices and loads what a game loads before its first frame,
    // a missing file among them, then presents and loads once more.
    void StartAndLoad() {
        Plat::SetScreenMode(800, 600, 1);
        ASSERT_TRUE(Plat::StartDevices());
        PlatTexture::CreateFromFile("tex\\a.bmp", 0, 0xFF000000u);
        PlatTexture::CreateFromFile("tex\\missing.bmp", 0, 0xFF000000u);
        PlatSound::CreateFromFile("snd00.wav");
        PlatFont::Create("\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", 16, 0, 1);  // ＭＳ 明朝
        Plat3D::Present(0);
        PlatSound::CreateFromFile("snd00.wav");
        PlatTexture::Release(PlatTexture::CreateFromFile("tex\\a.bmp", 0, 0));
    }
};

// The trace after the setting itself: the game's calls with their arguments.
std::vector<std::string> CallsAfterTheSetting() {
    std::vector<std::string> calls;
    for (const Record::TraceEntry& entry : Record::Trace()) {
        if (entry.op != "Plat::ShowStartupSteps") {
            std::string call = entry.op + " " + std::to_string(entry.handle) + " " + entry.text;
            for (double a : entry.args) {
                call += " " + std::to_string(a);
            }
            calls.push_back(call);
        }
    }
    return calls;
}

TEST_F(StartupStepsTest, EachDeviceAndLoadedFileUntilTheFirstFrame) {
    Plat::ShowStartupSteps(1);
    StartAndLoad();
    const std::vector<std::string> expected = {
        "graphics started: 800x600 window", "input started", "sound started", "loaded tex\\a.bmp",
        "loaded snd00.wav", "font \xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D 16"};
    EXPECT_EQ(Record::StartupSteps(), expected);
    Plat::Shutdown();
}

TEST_F(StartupStepsTest, NoneUnlessTheGameAsksAndTheGamesCallsAreTheSame) {
    Plat::ShowStartupSteps(1);
    StartAndLoad();
    Plat::Shutdown();
    const std::vector<std::string> shown = CallsAfterTheSetting();
    Record::Reset();
    Record::SetFileRoot(files_.Path());
    Plat::ShowStartupSteps(0);
    StartAndLoad();
    Plat::Shutdown();
    EXPECT_TRUE(Record::StartupSteps().empty());
    EXPECT_EQ(CallsAfterTheSetting(), shown);
}

}  // namespace
