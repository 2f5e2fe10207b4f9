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

}  // namespace
