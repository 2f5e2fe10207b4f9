/*
 * Draws the stage's status display onto the record device and checks the calls it leaves in the
 * trace. Each test sets up the stage's status or a dialogue, calls Hud(), and reads that one draw
 * back, either as text blocks or as raw trace entries. The order of the blocks matters: the gauge
 * comes first, then the end messages, then the score. Dialogue goes through the sprite and font
 * queues instead, and each draw also advances it by a frame.
 */
#include "tests/game/stage_fixture.h"

namespace {

class HudTest : public StageTest {
protected:
    void Hud() {
        // Without this the entries of earlier draws would stay in the trace and add to the counts.
        Record::ClearTrace();
        S().DrawHud();
    }
    struct Text {
        std::string face;
        double height;
        double x, y, colour, background;
        std::string text;
    };
    // Every text block: the face of its BeginText and its one PrintText.
    static std::vector<Text> TextBlocks() {
        std::vector<Text> blocks;
        std::string face;
        double height = 0;
        for (const Record::TraceEntry& e : Record::Trace()) {
            if (e.op == "Plat3D::BeginText") {
                face = e.text;
                // The height comes with BeginText, so it is kept until the PrintText that follows.
                height = e.args.empty() ? 0 : e.args[0];
            } else if (e.op == "Plat3D::PrintText") {
                blocks.push_back({face, height, e.args.at(0), e.args.at(1), e.args.at(2), e.args.at(3), e.text});
            }
        }
        return blocks;
    }
};

TEST_F(HudTest, GaugeTextFormatAndColour) {
    struct Case {
        double t;
        const char* text;
        std::uint32_t colour;
    };
    // 30 and above is the first colour, 10 and below the last, and both bounds are tested from
    // each side. The text has two decimals in at least five characters, so 9.5 gains a leading
    // space, while 123.456 rounds to 123.46 and takes six.
    const Case cases[] = {
        {300.0, "300.00", 0xFF0000}, {30.0, "30.00", 0xFF0000},  {29.99, "29.99", 0x009B64},
        {10.01, "10.01", 0x009B64},  {10.0, "10.00", 0x0000FF},  {9.5, " 9.50", 0x0000FF},
        {123.456, "123.46", 0xFF0000}, {-0.02, "-0.02", 0x0000FF}, {0.0, " 0.00", 0x0000FF},
    };
    for (const Case& c : cases) {
        S().status.timeLeft = c.t;
        Hud();
        const auto blocks = TextBlocks();
        ASSERT_EQ(blocks.size(), 2u) << c.t;
        EXPECT_EQ(blocks[0].text, c.text);
        EXPECT_EQ(blocks[0].colour, c.colour) << c.t;
        EXPECT_EQ(blocks[0].face, "ＭＳ Ｐゴシック");
        EXPECT_EQ(blocks[0].height, 32);
        EXPECT_EQ(blocks[0].x, 180);
        EXPECT_EQ(blocks[0].y, 128);
        EXPECT_EQ(blocks[0].background, 0xFFFFFF);
    }
}

TEST_F(HudTest, ScoreTextRightAlignedInSix) {
    struct Case {
        std::int32_t score;
        const char* text;
    };
    // Six is a minimum width: 1234 gets two spaces in front, and the seven digits of 1234567 widen
    // the brackets instead of being cut.
    const Case cases[] = {{0, "[     0]匹"}, {1234, "[  1234]匹"}, {999999, "[999999]匹"}, {1234567, "[1234567]匹"}};
    for (const Case& c : cases) {
        S().status.displayedScore = c.score;
        S().status.score = c.score + 5000;  // only the displayed score shows
        Hud();
        const auto blocks = TextBlocks();
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[1].text, c.text);
        EXPECT_EQ(blocks[1].face, "ＭＳ ゴシック");
        EXPECT_EQ(blocks[1].colour, 0x000000);
        EXPECT_EQ(blocks[1].x, 116);
        EXPECT_EQ(blocks[1].y, 210);
    }
}

