// The headless real-device run's key script played on the record device:
// the scenes it reaches at the frames its pictures are taken, and where the
// trace puts the craft, which the real device's picture must show there.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/game/e2e_driver.h"
#include "tests/game/e2e_sdl_script.h"

namespace {

class E2eSdlScriptTest : public E2e::MainRun {};

// The real device seeds rand() from its clock, so the run must not depend
// on the seed: the same course for several.
TEST_F(E2eSdlScriptTest, TheScriptReachesEveryPictureItChecksWhateverTheSeed) {
    if (!assets_) {
        GTEST_SKIP() << "the craft's picture needs the placeholder assets (tools/stg_assets)";
    }
    for (std::uint64_t clock : {0ull, 4711ull, 123456789ull}) {
        SCOPED_TRACE("clock " + std::to_string(clock));
        Fresh();
        Record::SetClockMicros(clock);
        std::map<int, int> sceneAt;
        // The scene the coming pass starts in; the hook carries it from one call to the next.
        int lastScene = kSceneTitle;
        // -1 means the scene has not been reached, so a run that misses it fails the comparison
        // below.
        int stageFirst = -1;
        int gameOverFirst = -1;
        bool playerFound = false;
        float playerLeft = 0;
        float playerTop = 0;
        // The expected source corner is (0, 0), so these start at a value that cannot pass for it.
        float playerSrcX = -1;
        float playerSrcY = -1;
        int enemiesInBusyPass = 0;
        Record::SetTraceLimit(100000);
        // The hook captures this round's locals by reference, so each seed installs its own. It
        // runs between passes: it first records the pass just finished, then sets the keys for the
        // next one.
        Record::SetFrameHook([&](int frame) {
            // The frame just run is frame; the keys are for frame + 1.
            if (frame > 0) {
                // CurrentScene may already have changed during the pass, so the pass is filed
                // under the scene it began in, saved by the previous call.
                sceneAt[frame] = lastScene;
            }
            if (CurrentScene == kSceneStage && stageFirst < 0) {
                // A scene set during pass 143 is first run in pass 144, hence the plus one.
                stageFirst = frame + 1;
            }
            if (CurrentScene == kSceneGameOver && gameOverFirst < 0) {
                gameOverFirst = frame + 1;
            }
            if (frame == E2eScript::kStagePass) {
                const std::uint32_t texture = Core::DeviceTextureOf(Core::TextureHandleOf("tex2\\Mychar3.bmp"));
                for (const Record::DrawnQuad& q : Record::DrawnQuads()) {
                    // Matching the frame as well as the texture keeps quads of earlier passes out
                    // of the result.
                    if (q.frame == frame && q.texture == texture) {
                        playerFound = true;
                        playerLeft = q.x[0];
                        playerTop = q.y[0];
                        playerSrcX = q.u[0];
                        playerSrcY = q.v[0];
                        // Corners 0 and 1 span the width and corners 0 and 3 the height, so corner
                        // 0 gives the left and top stored above.
                        EXPECT_EQ(q.x[1] - q.x[0], 64.0f);
                        EXPECT_EQ(q.y[3] - q.y[0], 96.0f);
                        EXPECT_EQ(q.argb >> 24, 0xFFu) << "the craft is not blinking";
                    }
                }
            }
            if (frame == E2eScript::kBusyStagePass) {
                for (const Enemy& e : E2e::CurrentStage().enemies) {
                    // Only active enemies strictly inside this box count, so ones still waiting
                    // outside the field do not make the pass busy.
                    enemiesInBusyPass += e.active != 0 && e.x > 290 && e.x < 790 && e.y > 10 && e.y < 590 ? 1 : 0;
                }
            }
            for (const E2eScript::KeyEvent& k : E2eScript::Keys()) {
                // A key listed for pass 14 is set after pass 13, so that the input poll of pass 14
                // is the first to see it.
                if (k.frame == frame + 1) {
                    Record::SetKey(k.key, k.down);
                }
            }
            // This must come after sceneAt is written, or each pass would be filed under the scene
            // that follows it.
            lastScene = CurrentScene;
            Record::ClearTrace();
        });
        Record::EndAfterFrames(E2eScript::kLastFrame);
        PlatRunGame(0, nullptr);

        // Reading the map with [] gives 0 for a pass that was never recorded; the run lasts 1339
        // passes, beyond the last one read here, 1319.
        EXPECT_EQ(sceneAt[E2eScript::kTitlePass], kSceneTitle);
        EXPECT_EQ(sceneAt[E2eScript::kSelectPass], kSceneCharacterSelect);
        EXPECT_EQ(stageFirst, E2eScript::kStageFirstFrame);
        EXPECT_EQ(sceneAt[E2eScript::kStagePass], kSceneStage);
        EXPECT_EQ(sceneAt[E2eScript::kBusyStagePass], kSceneStage);
        EXPECT_GT(enemiesInBusyPass, 0) << "frame " << E2eScript::kBusyStagePass;
        EXPECT_EQ(gameOverFirst, E2eScript::kGameOverFirstFrame);
        EXPECT_EQ(sceneAt[E2eScript::kGameOverPass], kSceneGameOver);
        EXPECT_EQ(SelectedCharacter, 3);
        // A fatal check: without a quad the positions below would still hold their starting values
        // and only add misleading failures.
        ASSERT_TRUE(playerFound) << "frame " << E2eScript::kStagePass << ": the craft is not drawn";
        EXPECT_EQ(playerLeft, E2eScript::kPlayerLeft) << "frame " << E2eScript::kStagePass;
        EXPECT_EQ(playerTop, E2eScript::kPlayerTop) << "frame " << E2eScript::kStagePass;
        EXPECT_EQ(playerSrcX, E2eScript::kPlayerSrcX) << "frame " << E2eScript::kStagePass;
        EXPECT_EQ(playerSrcY, E2eScript::kPlayerSrcY) << "frame " << E2eScript::kStagePass;
    }
}

}  // namespace
