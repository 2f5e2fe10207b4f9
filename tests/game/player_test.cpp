/*
 * Checks the player's craft frame by frame, with globals as its inputs: a test sets
 * SelectedCharacter and InputFlags, runs Update, and reads the player's fields and SoundRequest.
 * Update first counts the timers down and then runs the part belonging to the selected character,
 * which moves the craft, picks its picture cell and advances appearFrames, the counter that
 * decides when a start speed is set. Frame adds ClampToField after it, so a craft may step over
 * the edge and be put back within one frame.
 */
#include "stage/player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/globals.h"
#include "stage/actor.h"
#include "stage/stage_tables.h"
#include "tests/game/stage_fixture.h"

namespace {

class PlayerTest : public StagePlayerTest {
protected:
    // One frame of the update pass's player part.
    void Frame() {
        P().Update();
        P().ClampToField();
    }
    int ActiveActors(std::int32_t kind) {
        int n = 0;
        for (const Actor& a : S().actors) {
            n += (a.active != 0 && a.kind == kind) ? 1 : 0;
        }
        return n;
    }
};

// The character is copied at construction, so the global must be set first. Speed is 3.0 even for
// character 3, whose own 4.0 comes with the first update.
TEST_F(PlayerTest, ConstructorTakesTheSelectedCharacterAndTheStartValues) {
    SelectedCharacter = 3;
    const Player p;
    EXPECT_EQ(p.active, 0);
    EXPECT_EQ(p.characterType, 3);
    EXPECT_EQ(p.x, 540.0);
    EXPECT_EQ(p.y, 500.0);
    EXPECT_EQ(p.drawW, 64);
    EXPECT_EQ(p.drawH, 96);
    EXPECT_EQ(p.hitW, 16);
    EXPECT_EQ(p.hitH, 16);
    EXPECT_EQ(p.speedX, 3.0);
    EXPECT_EQ(p.speedY, 3.0);
    EXPECT_EQ(p.srcW, 64);
    EXPECT_EQ(p.srcH, 96);
    EXPECT_EQ(p.srcX, 0);
    EXPECT_EQ(p.srcY, 0);
    EXPECT_EQ(p.powerLevel, 1);
    EXPECT_EQ(p.bombs, 3);
    EXPECT_EQ(p.shotCooldown + p.subCooldown + p.bombCooldown + p.invincibleFrames + p.appearFrames, 0);
    EXPECT_EQ(p.alpha, 255);
}

struct StartSpeedCase {
    std::int32_t character;
    double speed;
};

class PlayerStartSpeedTest : public PlayerTest, public ::testing::WithParamInterface<StartSpeedCase> {};

// The speeds are set on the first update only: a speed item taken later is
// kept, until the count comes back round to 0 (the final boss sets it to
// -6000).
TEST_P(PlayerStartSpeedTest, FirstUpdateSetsTheCharactersSpeed) {
    SelectedCharacter = GetParam().character;
    Frame();
    EXPECT_EQ(P().characterType, GetParam().character);
    EXPECT_EQ(P().speedX, GetParam().speed);
    EXPECT_EQ(P().speedY, GetParam().speed);
    EXPECT_EQ(P().appearFrames, 1);

    P().speedX = P().speedY = 7.0;
    Frame();
    EXPECT_EQ(P().speedX, 7.0);

    // At -1 the update keeps 7.0 and counts up to 0; the next one sees 0 and acts as a first
    // update again.
    P().appearFrames = -1;
    Frame();
    EXPECT_EQ(P().speedX, 7.0);
    Frame();
    // Character 1 sets no speed of its own: its 3.0 in the table is the constructor's value, so
    // 7.0 survives here.
    EXPECT_EQ(P().speedX, GetParam().character == 1 ? 7.0 : GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Characters, PlayerStartSpeedTest,
                         ::testing::Values(StartSpeedCase{1, 3.0}, StartSpeedCase{2, 2.5},
                                           StartSpeedCase{3, 4.0}));

// Counters, hit box and blink are handled for an unknown character too; movement, shooting and
// appearFrames are not. The count drops from 3 to 2, which is even, hence alpha 100.
TEST_F(PlayerTest, UnknownCharacterRunsNoTypeUpdate) {
    SelectedCharacter = 6;
    InputFlags[kInputRight] = 1;
    InputFlags[kInputShot] = 1;
    P().invincibleFrames = 3;
    P().bombCooldown = 5;
    P().Update();
    EXPECT_EQ(P().characterType, 6);
    EXPECT_EQ(P().x, 540.0);
    EXPECT_EQ(P().appearFrames, 0);
    EXPECT_EQ(P().invincibleFrames, 2);
    EXPECT_EQ(P().bombCooldown, 4);
    EXPECT_EQ(P().hitW, 0);
    EXPECT_EQ(P().alpha, 100);
    EXPECT_EQ(SoundRequest[3], 0);
}

// What the draw pass and the collision pass see after each frame.
struct HitFrame {
    std::int32_t invincible;
    // hitW + hitH: 32 for the normal 16 by 16 box, 0 while the craft cannot be hit.
    std::int32_t hit;
    std::int32_t alpha;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t size;  // srcW = srcH = drawW = drawH while hit
};

// The hit comes from the collision pass before the update pass, so the
// frame of the hit already counts 59. Right is held throughout: the cell
// step must stay out of the hit cells until the count is back to 0.
TEST_F(PlayerTest, HitCourseBlinksAndStepsTheHitCells) {
    InputFlags[kInputRight] = 1;
    Frame();
    ASSERT_EQ(P().srcX, 64);
    const int sparksBefore = ActiveActors(kActorSpark);

    P().TakeHit();
    EXPECT_EQ(ActiveActors(kActorSpark) - sparksBefore, 11);
    EXPECT_EQ(SoundRequest[6], 1);
    EXPECT_EQ(P().invincibleFrames, 60);
    EXPECT_EQ(P().srcX, 0);

    std::vector<HitFrame> seen;
    for (int i = 0; i < 60; ++i) {
        Frame();
        seen.push_back({P().invincibleFrames, P().hitW + P().hitH, P().alpha, P().srcX, P().srcY, P().srcW});
        // The sixtieth frame brings the count to 0 and restores the normal height of 96, so it is
        // left out of these size checks.
        if (P().invincibleFrames > 0) {
            EXPECT_EQ(P().srcH, 64);
            EXPECT_EQ(P().drawW, 64);
            EXPECT_EQ(P().drawH, 64);
        }
    }
    for (const HitFrame& f : seen) {
        SCOPED_TRACE(f.invincible);
        const std::int32_t n = f.invincible;
        // Frame i must carry 59 - i, the index being recovered from the element's address; a
        // skipped or repeated count stops the test here.
        ASSERT_EQ(n, 59 - static_cast<std::int32_t>(&f - seen.data()));
        // The countdown comes before the cell step, so on the frame that reaches 0 the held right
        // already shows the leaning cell at 64 again.
        if (n == 0) {
            EXPECT_EQ(f.hit, 32);
            EXPECT_EQ(f.alpha, 255);
            EXPECT_EQ(f.srcX, 64);
            EXPECT_EQ(f.srcY, 0);
            EXPECT_EQ(f.size, 64);
            continue;
        }
        EXPECT_EQ(f.hit, 0);
        EXPECT_EQ(f.alpha, n % 2 == 0 ? 100 : 255);
        EXPECT_EQ(f.srcY, 256);
        // The cell changes every ten counts and wraps after four: 59 to 51 show 0, 50 to 41 show
        // 64, 30 to 21 show 192, and from 20 it starts over at 0.
        const std::int32_t cell = n > 50 ? 0 : n > 40 ? 64 : n > 30 ? 128 : n > 20 ? 192 : n > 10 ? 0 : 64;
        EXPECT_EQ(f.srcX, cell);
    }
    EXPECT_EQ(P().srcH, 96);
    EXPECT_EQ(P().drawH, 96);
}

struct ClampCase {
    double x, y;
    double clampedX, clampedY;
};

// The field is x 290 to 790 and y 10 to 590. Each axis is clamped on its own, so (-5000, 5000)
// lands on the corner (290, 590).
TEST_F(PlayerTest, ClampKeepsTheFieldWithItsBoundsIncluded) {
    const ClampCase cases[] = {
        {290.0, 10.0, 290.0, 10.0},      {790.0, 590.0, 790.0, 590.0}, {289.99, 9.99, 290.0, 10.0},
        {790.01, 590.01, 790.0, 590.0},  {-5000.0, 5000.0, 290.0, 590.0}, {290.01, 10.01, 290.01, 10.01},
        {789.99, 589.99, 789.99, 589.99},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        P().x = c.x;
        P().y = c.y;
        P().ClampToField();
        EXPECT_EQ(P().x, c.clampedX);
        EXPECT_EQ(P().y, c.clampedY);
    }
}

TEST_F(PlayerTest, HoldingRightAtTheEdgeMovesOutAndIsPutBack) {
    P().x = 790.0;
    InputFlags[kInputRight] = 1;
    P().Update();
    EXPECT_EQ(P().x, 793.0);
    P().ClampToField();
    EXPECT_EQ(P().x, 790.0);
}

struct MoveCase {
    const char* name;
    bool up, down, left, right;
    std::int32_t level;
    double vx, vy;
    std::int32_t srcX, srcY;
};

// Down wins over up and left over right, but the cell looks at right first.
TEST_F(PlayerTest, HeldDirectionsMoveAndLeanTheCraft) {
    // Cells are 64 wide, three per level in the order straight, right, left: left at level 2 is
    // cell 5, x 320. Levels 3 to 5 share cells 6 to 8, and cell 8 falls past a row of eight, so it
    // sits at (0, 96).
    const MoveCase cases[] = {
        {"none 1", false, false, false, false, 1, 0.0, 0.0, 0, 0},
        {"right 1", false, false, false, true, 1, 3.0, 0.0, 64, 0},
        {"left 1", false, false, true, false, 1, -3.0, 0.0, 128, 0},
        {"left+right 1", false, false, true, true, 1, -3.0, 0.0, 64, 0},
        {"up+down 1", true, true, false, false, 1, 0.0, 3.0, 0, 0},
        {"up+left diagonal 1", true, false, true, false, 1, -3.0, -3.0, 128, 0},
        {"none 2", false, false, false, false, 2, 0.0, 0.0, 192, 0},
        {"right 2", false, false, false, true, 2, 3.0, 0.0, 256, 0},
        {"left 2", false, false, true, false, 2, -3.0, 0.0, 320, 0},
        {"none 3", false, false, false, false, 3, 0.0, 0.0, 384, 0},
        {"right 4", false, false, false, true, 4, 3.0, 0.0, 448, 0},
        {"left 3", false, false, true, false, 3, -3.0, 0.0, 0, 96},
        {"left 5", false, true, true, false, 5, -3.0, 3.0, 0, 96},
        {"left+right 5", false, false, true, true, 5, -3.0, 0.0, 448, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        P().x = 540.0;
        P().y = 300.0;
        P().powerLevel = c.level;
        P().srcY = 96;  // left over from a left-leaning level-3 cell
        // Written for both states, or a direction held in one case would still be held in the
        // next.
        InputFlags[kInputUp] = c.up ? 1 : 0;
        InputFlags[kInputDown] = c.down ? 1 : 0;
        InputFlags[kInputLeft] = c.left ? 1 : 0;
        InputFlags[kInputRight] = c.right ? 1 : 0;
        Frame();
        EXPECT_EQ(P().vx, c.vx);
        EXPECT_EQ(P().vy, c.vy);
        EXPECT_EQ(P().x, 540.0 + c.vx);
        EXPECT_EQ(P().y, 300.0 + c.vy);
        EXPECT_EQ(P().srcX, c.srcX);
        EXPECT_EQ(P().srcY, c.srcY);
    }
}

// Level 6 has no cell of its own, so the odd source values stay, but the craft moves all the same.
TEST_F(PlayerTest, PowerLevelOutsideTheTableKeepsTheCell) {
    P().powerLevel = 6;
    P().srcX = 123;
    P().srcY = 45;
    InputFlags[kInputRight] = 1;
    Frame();
    EXPECT_EQ(P().x, 543.0);
    EXPECT_EQ(P().srcX, 123);
    EXPECT_EQ(P().srcY, 45);
}

// Five speed items on a character-3 craft: 4.0 + 5 x 1.0 on each axis,
// diagonals not slowed.
TEST_F(PlayerTest, FiveSpeedItemsOnCharacterThree) {
    SelectedCharacter = 3;
    // Uses up the first update; otherwise that update would come after the items and set the speed
    // back to 4.0.
    Frame();
    for (int i = 0; i < 5; ++i) {
        P().speedX += 1.0;
        P().speedY += 1.0;
    }
    P().x = 540.0;
    P().y = 300.0;
    InputFlags[kInputRight] = 1;
    InputFlags[kInputDown] = 1;
    Frame();
    EXPECT_EQ(P().x, 549.0);
    EXPECT_EQ(P().y, 309.0);
}

TEST_F(PlayerTest, CountdownsStopAtZeroAndAppearFramesCountsTypeUpdates) {
    P().shotCooldown = 1;
    P().subCooldown = 2;
    P().bombCooldown = 1;
    // Counters that start at 1 get two further frames at 0, which would show as -2 if the
    // countdown went on.
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    EXPECT_EQ(P().shotCooldown, 0);
    EXPECT_EQ(P().subCooldown, 0);
    EXPECT_EQ(P().bombCooldown, 0);
    EXPECT_EQ(P().invincibleFrames, 0);
    EXPECT_EQ(P().appearFrames, 3);
}

}  // namespace
