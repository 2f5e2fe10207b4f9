/*
 * Drives a GameOverScene one Step at a time on the record device and checks what it draws, which
 * sounds it asks for and what it leaves in the ranking file. The score and character reach the
 * scene through globals, so a test sets them before building it, and the first Step settles
 * whether the score ranks. From there Act presses single keys and StepTexts captures the text of
 * one frame. Step returns 2 while the screen stays and 3 once an accept leaves it.
 */
#include "flow/scenes/game_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/globals.h"
#include "platform/record/record.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kWhiteBox = 0xFFFFFF;
// Red sits in the low byte. StepTexts prints these as decimals, so a failed comparison shows
// 16777215 for white and 255 for red.
constexpr std::uint32_t kRedBox = 0x0000FF;

// Each test in a folder of its own: the screen reads and writes "Quorbent"
// in the current directory.
class GameOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        // Entered anew for each test and left in TearDown, which runs before folder_ is destroyed,
        // so the folder is no longer the current one when it goes.
        inFolder_.emplace(folder_.Path());
        LastScore = 0;
        SelectedCharacter = 1;
        ClearSounds();
    }
    void TearDown() override { inFolder_.reset(); }

    static void ClearSounds() {
        for (std::uint8_t& flag : SoundRequest) {
            flag = 0;
        }
    }

    // A ranking file of the given scores, names R0 to R9 and characters.
    static void WriteRanking(const std::vector<int>& scores, const std::vector<int>& charas) {
        // Removed before the table is built, because a new RankingTable takes up what the file
        // holds, as the rereads in the tests rely on. Both vectors need kRankingSize entries,
        // given here from the highest score down; fields not set below keep the table's defaults.
        fs::remove(kRankingFileName);
        RankingTable table;
        for (int i = 0; i < kRankingSize; ++i) {
            RankingRecord& record = table.Records()[i];
            std::snprintf(record.name, sizeof(record.name), "R%d", i);
            record.score = scores[i];
            record.chara = charas[i];
        }
        std::FILE* file = std::fopen(kRankingFileName, "w");
        // A failed ASSERT here returns from this helper only; the calling test runs on.
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(table.WriteTo(file));
        // Closed before the scene is built, so that buffered rows are in the file when the scene
        // reads it.
        std::fclose(file);
    }

    // Steps with no key held until the next step can act, then steps once
    // with the key down.
    static std::int32_t Act(GameOverScene& scene, int key) {
        Record::ReleaseAllKeys();
        // The scene ignores keys until inputDelay reaches the threshold. Waiting with every key up
        // means the key step below acts exactly once, however soon after the last action Act is
        // called.
        while (scene.inputDelay < kGameOverInputThreshold) {
            scene.Step();
        }
        // Cleared after the wait, so the flags a test reads after Act come from the key step
        // alone.
        ClearSounds();
        Record::SetKey(key, true);
        const std::int32_t result = scene.Step();
        Record::SetKey(key, false);
        return result;
    }

    // The text blocks of one step, as "x,y,background:text".
    static std::vector<std::string> StepTexts(GameOverScene& scene) {
        // The trace grows over steps; clearing it first limits the result to this one frame, in
        // drawing order. Argument 2 is left out of the strings, so these tests don't check it.
        Record::ClearTrace();
        scene.Step();
        std::vector<std::string> texts;
        for (const Record::TraceEntry& e : Record::TraceOf("Plat3D::PrintText")) {
            texts.push_back(std::to_string(static_cast<int>(e.args.at(0))) + "," +
                            std::to_string(static_cast<int>(e.args.at(1))) + "," +
                            std::to_string(static_cast<std::uint32_t>(e.args.at(3))) + ":" + e.text);
        }
        return texts;
    }

    static std::string Box(int x, int y, std::uint32_t background, const std::string& text) {
        return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(background) + ":" + text;
    }

    TestSupport::TempFolder folder_{"game-over"};
    std::optional<TestSupport::CurrentFolder> inFolder_;
};