TEST_F(HudTest, EndMessagesBetweenGaugeAndScore) {
    S().status.flags[kFlagGameOver] = 1;
    S().status.flags[kFlagCleared] = 1;
    Hud();
    const auto blocks = TextBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[1].text, "GAME OVER");
    EXPECT_EQ(blocks[2].text, "GAME CLEAR");
    // Both messages use the same spot, so with both flags set the second is printed over the
    // first.
    for (int i : {1, 2}) {
        EXPECT_EQ(blocks[i].face, "ＭＳ Ｐゴシック");
        EXPECT_EQ(blocks[i].x, 444);
        EXPECT_EQ(blocks[i].y, 311);
        EXPECT_EQ(blocks[i].colour, 0x0000FF);
    }
    EXPECT_EQ(Count("Plat3D::BeginText"), 4);
    EXPECT_EQ(Count("Plat3D::EndText"), 4);
}

TEST_F(HudTest, FailedTextSkipsOnlyItsPrint) {
    Record::SetTextAvailable(false);
    Hud();
    EXPECT_EQ(Count("Plat3D::PrintText"), 0);
    // EndText pairs with a BeginText that succeeded; the failed gauge text does not keep the score
    // from being tried.
    EXPECT_EQ(Count("Plat3D::EndText"), 0);
    EXPECT_EQ(Count("Plat3D::BeginText"), 2);
}

TEST_F(HudTest, NoDialogueWhileTheBoxIsIdle) {
    Hud();
    EXPECT_EQ(Count("PlatSprite::QueueQuad"), 0);
    EXPECT_EQ(Count("PlatFontSprite::QueueText"), 0);
}

TEST_F(HudTest, DialogueWindowAndTextEachFrame) {
    StartDialogue(320.0, 440.0, 11, 0, 0);
    Hud();  // advance frame 1: alpha 6
    const auto window = Record::TraceOf("PlatSprite::QueueQuad");
    ASSERT_EQ(window.size(), 1u);
    EXPECT_EQ(window[0].handle, Sprite(kPicDialogueWindow));
    // The window starts 16 left of and above the text position given to StartDialogue: 320 - 16 =
    // 304 and 440 - 16 = 424. The trace holds colours as doubles, which keep all 32 bits exactly.
    EXPECT_EQ(window[0].args, (std::vector<double>{304, 424, 460, 180, 32767, 0, 0, 460, 180,
                                                   static_cast<double>(0x96FFFFFFu), 1}));
    const auto texts = Record::TraceOf("PlatFontSprite::QueueText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].handle, S().dialogueFontSprite);
    EXPECT_EQ(texts[0].text, "ぼす「たかが豆腐にやられるとは・・・」\n");
    EXPECT_EQ(texts[0].args, (std::vector<double>{320, 440, 32767, static_cast<double>(0x06FFFFFFu)}));
    // Render blocks: flush, begin scene, render, end scene.
    const auto ops = Ops();
    const auto flush = std::find(ops.begin(), ops.end(), "PlatSprite::FlushQueue");
    ASSERT_NE(flush, ops.end());
    EXPECT_EQ(*(flush + 1), "Plat3D::BeginScene");
    EXPECT_EQ(*(flush + 2), "PlatSprite::Render");
    EXPECT_EQ(*(flush + 3), "Plat3D::EndScene");
}

TEST_F(HudTest, MoreSignOnlyAtFullOpacityAndTheClosingFrameIsDrawn) {
    StartDialogue(320.5, 440.7, 11, 0, 0);
    int signs = 0;
    for (int frame = 1; frame <= 560; ++frame) {
        Hud();
        for (const auto& e : Record::TraceOf("PlatFontSprite::QueueText")) {
            if (e.text == "▽") {
                ++signs;
                // The sign sits 360 right of and 100 below the start with the fractions gone:
                // 320.5 gives 680 and 440.7 gives 540.
                EXPECT_EQ(e.args, (std::vector<double>{680, 540, 32767, static_cast<double>(0xFFFF0000u)}));
                EXPECT_EQ(S().dialogue.windowAlpha[1], 254);
            }
        }
        // This draw ends the dialogue, yet the window and the text at alpha 0xF8 are still queued
        // once; the draw after it queues nothing.
        if (frame == 560) {
            EXPECT_EQ(S().dialogue.active, 0);
            EXPECT_EQ(Count("PlatSprite::QueueQuad"), 1);
            EXPECT_EQ(Record::TraceOf("PlatFontSprite::QueueText").back().args[3],
                      static_cast<double>(0xF8FFFFFFu));
        }
    }
    EXPECT_EQ(signs, 7);
    Hud();
    EXPECT_EQ(Count("PlatSprite::QueueQuad"), 0);
    EXPECT_EQ(Count("PlatFontSprite::QueueText"), 0);
}

}  // namespace
