// Whole runs of the program on the record device, played through the keys
// as a player would: what the screens show, what the stage does with the
// input, and what the ranking file keeps from one run to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "flow/ranking.h"
#include "tests/game/e2e_driver.h"

namespace {

using E2e::Driver;
using E2e::StageEnd;

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct PrintedText {
    double x;
    double y;
    std::uint32_t background;
    std::string text;
};

// The texts of the frame just run.
std::vector<PrintedText> TextsOfFrame() {
    std::vector<PrintedText> out;
    for (const Record::TraceEntry& e : Record::TraceOf("Plat3D::PrintText")) {
        out.push_back({e.args[0], e.args[1], static_cast<std::uint32_t>(e.args[3]), e.text});
    }
    return out;
}

const PrintedText* FindText(const std::vector<PrintedText>& texts, const std::string& text,
                            std::uint32_t background) {
    for (const PrintedText& t : texts) {
        if (t.text == text && t.background == background) {
            return &t;
        }
    }
    return nullptr;
}

std::string RankingRow(const std::string& name, int score, const std::string& character) {
    char row[128];
    std::snprintf(row, sizeof row, "名前　%s　スコア　%d　使用キャラ　%s", name.c_str(), score, character.c_str());
    return row;
}

int TokenCount(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string token;
    int n = 0;
    while (in >> token) {
        ++n;
    }
    return n;
}

class E2eRunTest : public E2e::MainRun {};

// From the title to the ranking and back, with character 2: the stage sees
// a hit, a kill, an item and a bomb before its gauge is run out; the name
// entered is kept in the file and shown again by a second run.
TEST_F(E2eRunTest, PlayToTheRankingAndReadItBackInASecondRun) {
    Driver d;
    d.character = 2;
    d.stageEnd = StageEnd::kCutGauge;
    d.cutGaugeAt = -1;  // set below, once everything has been seen
    int characterAtStage = 0;
    double gaugeAtStart = 0.0;
    int scoreAtGameOver = -1;
    bool congratulated = false;
    bool newRowInRed = false;
    int titleAgainFrame = -1;
    int gameOverStep = -1;
    d.check = [&](int frame, int scene, int step) {
        if (scene == kSceneStage) {
            if (step == 1) {
                gaugeAtStart = CurrentStatus->timeLeft;
            }
            if (step == 100) {
                characterAtStage = E2e::CurrentStage().player.characterType;
            }
            if (gameOverStep < 0 && CurrentStatus->flags[kFlagGameOver] == 1) {
                gameOverStep = step;
            }
            if (gameOverStep >= 0 && step > gameOverStep) {
                // From the frame after, every frame holds the gauge at 0.
                EXPECT_EQ(CurrentStatus->timeLeft, 0.0) << "frame " << frame;
                EXPECT_EQ(E2e::CurrentStage().player.active, 0) << "frame " << frame;
            }
            const bool allSeen = d.hits > 0 && d.kills > 0 && d.items > 0 && d.bombs > 0;
            if (d.cutGaugeAt < 0 && (allSeen || step == 20000)) {
                d.cutGaugeAt = step;
                if (!allSeen) {
                    ADD_FAILURE() << "frame " << frame << ": after " << step << " stage steps hits " << d.hits
                                  << ", kills " << d.kills << ", items " << d.items << ", bombs " << d.bombs;
                }
            }
        }
        if (scene == kSceneGameOver) {
            const std::vector<PrintedText> texts = TextsOfFrame();
            if (step == 1) {
                scoreAtGameOver = LastScore;
                congratulated = FindText(texts, "入賞おめでとう！！", kWhite) != nullptr;
            }
            const PrintedText* red = FindText(texts, RankingRow("BBAAAZ", scoreAtGameOver, "豆腐ちゃん"), kRed);
            if (red != nullptr) {
                newRowInRed = true;
                EXPECT_EQ(red->x, 96.0) << "frame " << frame;
                EXPECT_EQ(red->y, 48.0) << "frame " << frame;
            }
        }
        if (scene == kSceneTitle && d.FirstFrameOf(kSceneTitle, 1) >= 0 && titleAgainFrame < 0) {
            titleAgainFrame = frame;
            Record::PostKeyDown(27);
        }
    };
    EXPECT_EQ(Run(d), 0u);
    ASSERT_FALSE(d.stalled) << d.Course();

    // The screens at the frames their delays allow.
    EXPECT_EQ(d.FirstFrameOf(kSceneTitleTransition), 15) << d.Course();
    EXPECT_EQ(d.FirstFrameOf(kSceneCharacterSelect), 25) << d.Course();
    ASSERT_GT(d.FirstFrameOf(kSceneStage), 25 + 75) << d.Course();
    ASSERT_GT(d.FirstFrameOf(kSceneGameOver), d.FirstFrameOf(kSceneStage)) << d.Course();
    EXPECT_EQ(d.FirstFrameOf(kSceneEnding), -1) << d.Course();
    EXPECT_EQ(characterAtStage, 2);
    EXPECT_DOUBLE_EQ(gaugeAtStart, 600.0 - 1.0 / 60.0);
    // Once the cut gauge has run out (kills and items still landing may
    // add to it), 240 more frames close the stage.
    ASSERT_GT(gameOverStep, d.cutGaugeAt);
    EXPECT_EQ(d.FirstFrameOf(kSceneGameOver) - d.FirstFrameOf(kSceneStage), gameOverStep + 240) << d.Course();
    EXPECT_GT(scoreAtGameOver, 0);
    EXPECT_TRUE(congratulated);
    EXPECT_TRUE(newRowInRed) << "the new entry is shown at the top in red";
    EXPECT_GE(titleAgainFrame, 0) << d.Course();
    EXPECT_EQ(Record::FramesRun(), titleAgainFrame);
    EXPECT_EQ(LeakReport(), "");

    // The file holds the entry with character 2, and nothing else moved.
    const std::string file = folder_.Read("Quorbent");
    EXPECT_EQ(TokenCount(file), 40);
    {
        RankingTable table;
        const RankingRecord top = table.GetRecord(0);
        EXPECT_STREQ(top.name, "BBAAAZ");
        EXPECT_EQ(top.score, scoreAtGameOver);
        EXPECT_EQ(top.chara, 2);
        EXPECT_EQ(top.extra, 0);
        EXPECT_STREQ(table.GetRecord(1).name, "NoName");
    }

    // A second run of the program: a stage lost at once does not rank, and
    // the list shows the first run's entry, no longer new.
    Fresh();
    Driver second;
    second.character = 1;
    second.cutGaugeAt = 1;
    second.cutGaugeTo = 0.5;
    second.bombAt = -1;
    bool sorry = false;
    bool oldRowShown = false;
    bool oldRowInRed = false;
    second.rankingKeys = {E2e::kKeyZ};
    second.check = [&](int, int scene, int step) {
        if (scene == kSceneGameOver) {
            const std::vector<PrintedText> texts = TextsOfFrame();
            if (step == 1) {
                sorry = FindText(texts, "残念入賞成らず、タイトルに戻ろう", kWhite) != nullptr;
            }
            const std::string row = RankingRow("BBAAAZ", scoreAtGameOver, "豆腐ちゃん");
            oldRowShown = oldRowShown || FindText(texts, row, kWhite) != nullptr;
            oldRowInRed = oldRowInRed || FindText(texts, row, kRed) != nullptr;
        }
        if (scene == kSceneTitle && second.FirstFrameOf(kSceneTitle, 1) >= 0) {
            Record::PostKeyDown(27);
        }
    };
    Run(second);
    ASSERT_FALSE(second.stalled) << second.Course();
    EXPECT_EQ(LastScore, 0);
    EXPECT_TRUE(sorry);
    EXPECT_TRUE(oldRowShown);
    EXPECT_FALSE(oldRowInRed);
    EXPECT_EQ(folder_.Read("Quorbent"), file) << "a score that does not rank leaves the file as it was";
    EXPECT_EQ(LeakReport(), "");
}

// A cleared stage: the first boss dies of damage, the final boss is worn
// down to its death sequence (dialogue, frozen gauge) and its finale lets
// the frame counter run on to the clear; then the ending and a name.
TEST_F(E2eRunTest, ClearedStageLeadsThroughTheEndingToTheNameEntry) {
    Driver d;
    d.character = 1;
    d.stageEnd = StageEnd::kBeatBosses;
    d.keepGaugeUp = true;
    d.rankingKeys = {E2e::kKeyUp, E2e::kKeyUp, E2e::kKeyZ, E2e::kKeyC, E2e::kKeyZ};  // "C", finished at once
    int firstBossStep = -1;
    int finalBossStep = -1;
    int dialogueStep = -1;
    int dialogueTexts = 0;
    int frozenStep = -1;
    int finaleStep = -1;
    int clearStep = -1;
    int frameAtClear = 0;
    int scoreBeforeFinale = 0;
    int scoreAfterFinale = 0;
    bool endingPictureOnFirstFrame = false;
    bool endingPictureOnSecondFrame = false;
    d.check = [&](int frame, int scene, int step) {
        if (scene == kSceneStage) {
            StageScene& s = E2e::CurrentStage();
            for (const Enemy& e : s.enemies) {
                if (e.active != 0 && e.kind == 101 && firstBossStep < 0) {
                    firstBossStep = step;
                    EXPECT_EQ(s.status.frameCount, 3601) << "frame " << frame;
                    EXPECT_EQ(s.status.flags[kFlagPaused], 1) << "frame " << frame;
                }
                if (e.active != 0 && e.kind == 102 && finalBossStep < 0) {
                    finalBossStep = step;
                    EXPECT_EQ(s.status.frameCount, 7201) << "frame " << frame;
                }
            }
            if (dialogueStep < 0 && s.dialogue.active != 0) {
                dialogueStep = step;
            }
            if (dialogueStep >= 0) {
                dialogueTexts += static_cast<int>(Record::TraceOf("PlatFontSprite::QueueText").size());
            }
            if (frozenStep < 0 && s.status.flags[kFlagGaugeFrozen] == 1) {
                frozenStep = step;
                EXPECT_LT(s.player.appearFrames, 0) << "frame " << frame << ": nothing can hit the craft";
            }
            if (finaleStep < 0 && frozenStep >= 0 && s.status.flags[kFlagPaused] == 0) {
                finaleStep = step;
                scoreAfterFinale = s.status.score;
            } else if (finaleStep < 0) {
                scoreBeforeFinale = s.status.score;
            }
            if (clearStep < 0 && s.status.flags[kFlagCleared] == 1) {
                clearStep = step;
                frameAtClear = s.status.frameCount;
            }
        }
        if (scene == kSceneEnding) {
            if (step == 1) {
                // Its first frame shows not the ending picture (queued one
                // frame late), though the overlay and cell sprites, each
                // serving two blocks, show the quad their first block queued.
                const std::uint32_t picture = Core::DeviceTextureOf(Core::TextureHandleOf("tex\\ending.bmp"));
                for (const Record::DrawnQuad& q : Record::DrawnQuads()) {
                    endingPictureOnFirstFrame = endingPictureOnFirstFrame || (q.frame == frame && q.texture == picture);
                }
            }
            if (step == 2) {
                const std::uint32_t picture = Core::DeviceTextureOf(Core::TextureHandleOf("tex\\ending.bmp"));
                for (const Record::DrawnQuad& q : Record::DrawnQuads()) {
                    endingPictureOnSecondFrame = endingPictureOnSecondFrame || (q.frame == frame && q.texture == picture);
                }
            }
        }
        if (scene == kSceneTitle && d.FirstFrameOf(kSceneTitle, 1) >= 0) {
            Record::PostKeyDown(27);
        }
    };
    Run(d);
    ASSERT_FALSE(d.stalled) << d.Course();
    ASSERT_GE(firstBossStep, 0) << d.Course();
    ASSERT_GE(finalBossStep, 0) << d.Course();
    EXPECT_GT(finalBossStep, firstBossStep);
    EXPECT_GT(dialogueStep, finalBossStep);
    EXPECT_GT(dialogueTexts, 0) << "the dialogue's lines are drawn";
    EXPECT_EQ(frozenStep, dialogueStep);
    ASSERT_GT(finaleStep, frozenStep);
    EXPECT_EQ(scoreAfterFinale - scoreBeforeFinale, 30000);
    EXPECT_EQ(frameAtClear, 7800);
    // Stage, ending and game over follow each other.
    const int stage = d.FirstFrameOf(kSceneStage);
    const int ending = d.FirstFrameOf(kSceneEnding);
    ASSERT_GT(ending, stage) << d.Course();
    EXPECT_EQ(ending - stage, clearStep + 240) << d.Course();
    EXPECT_EQ(d.FirstFrameOf(kSceneGameOver), ending + 41) << d.Course();
    EXPECT_FALSE(endingPictureOnFirstFrame);
    EXPECT_TRUE(endingPictureOnSecondFrame);
    EXPECT_GE(LastScore, 30000);
    EXPECT_EQ(LeakReport(), "");
    RankingTable table;
    EXPECT_STREQ(table.GetRecord(0).name, "C") << "a finished name keeps its letters up to the spaces";
    EXPECT_EQ(table.GetRecord(0).score, LastScore);
    EXPECT_EQ(table.GetRecord(0).chara, 1);
}

// Cancel on the select screen goes back to the title, which starts afresh.
TEST_F(E2eRunTest, CancelOnTheSelectScreenReturnsToTheTitle) {
    Driver d;
    d.cancelSelect = true;
    bool musicStopped = false;
    d.check = [&](int frame, int scene, int) {
        if (scene == kSceneTitle && d.FirstFrameOf(kSceneTitle, 1) == frame + 1) {
            // The trace holds the select screen's last frame.
            musicStopped = !Record::TraceOf("PlatSound::Stop").empty();
        }
        if (scene == kSceneTitle && d.FirstFrameOf(kSceneTitle, 1) >= 0) {
            Record::PostKeyDown(27);
        }
    };
    Run(d);
    ASSERT_FALSE(d.stalled) << d.Course();
    // The cancel is taken in the select screen's 15th step, 14 frames after
    // its first, when two input reads a frame have brought the delay to 30.
    const int select = d.FirstFrameOf(kSceneCharacterSelect);
    EXPECT_EQ(d.FirstFrameOf(kSceneTitle, 1), select + 15) << d.Course();
    EXPECT_TRUE(musicStopped);
    EXPECT_EQ(d.FirstFrameOf(kSceneStage), -1) << d.Course();
    EXPECT_EQ(LeakReport(), "");
}

// Escape ends the program from every screen: no step after the key-down,
// Shutdown last, and nothing of the game left alive in the leak report.
TEST_F(E2eRunTest, EscapeOnEveryScreenEndsTheProgramCleanly) {
    struct Case {
        int scene;
        StageEnd end;
    };
    const Case cases[] = {
        {kSceneTitle, StageEnd::kCutGauge},     {kSceneTitleTransition, StageEnd::kCutGauge},
        {kSceneCharacterSelect, StageEnd::kCutGauge}, {kSceneStage, StageEnd::kCutGauge},
        {kSceneEnding, StageEnd::kBeatBosses},  {kSceneGameOver, StageEnd::kCutGauge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(E2e::SceneName(c.scene));
        Fresh();
        Driver d;
        d.stageEnd = c.end;
        d.keepGaugeUp = true;
        d.cutGaugeAt = 100;
        d.skipTransition = false;
        int escapeFrame = -1;
        int stepsAfter = 0;
        d.check = [&](int frame, int scene, int step) {
            if (escapeFrame >= 0) {
                ++stepsAfter;
            }
            if (scene == c.scene && step == 5 && escapeFrame < 0) {
                escapeFrame = frame;
                Record::PostKeyDown(27);
            }
        };
        EXPECT_EQ(Run(d), 0u);
        ASSERT_FALSE(d.stalled) << d.Course();
        ASSERT_GE(escapeFrame, 0) << d.Course();
        EXPECT_EQ(Record::FramesRun(), escapeFrame);
        EXPECT_EQ(stepsAfter, 0);
        EXPECT_EQ(Record::Trace().back().op, "Plat::Shutdown");
        EXPECT_EQ(LeakReport(), "");
        EXPECT_EQ(Core::LiveTextures() + Core::LiveSprites() + Core::LiveSounds() + Core::LiveFonts() +
                      Core::LiveFontSprites() + Core::LiveSurfaces(),
                  0);
    }
}

// The same course on joystick 0 alone: its buttons and axes on every
// screen, and in the stage in place of the keyboard.
TEST_F(E2eRunTest, PlayWithTheJoystick) {
    Driver d;
    d.joystick = true;
    d.character = 3;
    d.cutGaugeAt = 400;
    d.rankingKeys = {E2e::kKeyUp, E2e::kKeyZ, E2e::kKeyC, E2e::kKeyZ};  // "B", then finished
    double startY = 0.0;
    double movedY = 0.0;
    int shots = 0;
    d.check = [&](int, int scene, int step) {
        if (scene == kSceneStage) {
            const StageScene& s = E2e::CurrentStage();
            if (step == 61) {
                startY = s.player.y;
            }
            if (step == 150) {
                movedY = s.player.y;
            }
            for (const PlayerShot& shot : s.playerShots) {
                shots += shot.active != 0 ? 1 : 0;
            }
        }
        if (scene == kSceneTitle && d.FirstFrameOf(kSceneTitle, 1) >= 0) {
            Record::PostKeyDown(27);
        }
    };
    Run(d);
    ASSERT_FALSE(d.stalled) << d.Course();
    EXPECT_EQ(d.FirstFrameOf(kSceneTitleTransition), 15) << d.Course();
    EXPECT_EQ(d.FirstFrameOf(kSceneCharacterSelect), 25) << d.Course();
    ASSERT_GT(d.FirstFrameOf(kSceneGameOver), d.FirstFrameOf(kSceneStage)) << d.Course();
    EXPECT_EQ(SelectedCharacter, 3);
    EXPECT_GT(shots, 0) << "button 0 shoots";
    EXPECT_LT(movedY, startY) << "the stick moves the craft up";
    EXPECT_GT(d.bombs, 0) << "button 1 bombs";
    RankingTable table;
    EXPECT_STREQ(table.GetRecord(0).name, "B");
    EXPECT_EQ(table.GetRecord(0).chara, 3);
    EXPECT_GT(table.GetRecord(0).score, 0);
}

}  // namespace