TEST_F(GameOverTest, ScoreEqualToTheTenthDoesNotRankAndAcceptLeaves) {
    WriteRanking({100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // A tie isn't enough: 10 against a tenth score of 10 doesn't rank, while the 11 used in a
    // later test does.
    LastScore = 10;
    GameOverScene scene;
    const std::vector<std::string> texts = StepTexts(scene);
    EXPECT_EQ(scene.entryState, kEntryNotRanked);
    EXPECT_EQ(scene.nameCursor, kNameSaved);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], Box(64, 470, kWhiteBox, "残念入賞成らず、タイトルに戻ろう"));
    const std::vector<Record::TraceEntry> begins = Record::TraceOf("Plat3D::BeginText");
    ASSERT_FALSE(begins.empty());
    EXPECT_EQ(begins[0].text, "ＭＳ Ｐゴシック");
    EXPECT_EQ(begins[0].args.at(0), 32);

    // Written once, on the first frame only.
    ASSERT_TRUE(fs::exists(kRankingFileName));
    // With the file gone, a write in any of the next 20 steps would bring it back and show up.
    fs::remove(kRankingFileName);
    for (int i = 0; i < 20; ++i) {
        scene.Step();
    }
    EXPECT_FALSE(fs::exists(kRankingFileName));
    EXPECT_EQ(Act(scene, kKeyZ), 3);
    EXPECT_EQ(SoundRequest[11], 1);
}

TEST_F(GameOverTest, SixAcceptsEnterSixLettersAAndTheListMarksTheNewEntry) {
    LastScore = 500;
    SelectedCharacter = 2;
    GameOverScene scene;
    scene.Step();
    EXPECT_TRUE(fs::exists(kRankingFileName)) << "created on the first frame";
    EXPECT_EQ(scene.entryState, kEntryRanked);
    for (int i = 0; i < 6; ++i) {
        // The sixth accept still returns 2: it only finishes the name. The next step, made by
        // StepTexts, turns kNameFinished into kNameSaved, and the file is reread after that.
        EXPECT_EQ(Act(scene, kKeyZ), 2);
        EXPECT_EQ(SoundRequest[11], 1);
    }
    EXPECT_EQ(scene.nameCursor, kNameFinished);
    const std::vector<std::string> texts = StepTexts(scene);
    EXPECT_EQ(scene.nameCursor, kNameSaved);
    const std::string row0 = "名前　AAAAAA　スコア　500　使用キャラ　豆腐ちゃん";
    const std::string row1 = "名前　NoName　スコア　0　使用キャラ　豆腐くん";
    const std::vector<std::string> want = {
        Box(32, 420, kWhiteBox, "入賞おめでとう！！"),
        Box(64, 470, kWhiteBox, "A"),
        Box(96, 470, kWhiteBox, "A"),
        Box(128, 470, kWhiteBox, "A"),
        Box(160, 470, kWhiteBox, "A"),
        Box(192, 470, kWhiteBox, "A"),
        Box(224, 470, kWhiteBox, "A"),
        Box(96, 48, kWhiteBox, row0),
        Box(96, 48, kRedBox, row0),
        Box(132, 96, kWhiteBox, row1),
    };
    // One message, six letters, nine rows and the marked row again make 17; want lists the first
    // 10, which leaves rows 2 to 8.
    ASSERT_EQ(texts.size(), want.size() + 7) << "nine rows, the new one twice";
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(texts[i], want[i]) << i;
    }
    // Each row moves 36 right and 48 down, so the ninth lands at 384,432.
    EXPECT_EQ(texts.back(), Box(96 + 36 * 8, 48 + 48 * 8, kWhiteBox, row1));

    RankingTable reread;
    EXPECT_STREQ(reread.GetRecord(0).name, "AAAAAA");
    EXPECT_EQ(reread.GetRecord(0).score, 500);
    EXPECT_EQ(reread.GetRecord(0).chara, 2);
    EXPECT_EQ(reread.GetRecord(0).extra, 0);
    EXPECT_EQ(Act(scene, kKeyZ), 3);
}

