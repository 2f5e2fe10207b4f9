/*
 * Steps a dialogue box one Update at a time and checks its fade, text, line index and open state
 * against exact frame numbers. The fixture's tests open the box with StartDialogue, which reaches
 * it through the global CurrentDialogue, so that pointer has to be set first. The last test loads
 * the script into a box of its own and compares lines directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "stage/dialogue.h"

namespace {

class DialogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        box = std::make_unique<DialogueBox>();
        CurrentDialogue = box.get();
    }
    // The box outlives this call and is freed with the fixture, so the global is cleared before it
    // could dangle.
    void TearDown() override { CurrentDialogue = nullptr; }

    std::string Text() const { return box->TextOf(1); }
    std::int32_t Alpha() const { return box->windowAlpha[1]; }

    std::unique_ptr<DialogueBox> box;
};

TEST_F(DialogueTest, ConstructedIdle) {
    EXPECT_EQ(box->active, 0);
    EXPECT_EQ(box->dialogueId, 0);
    EXPECT_EQ(box->currentLine, 0);
    box->Update();  // no script: nothing runs
    EXPECT_EQ(box->currentLine, 0);
}

TEST_F(DialogueTest, StartOpensTheFinalBossScriptOnly) {
    StartDialogue(320.0, 440.0, 12, 0, 0);
    EXPECT_EQ(box->active, 0);
    StartDialogue(320.0, 440.0, 11, 0, 0);
    EXPECT_EQ(box->active, 1);
    EXPECT_EQ(box->dialogueId, 11);
    EXPECT_EQ(box->windows[1].visible, 1);
    EXPECT_EQ(box->windows[2].visible, 1);
    EXPECT_EQ(box->windowX[1], 320.0);
    EXPECT_EQ(box->windowY[1], 440.0);
    EXPECT_EQ(box->windowX[2], 320.0);
    EXPECT_EQ(box->windowY[2], 0.0);
    EXPECT_EQ(std::string(box->scriptLines[7]), "ボス「ひでぶ！！」\n");
    // A second start while it runs changes nothing.
    for (int i = 0; i < 10; ++i) {
        box->Update();
    }
    StartDialogue(0.0, 0.0, 11, 0, 0);
    EXPECT_EQ(box->windowX[1], 320.0);
    EXPECT_EQ(box->currentLine, 1);
    EXPECT_EQ(Alpha(), 60);
}

TEST_F(DialogueTest, CourseOfTheScript) {
    StartDialogue(320.0, 440.0, 11, 0, 0);
    struct Expect {
        int frame;
        int alpha;
        int line;  // the script line window 1 holds
        int shown;
    };
    // frame 43: line 1 full; 44 starts fading; 86 reaches 0 with line 2's
    // text; 87 fades line 2 in; 129 full; every line takes 86 frames.
    const Expect expects[] = {
        {1, 6, 1, 0},     {2, 12, 1, 0},    {42, 252, 1, 0},  {43, 254, 1, 1},  {44, 248, 1, 0},
        {85, 2, 1, 0},    {86, 0, 2, 0},    {87, 6, 2, 0},    {129, 254, 2, 1}, {130, 248, 2, 0},
        {558, 252, 7, 0}, {559, 254, 7, 1},
    };
    // The count carries over from one entry to the next, so the table must stay in ascending frame
    // order.
    int frame = 0;
    for (const Expect& e : expects) {
        while (frame < e.frame) {
            box->Update();
            ++frame;
        }
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(Alpha(), e.alpha);
        EXPECT_EQ(Text(), std::string(box->scriptLines[e.line]));
        EXPECT_EQ(box->LineShown(), e.shown);
        EXPECT_EQ(box->active, 1);
        EXPECT_LE(Alpha(), 254);
    }
    box->Update();  // frame 560
    EXPECT_EQ(box->active, 0);
    EXPECT_EQ(Alpha(), 248);
    EXPECT_EQ(box->currentLine, 8);
    // Window 2 holds the empty line at alpha 0 all along.
    EXPECT_EQ(box->windowAlpha[2], 0);
    EXPECT_EQ(std::string(box->TextOf(2)), "");
    EXPECT_EQ(box->windows[2].fadingIn, 0);
}

TEST_F(DialogueTest, TheTextChangesOnlyWhenTheOldLineIsGone) {
    StartDialogue(320.0, 440.0, 11, 0, 0);
    std::string previous;
    for (int frame = 1; frame <= 559; ++frame) {
        box->Update();
        // The first text replaces an empty one at alpha 6, so that change is exempt.
        if (Text() != previous && !previous.empty()) {
            EXPECT_EQ(Alpha(), 0) << frame;
        }
        previous = Text();
    }
}

TEST_F(DialogueTest, ClosedBoxOpensAgain) {
    StartDialogue(320.0, 440.0, 11, 0, 0);
    for (int i = 0; i < 560; ++i) {
        box->Update();
    }
    ASSERT_EQ(box->active, 0);
    // The first run left the index at 8 and alpha at 248, so both zeros below prove that reopening
    // resets them.
    StartDialogue(100.0, 200.0, 11, 0, 0);
    EXPECT_EQ(box->active, 1);
    EXPECT_EQ(box->currentLine, 0);
    EXPECT_EQ(Alpha(), 0);
    box->Update();
    EXPECT_EQ(Text(), std::string(box->scriptLines[1]));
}

TEST(DialogueScript, LinesOfTheFinalBoss) {
    DialogueBox box;
    box.LoadScript(0.0, 0.0, 0, 0);
    EXPECT_EQ(std::string(box.scriptLines[1]), "ぼす「たかが豆腐にやられるとは・・・」\n");
    EXPECT_EQ(std::string(box.scriptLines[5]), "MPが足りませんでした\n");
    // This entry lies beyond the seven lines that the timed run shows.
    EXPECT_EQ(std::string(box.scriptLines[16]), "豆腐　「海賊だったんか！\n　　　　ＯＫ～こてんぱんにしてやるわ！」\n");
}

}  // namespace
