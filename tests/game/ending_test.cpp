/*
 * Steps an EndingScene frame by frame and checks its public fields and the calls it leaves in the
 * record device's trace. Step returns 2 while the ending stays up and 3 once the accept key ends
 * it. Each step moves the cell animation on and also queues and renders the sprites, so the tests
 * either read the actors after a step or filter the trace by operation and sprite handle. Keys,
 * trace and sound requests are shared global state, which is why the fixture clears them before
 * each test.
 */
#include "flow/scenes/ending.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/globals.h"
#include "platform/record/record.h"

namespace {

class EndingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        // The accept test expects every flag to be 0, so requests left by an earlier test must not
        // survive.
        for (std::uint8_t& flag : SoundRequest) {
            flag = 0;
        }
    }
};

// The source corners expected of actors 1 (a) and 2 (b) after one given step.
struct CellRow {
    int frameCount;  // after the step
    std::int32_t aX;
    std::int32_t aY;
    std::int32_t bX;
    std::int32_t bY;
};

TEST_F(EndingTest, CellsRunTheirSheetsAtTheirOwnPace) {
    // The rows fit cells of 128 pixels, four to a line and two lines to a sheet. Actor 1 changes
    // every 10 frames and repeats after 80; actor 2 starts at y 256, changes every 5 and repeats
    // after 40. At frame 20 actor 2 is on cell 20 / 5 = 4, the first of its second line: (0, 384).
    const std::vector<CellRow> rows = {
        {1, 0, 0, 0, 256},     {4, 0, 0, 0, 256},     {5, 0, 0, 128, 256},   {9, 0, 0, 128, 256},
        {10, 128, 0, 256, 256}, {20, 256, 0, 0, 384},   {40, 0, 128, 0, 256},  {45, 0, 128, 128, 256},
        {80, 0, 0, 0, 256},    {90, 128, 0, 256, 256},
    };
    EndingScene ending;
    std::size_t row = 0;
    for (int step = 1; step <= 90; ++step) {
        ASSERT_EQ(ending.Step(), 2);
        ASSERT_EQ(ending.frameCount, step);
        // The rows must be in ascending frame order, since row moves on only when its frame is
        // met.
        if (row < rows.size() && rows[row].frameCount == step) {
            const CellRow& r = rows[row++];
            EXPECT_EQ(ending.actors[1].srcX, r.aX) << step;
            EXPECT_EQ(ending.actors[1].srcY, r.aY) << step;
            EXPECT_EQ(ending.actors[2].srcX, r.bX) << step;
            EXPECT_EQ(ending.actors[2].srcY, r.bY) << step;
        }
    }
    // Proves that no row was skipped.
    EXPECT_EQ(row, rows.size());
}

TEST_F(EndingTest, CellQuadsTakeCellATwoTexelsHigher) {
    EndingScene ending;
    for (int i = 0; i < 10; ++i) {
        ending.Step();
    }
    std::vector<Record::TraceEntry> cells;
    for (const Record::TraceEntry& e : Record::TraceOf("PlatSprite::QueueQuad")) {
        // The picture and the overlays queue quads too; only those of the shared cell sprite are
        // wanted.
        if (e.handle == ending.cellSprite) {
            cells.push_back(e);
        }
    }
    // Ten steps queue two quads each, actor 1's before actor 2's, so entries 18 and 19 belong to
    // step 10.
    ASSERT_EQ(cells.size(), 20u);
    // At frame 10 actor 1's source corner is (128, 0), but the quad is queued with y -2. Actor 2's
    // (256, 256) goes through unchanged.
    const std::vector<double> a = {436, 236, 128, 128, 32767.0, 128, -2, 128, 128, double(0xFFFFFFFFu), 1};
    const std::vector<double> b = {204, 254, 128, 128, 32767.0, 256, 256, 128, 128, double(0xFFFFFFFFu), 1};
    EXPECT_EQ(cells[18].args, a);
    EXPECT_EQ(cells[19].args, b);
}

// Renders in order each frame: picture, two overlays, two cells. From the
// second frame on each sprite of two blocks shows both of its quads.
TEST_F(EndingTest, SharedSpritesShowBothQuadsFromTheSecondFrame) {
    EndingScene ending;
    ending.Step();
    std::vector<Record::TraceEntry> firstRenders = Record::TraceOf("PlatSprite::Render");
    ASSERT_EQ(firstRenders.size(), 5u);
    // In the first frame only the second block of a shared sprite has
    // something flushed: the first block's quad of the same frame.
    Record::ClearTrace();
    ending.Step();
    std::vector<std::string> order;
    std::vector<PlatHandle> sprites;
    for (const Record::TraceEntry& e : Record::Trace()) {
        if (e.op == "PlatSprite::Render") {
            sprites.push_back(e.handle);
        }
        // Both operations go into one list, so a call to EnableAlphaBlend would show up as an
        // extra entry and fail the comparison.
        if (e.op == "Plat3D::SetBlendMode" || e.op == "Plat3D::EnableAlphaBlend") {
            order.push_back(e.op + std::to_string(static_cast<int>(e.args.at(0))));
        }
    }
    const std::vector<PlatHandle> wantSprites = {ending.endingSprite, ending.overlaySprite, ending.overlaySprite,
                                                 ending.cellSprite, ending.cellSprite};
    EXPECT_EQ(sprites, wantSprites);
    const std::vector<std::string> wantBlend = {"Plat3D::SetBlendMode3", "Plat3D::SetBlendMode1"};
    EXPECT_EQ(order, wantBlend) << "the ending never turns alpha blending on itself";
}

TEST_F(EndingTest, AcceptWaitsTwentyEightFramesAfterReleaseAndPlaysNoSound) {
    EndingScene ending;
    // The key is down before the first step, and holding it for 50 steps must not end the scene: a
    // release has to come first.
    Record::SetKey(kKeyZ, true);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(ending.Step(), 2);
    }
    Record::SetKey(kKeyZ, false);
    ending.Step();
    // The first step without the key leaves the count at 2; from there to the limit of 30 checked
    // below are the 28 frames of the test's name.
    EXPECT_EQ(ending.inputDelay, 2);
    for (int i = 0; i < 100; ++i) {
        ending.Step();
        ASSERT_LE(ending.inputDelay, 30);
    }
    Record::SetKey(kKeyZ, true);
    EXPECT_EQ(ending.Step(), 3);
    for (std::uint8_t flag : SoundRequest) {
        EXPECT_EQ(flag, 0);
    }
}

}  // namespace