TEST_F(GameOverTest, ScoreBeatingOnlyTheTenthIsStoredButNotListed) {
    WriteRanking({100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1});
    LastScore = 11;
    GameOverScene scene;
    scene.Step();
    ASSERT_EQ(scene.entryState, kEntryRanked);
    // The letter under the cursor is dropped too: it stood at A, yet the name comes out as spaces
    // only.
    Act(scene, kKeyC);  // finish on the first letter: six spaces
    EXPECT_STREQ(scene.entryName, "      ");
    const std::vector<std::string> texts = StepTexts(scene);
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find("スコア　11　"), std::string::npos) << text;
    }
    RankingTable reread;
    // The new 11 takes the last place and pushes out the old 10; the 20 above it doesn't move. The
    // list shows only nine rows, so a tenth place never appears there.
    EXPECT_EQ(reread.GetRecord(9).score, 11);
    EXPECT_STREQ(reread.GetRecord(9).name, "NoName") << "six spaces read back as the default";
    EXPECT_EQ(reread.GetRecord(8).score, 20);
}

TEST_F(GameOverTest, CursorLetterOnRedAndOnlyLettersUpToIt) {
    // Without a file every default score is 0, so 1 is enough to rank.
    LastScore = 1;
    GameOverScene scene;
    scene.Step();
    Act(scene, kKeyZ);
    Act(scene, kKeyZ);
    const std::vector<std::string> texts = StepTexts(scene);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[1], Box(64, 470, kWhiteBox, "A"));
    EXPECT_EQ(texts[2], Box(96, 470, kWhiteBox, "A"));
    // Letters stand 32 apart from x 64, so after two accepts the cursor letter, index 2, is at
    // 128. The next text is already the first list row.
    EXPECT_EQ(texts[3], Box(128, 470, kRedBox, "A"));
    EXPECT_EQ(texts[4].rfind("96,48,", 0), 0u) << "no fourth letter yet";
}

TEST_F(GameOverTest, LettersStepThroughTheAlphabetAndSpace) {
    LastScore = 1;
    GameOverScene scene;
    scene.Step();
    // The letters form a ring with the space between Z and A: down goes A, space, Z, and the three
    // ups go space, A, B.
    Act(scene, kKeyDown);
    EXPECT_EQ(scene.entryName[0], ' ');
    EXPECT_EQ(SoundRequest[0], 1);
    Act(scene, kKeyDown);
    EXPECT_EQ(scene.entryName[0], 'Z');
    Act(scene, kKeyUp);
    Act(scene, kKeyUp);
    Act(scene, kKeyUp);
    EXPECT_EQ(scene.entryName[0], 'B');

    // The stick pairs the other way round: pushed down steps forward.
    PadState pad{};
    pad.y = 30000;
    Record::SetJoystick(&pad);
    // Act only drives keys, so its wait is repeated here with the stick centred; the single step
    // with the stick pushed then turns B into C.
    while (scene.inputDelay < kGameOverInputThreshold) {
        Record::SetJoystick(nullptr);
        scene.Step();
    }
    Record::SetJoystick(&pad);
    scene.Step();
    Record::SetJoystick(nullptr);
    EXPECT_EQ(scene.entryName[0], 'C');
}

TEST_F(GameOverTest, CancelGoesBackOneLetterKeepingItsValue) {
    LastScore = 1;
    GameOverScene scene;
    scene.Step();
    Act(scene, kKeyZ);
    Act(scene, kKeyUp);  // second letter B
    Act(scene, kKeyZ);
    Act(scene, kKeyUp);
    Act(scene, kKeyUp);  // third letter C
    Act(scene, kKeyX);
    EXPECT_EQ(scene.nameCursor, 1);
    EXPECT_EQ(SoundRequest[11], 0);
    Act(scene, kKeyZ);
    EXPECT_EQ(scene.nameCursor, 2);
    // C was set before going back and is still there after the cursor returns; letters not yet
    // reached read A.
    EXPECT_STREQ(scene.entryName, "ABCAAA");
    Act(scene, kKeyX);
    Act(scene, kKeyX);
    // From index 2 the three cancels give 1, 0 and 0.
    Act(scene, kKeyX);
    EXPECT_EQ(scene.nameCursor, 0) << "not below the first letter";
}

