/*
 * Runs a TitleCgScene step by step and checks the positions and alphas of the quads it queues, the
 * step on which it ends and what a key press skips. Step() returns 0 while the course runs and 2
 * once it is over or skipped. StepTrace() empties the trace before each step, so QuadOn() and
 * AlphaOf() look at that step's calls alone.
 */
#include "flow/scenes/title_transition.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/record/record.h"

namespace {

// The alpha byte of a queued quad's colour.
int AlphaOf(const Record::TraceEntry& quad) {
    // The trace holds the colour as a double, which cannot be shifted; 0x99FFFFFF comes back as
    // 0x99, or 153.
    return static_cast<int>(static_cast<std::uint32_t>(quad.args.at(9)) >> 24);
}

// This step's queued quad on the sprite.
const Record::TraceEntry* QuadOn(const std::vector<Record::TraceEntry>& step, PlatHandle sprite) {
    for (const Record::TraceEntry& e : step) {
        // The prefix also matches QueueQuadRotated, which the second picture uses. The pointer is
        // good as long as the caller's vector lives.
        if (e.handle == sprite && e.op.rfind("PlatSprite::QueueQuad", 0) == 0) {
            return &e;
        }
    }
    return nullptr;
}

class TitleCgTest : public ::testing::Test {
protected:
    void SetUp() override { Record::Reset(); }

    std::vector<Record::TraceEntry> StepTrace(TitleCgScene& scene, std::int32_t* result) {
        Record::ClearTrace();
        *result = scene.Step();
        // A copy, so the caller's entries survive the next ClearTrace().
        return Record::Trace();
    }
};

struct CourseRow {
    int step;
    double picture1X;
    int picture1Alpha;
    double picture2X;
    int picture2Alpha;
    int firstFadeAlpha;
    int lastFadeAlpha;
};

// The rows follow from fixed changes per step. Picture 1 moves by 2 from 93 to 143 and gains 6
// alpha a step from step 26, so step 64 has 39 * 6 = 234 and step 68 caps 258 at 255. The first
// fade loses 2 a step, 155 - 2 * 64 = 27, and the last fade gains 2 a step from step 79 on.
TEST_F(TitleCgTest, RunsTwoHundredFiveStepsWithItsCourse) {
    // What each step queues: the quad shows one step later.
    const std::vector<CourseRow> rows = {
        {1, 93, 0, 191, 4, 153, 0},     {25, 141, 0, 143, 100, 105, 0}, {26, 143, 6, 143, 104, 103, 0},
        {64, 143, 234, 143, 255, 27, 0}, {68, 143, 255, 143, 255, 19, 0}, {78, 143, 255, 143, 255, 0, 0},
        {79, 143, 255, 143, 255, 0, 2},  {204, 143, 255, 143, 255, 0, 252}, {205, 143, 255, 143, 255, 0, 254},
    };
    TitleCgScene scene;
    std::size_t row = 0;
    for (int step = 1; step <= 205; ++step) {
        std::int32_t result = -1;
        const std::vector<Record::TraceEntry> trace = StepTrace(scene, &result);
        ASSERT_EQ(result, step == 205 ? 2 : 0) << step;
        // Rows are taken in turn, so they must be sorted by step; one out of order is never
        // reached and fails the count after the loop.
        if (row < rows.size() && rows[row].step == step) {
            const CourseRow& r = rows[row++];
            const Record::TraceEntry* p1 = QuadOn(trace, scene.picture1Sprite);
            const Record::TraceEntry* p2 = QuadOn(trace, scene.picture2Sprite);
            const Record::TraceEntry* f1 = QuadOn(trace, scene.firstFadeSprite);
            const Record::TraceEntry* f4 = QuadOn(trace, scene.lastFadeSprite);
            ASSERT_TRUE(p1 && p2 && f1 && f4) << step;
            EXPECT_EQ(p1->op, "PlatSprite::QueueQuad");
            EXPECT_EQ(p2->op, "PlatSprite::QueueQuadRotated");
            EXPECT_EQ(p1->args[0], r.picture1X) << step;
            EXPECT_EQ(AlphaOf(*p1), r.picture1Alpha) << step;
            EXPECT_EQ(p2->args[0], r.picture2X) << step;
            EXPECT_EQ(AlphaOf(*p2), r.picture2Alpha) << step;
            EXPECT_EQ(AlphaOf(*f1), r.firstFadeAlpha) << step;
            EXPECT_EQ(AlphaOf(*f4), r.lastFadeAlpha) << step;
        }
    }
    EXPECT_EQ(row, rows.size());
}

TEST_F(TitleCgTest, SkipReturnsBeforeDrawing) {
    TitleCgScene scene;
    std::int32_t result = -1;
    for (int i = 0; i < 10; ++i) {
        StepTrace(scene, &result);
        ASSERT_EQ(result, 0);
    }
    Record::SetKey(kKeyZ, true);
    const std::vector<Record::TraceEntry> trace = StepTrace(scene, &result);
    EXPECT_EQ(result, 2);
    for (const Record::TraceEntry& e : trace) {
        EXPECT_EQ(e.op.find("PlatSprite::"), std::string::npos) << e.op;
        EXPECT_NE(e.op, "Plat3D::BeginScene");
    }
}

// Without any picture file the handles are invalid and the course still runs
// its 205 frames: nothing in it depends on a picture.
TEST_F(TitleCgTest, FirstFrameShowsNothingAndTheCourseNeedsNoPictures) {
    TitleCgScene scene;
    EXPECT_EQ(scene.picture1Texture, kInvalidHandle);
    std::int32_t result = -1;
    const std::vector<Record::TraceEntry> first = StepTrace(scene, &result);
    for (const Record::TraceEntry& e : first) {
        if (e.op == "PlatSprite::Render") {
            bool flushedBefore = false;
            for (const Record::TraceEntry& f : first) {
                if (&f == &e) {
                    break;
                }
                // The flush must be of the same sprite as the render and come earlier in the same
                // step.
                flushedBefore = flushedBefore || (f.op == "PlatSprite::FlushQueue" && f.handle == e.handle);
            }
            EXPECT_FALSE(flushedBefore) << "a render in the first frame draws a flushed quad";
        }
    }
    // The first step was taken above, so the count starts at 1; the limit ends the loop if the
    // scene never finishes.
    int steps = 1;
    while (result == 0 && steps < 1000) {
        StepTrace(scene, &result);
        ++steps;
    }
    EXPECT_EQ(steps, 205);
}

}  // namespace