TEST_F(GameOverTest, HoldingUpMovesEveryNinthFrame) {
    LastScore = 1;
    GameOverScene scene;
    scene.Step();
    while (scene.inputDelay < kGameOverInputThreshold) {
        scene.Step();
    }
    // Act would release the key after one step, so the key is held by hand. The first change comes
    // at once and each one restarts the wait: 1, 10, 19, 28, 37, with the next due at 46, past the
    // 40 frames.
    Record::SetKey(kKeyUp, true);
    std::vector<int> changes;
    char last = scene.entryName[0];
    for (int frame = 1; frame <= 40; ++frame) {
        scene.Step();
        if (scene.entryName[0] != last) {
            changes.push_back(frame);
            last = scene.entryName[0];
        }
    }
    EXPECT_EQ(changes, (std::vector<int>{1, 10, 19, 28, 37}));
}

TEST_F(GameOverTest, LetterKeysAfterTheNameAskForTheirSoundEveryFrame) {
    LastScore = 0;  // not ranked: the name counts as saved
    GameOverScene scene;
    scene.Step();
    while (scene.inputDelay < kGameOverInputThreshold) {
        scene.Step();
    }
    Record::SetKey(kKeyUp, true);
    for (int frame = 0; frame < 12; ++frame) {
        ClearSounds();
        ASSERT_EQ(scene.Step(), 2);
        EXPECT_EQ(SoundRequest[0], 1) << frame;
        // The wait ends with inputDelay at the threshold. Here a letter key doesn't reset it, so
        // it grows by one a frame up to 30, and the accept below needs no new wait.
        EXPECT_EQ(scene.inputDelay, std::min(kGameOverInputThreshold + 1 + frame, 30)) << frame;
    }
    Record::SetKey(kKeyZ, true);
    EXPECT_EQ(scene.Step(), 3) << "an accept in the same frame still acts";
}

TEST_F(GameOverTest, FirstFrameShowsTheTextsButNotThePicture) {
    GameOverScene scene;
    Record::ClearTrace();
    scene.Step();
    const std::vector<Record::TraceEntry>& trace = Record::Trace();
    bool flushed = false;
    bool rendered = false;
    for (const Record::TraceEntry& e : trace) {
        // Other objects' entries would confuse the order, so only this sprite's count: its Render
        // has to come before any FlushQueue of the same frame.
        if (e.handle != scene.gameOverSprite) {
            continue;
        }
        if (e.op == "PlatSprite::FlushQueue") {
            flushed = true;
        }
        if (e.op == "PlatSprite::Render") {
            rendered = true;
            EXPECT_FALSE(flushed) << "the picture shows one frame late";
        }
    }
    EXPECT_TRUE(rendered);
    EXPECT_FALSE(Record::TraceOf("Plat3D::PrintText").empty());
    EXPECT_TRUE(Record::TraceOf("Plat3D::SetBlendMode").empty()) << "no blend state of its own";
    EXPECT_TRUE(Record::TraceOf("Plat3D::EnableAlphaBlend").empty());
}

TEST_F(GameOverTest, UnknownCharacterShowsNothingInRowZeroAndRepeatsLater) {
    // 7, 0 and -1 name no character. Row 0 has nothing to repeat and stays empty, row 1 repeats
    // that emptiness, and row 3 repeats the name row 2 got from 3.
    WriteRanking({100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, {7, 0, 3, -1, 1, 1, 1, 1, 1, 1});
    GameOverScene scene;
    std::vector<std::string> rows;
    for (const std::string& text : StepTexts(scene)) {
        if (text.find("名前") != std::string::npos) {
            rows.push_back(text.substr(text.find("使用キャラ")));
        }
    }
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], "使用キャラ　");
    EXPECT_EQ(rows[1], "使用キャラ　");
    EXPECT_EQ(rows[2], "使用キャラ　大根君");
    EXPECT_EQ(rows[3], "使用キャラ　大根君");
    EXPECT_EQ(rows[4], "使用キャラ　豆腐くん");
}

TEST_F(GameOverTest, FailedTextBeginSkipsThatText) {
    Record::SetTextAvailable(false);
    GameOverScene scene;
    Record::ClearTrace();
    scene.Step();
    // A score of 0 doesn't rank, so the frame has one message and nine rows: ten begins. Each text
    // is tried on its own after a failure, and EndText is called only for a begin that succeeded.
    EXPECT_EQ(Record::TraceOf("Plat3D::BeginText").size(), 10u);
    EXPECT_TRUE(Record::TraceOf("Plat3D::PrintText").empty());
    EXPECT_TRUE(Record::TraceOf("Plat3D::EndText").empty());
}

}  // namespace
