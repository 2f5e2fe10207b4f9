/*
 * Fires the weapons of the craft one update at a time and compares the shots, guards, actors,
 * sounds, cooldowns and rand() draws with expected lists. A test chooses character and power level
 * with Play(), sets InputFlags, runs Frame() and reads the pools back in slot order. In an empty
 * pool slot order is spawn order, so volleys can be compared index by index. Frame() updates the
 * player and nothing else: what a weapon spawns stays as it was until a test clears it.
 * SelectedCharacter, InputFlags and SoundRequest are globals shared with the stage code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/globals.h"
#include "stage/actor.h"
#include "stage/guard.h"
#include "stage/player.h"
#include "stage/player_shot.h"
#include "stage/stage_tables.h"
#include "tests/game/stage_fixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A weapon's SpawnPlayerShot call, as offsets from the craft.
struct ShotCall {
    std::int32_t kind;
    double dx, dy;
    // These also carry other arguments: for kind 3 the angle is the variant, and 0 for both stands
    // for a call that gives neither.
    double angle, speed;
};

class WeaponsTest : public StagePlayerTest {
protected:
    void SetUp() override {
        StagePlayerTest::SetUp();
        // Above the 30 seconds at which a type 3 bomb adds its side pillars, so they stay out
        // unless a test lowers the gauge.
        S().status.timeLeft = 100.0;
    }
    // A new stage object for the next case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    // Has to follow Restart(), since the power level belongs to the player of the new stage.
    // Values outside the selectable range are passed on as they are.
    void Play(std::int32_t character, std::int32_t level) {
        SelectedCharacter = character;
        P().powerLevel = level;
    }
    void Frame() {
        // Requests are cleared before the update, so afterwards a set entry was made by this very
        // frame.
        std::memset(SoundRequest, 0, sizeof SoundRequest);
        P().Update();
        // The clamp comes after Update(), because a bomb may be placed at the position the move
        // reached beyond the field.
        P().ClampToField();
    }
    // The pointers lead into the pool itself, so read them before a later frame reuses the slots.
    std::vector<const PlayerShot*> LiveShots() {
        std::vector<const PlayerShot*> live;
        for (const PlayerShot& s : S().playerShots) {
            if (s.active != 0) {
                live.push_back(&s);
            }
        }
        return live;
    }
    std::vector<const Guard*> LiveGuards() {
        std::vector<const Guard*> live;
        for (const Guard& g : S().guards) {
            if (g.active != 0) {
                live.push_back(&g);
            }
        }
        return live;
    }
    std::vector<const Actor*> LiveActors(std::int32_t kind) {
        std::vector<const Actor*> live;
        for (const Actor& a : S().actors) {
            if (a.active != 0 && a.kind == kind) {
                live.push_back(&a);
            }
        }
        return live;
    }
    void ClearShots() {
        for (PlayerShot& s : S().playerShots) {
            s.active = 0;
        }
    }
    // 99 is a kind no test here expects from a weapon, so a slot that was taken over shows by its
    // kind.
    void FillShots() {
        for (PlayerShot& s : S().playerShots) {
            s.active = 1;
            s.kind = 99;
        }
    }
    void FillGuards() {
        for (Guard& g : S().guards) {
            g.active = 1;
            g.kind = 99;
        }
    }
};

// The angle and speed of a call, seen through the velocity the shot
// takes from them.
void ExpectShotFrom(const PlayerShot& s, const ShotCall& c, double atX, double atY) {
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.x, atX + c.dx);
    EXPECT_EQ(s.y, atY + c.dy);
    // Zero angle and speed mark a shot whose motion the call leaves to its kind.
    const bool rest = c.angle == 0.0 && c.speed == 0.0;
    switch (c.kind) {
        case 3:
            EXPECT_EQ(s.variant, static_cast<std::int32_t>(c.angle));
            break;
        case 2:
            // Angle 0 stands for straight along y. Put through the formula it would give vx -8 and
            // vy 0 instead, while 3 pi / 5 gives about 2.47 and -7.61.
            if (c.angle == 0.0) {
                EXPECT_EQ(s.vy, -8.0);
            } else {
                EXPECT_DOUBLE_EQ(s.vx, -8.0 * std::cos(c.angle));
                EXPECT_DOUBLE_EQ(s.vy, -8.0 * std::sin(c.angle));
            }
            break;
        case 4:
        case 5:
        case 7:
            if (!rest) {
                EXPECT_DOUBLE_EQ(s.vx, c.speed * std::cos(c.angle));
                EXPECT_DOUBLE_EQ(s.vy, c.speed * std::sin(c.angle));
            } else {
                EXPECT_EQ(s.vx, 0.0);
            }
            break;
        case 8:
            // Half of the call's speed reaches vx: at speed 1, angle 0 gives 0.5 and angle pi
            // gives -0.5.
            EXPECT_DOUBLE_EQ(s.vx, 0.5 * c.speed * std::cos(c.angle));
            break;
        case 6:
            EXPECT_TRUE(rest);
            EXPECT_EQ(s.vy, 6.0);
            break;
        default:
            break;
    }
}

// Type 1's pellets are drawn in the test from the same seed: two rand()
// calls each, angle first.
std::vector<ShotCall> Pellets(unsigned seed, int count) {
    std::srand(seed);
    std::vector<ShotCall> calls;
    for (int i = 0; i < count; ++i) {
        const int r1 = std::rand();
        const int r2 = std::rand();
        // r1 % 628 spans 0 to 627, so the angle lies from 0.314 below -pi / 2 to 0.313 above it,
        // and the speed is a whole number from 6 to 17.
        calls.push_back({4, 0.0, 0.0, ((r1 % 628) * 0.001 - 0.314) - kPi / 2.0, static_cast<double>(r2 % 12 + 6)});
    }
    // Seeding again rewinds the sequence, so the game draws the same pellets. No other rand() call
    // may come between this and the frame.
    std::srand(seed);
    return calls;
}

// Gives 11, 13, 35, 35 and 40 shots for levels 1 to 5. The order is that of the pool: pellets,
// side pair, then the five shots of level 5.
std::vector<ShotCall> Type1Volley(std::int32_t level, unsigned seed) {
    std::vector<ShotCall> calls = Pellets(seed, level <= 2 ? 11 : 33);
    if (level >= 2) {
        calls.push_back({8, 25.0, 0.0, 0.0, 1.0});
        calls.push_back({8, -25.0, 0.0, kPi, 1.0});
    }
    if (level == 5) {
        // 0 is the straight shot; the others lie in pairs around pi / 2, at 108 and 72 degrees and
        // at 126 and 54.
        for (double a : {0.0, 3.0 * kPi / 5.0, 2.0 * kPi / 5.0, 7.0 * kPi / 10.0, 3.0 * kPi / 10.0}) {
            calls.push_back({2, 0.0, 0.0, a, 0.0});
        }
    }
    return calls;
}

std::vector<ShotCall> Type2Volley(std::int32_t level) {
    const double variant = level >= 3 ? 3.0 : level;
    std::vector<ShotCall> calls = {{3, 50.0, 0.0, variant, 0.0}, {3, -50.0, 0.0, variant, 0.0}};
    if (level >= 4) {
        calls.push_back({1, 0.0, 0.0, level == 5 ? 1.0 : 0.0, 0.0});
    }
    // b is pi - a, so the two sides mirror in x: at speed 4 they have vx 3.24 and -3.24, both with
    // vy 2.35.
    const double a = kPi / 5.0;
    const double b = 4.0 * kPi / 5.0;
    if (level == 3 || level == 4) {
        for (ShotCall c : {ShotCall{7, 0, 0, a, 4.0}, ShotCall{7, 0, 0, a, 2.0}, ShotCall{7, 0, 0, b, 2.0},
                           ShotCall{7, 0, 0, b, 4.0}}) {
            calls.push_back(c);
        }
    }
    if (level == 5) {
        for (ShotCall c : {ShotCall{7, 0, 0, a, 5.0}, ShotCall{7, 0, 0, a, 4.0}, ShotCall{7, 0, 0, a, 2.0},
                           ShotCall{7, 0, 0, b, 2.0}, ShotCall{7, 0, 0, b, 4.0}, ShotCall{7, 0, 0, b, 5.0}}) {
            calls.push_back(c);
        }
    }
    return calls;
}

std::vector<ShotCall> Type3Volley(std::int32_t level) {
    std::vector<double> straight;
    switch (level) {
        case 1: straight = {0.0}; break;
        case 2: straight = {5.0, -5.0}; break;
        // The same pair as level 2 in the other order; the lists are compared index by index, so
        // the order counts.
        case 3: straight = {-5.0, 5.0}; break;
        default: straight = {-20.0, -10.0, 0.0, 10.0, 20.0}; break;
    }
    std::vector<ShotCall> calls;
    for (double dx : straight) {
        calls.push_back({5, dx, 0.0, 0.0, 0.0});
    }
    if (level == 5) {
        // Each pair mirrors in x, since 6 pi / 5 is pi + pi / 5. The angles have negative sines:
        // -pi / 6 at speed 16 gives vy -8.
        calls.push_back({5, 25.0, 0.0, -kPi / 5.0, 16.0});
        calls.push_back({5, -25.0, 0.0, 6.0 * kPi / 5.0, 16.0});
        calls.push_back({5, 25.0, 0.0, -kPi / 6.0, 16.0});
        calls.push_back({5, -25.0, 0.0, 7.0 * kPi / 6.0, 16.0});
    }
    calls.push_back({6, 25.0, 0.0, 0.0, 0.0});
    calls.push_back({6, -25.0, 0.0, 0.0, 0.0});
    return calls;
}

// The sound is an index into SoundRequest. The cooldowns are those left after the firing frame,
// one below the period: 59 after frame 0 reaches 0 after frame 59, and frame 60 fires again.
struct VolleyCase {
    std::int32_t character;
    std::int32_t level;
    int sound;
    std::int32_t shotCooldown;  // after the frame
    std::int32_t subCooldown;
};

class VolleyTest : public WeaponsTest, public ::testing::WithParamInterface<VolleyCase> {};

// One frame with Z held, moving right: every shot leaves from where the
// craft was before it moved.
TEST_P(VolleyTest, FirstVolleyFiresTheLevelsShotsInOrder) {
    const VolleyCase& c = GetParam();
    Play(c.character, c.level);
    InputFlags[kInputShot] = 1;
    InputFlags[kInputRight] = 1;
    std::vector<ShotCall> calls;
    switch (c.character) {
        // Seeds rand() as well, so it has to run before Frame().
        case 1: calls = Type1Volley(c.level, 77); break;
        case 2: calls = Type2Volley(c.level); break;
        default: calls = Type3Volley(c.level); break;
    }
    Frame();
    const std::vector<const PlayerShot*> live = LiveShots();
    ASSERT_EQ(live.size(), calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectShotFrom(*live[i], calls[i], 540.0, 300.0);
    }
    // Shows that the craft did move, without which the offsets from 540 would prove nothing about
    // the order.
    EXPECT_GT(P().x, 540.0);
    for (int i = 0; i < kSoundRequestCount; ++i) {
        EXPECT_EQ(SoundRequest[i], i == c.sound ? 1 : 0) << i;
    }
    EXPECT_EQ(P().shotCooldown, c.shotCooldown);
    EXPECT_EQ(P().subCooldown, c.subCooldown);
}

INSTANTIATE_TEST_SUITE_P(
    CharactersAndLevels, VolleyTest,
    ::testing::Values(VolleyCase{1, 1, 3, 59, 0}, VolleyCase{1, 2, 3, 59, 0}, VolleyCase{1, 3, 3, 59, 0},
                      VolleyCase{1, 4, 3, 59, 0}, VolleyCase{1, 5, 3, 59, 0}, VolleyCase{2, 1, 4, 0, 119},
                      VolleyCase{2, 2, 4, 0, 119}, VolleyCase{2, 3, 4, 0, 119}, VolleyCase{2, 4, 4, 0, 119},
                      VolleyCase{2, 5, 4, 0, 119}, VolleyCase{3, 1, 5, 9, 39}, VolleyCase{3, 2, 5, 9, 39},
                      VolleyCase{3, 3, 5, 4, 39}, VolleyCase{3, 4, 5, 4, 39}, VolleyCase{3, 5, 5, 4, 39}));

struct RandCase {
    std::int32_t level;
    int draws;
};

// With the shot pool full nothing is spawned, yet every pellet still takes
// its two numbers.
TEST_F(WeaponsTest, Type1VolleyDrawsTwoNumbersPerPelletIntoAFullPool) {
    // Draws are twice the pellets, 2 * 11 = 22 and 2 * 33 = 66; the other shots of the higher
    // levels draw none.
    for (const RandCase& c : {RandCase{1, 22}, RandCase{2, 22}, RandCase{3, 66}, RandCase{5, 66}}) {
        SCOPED_TRACE(c.level);
        std::srand(5);
        int expected = 0;
        // One turn more than there are draws, so expected holds the number that comes after them,
        // the 23rd for level 1.
        for (int i = 0; i <= c.draws; ++i) {
            expected = std::rand();
        }
        Play(1, c.level);
        // The case before left 59 here, which would keep this one from firing.
        P().shotCooldown = 0;
        FillShots();
        InputFlags[kInputShot] = 1;
        std::srand(5);
        Frame();
        EXPECT_EQ(std::rand(), expected);
        for (const PlayerShot& s : S().playerShots) {
            EXPECT_EQ(s.kind, 99);
        }
        EXPECT_EQ(SoundRequest[3], 1);
        EXPECT_EQ(P().shotCooldown, 59);
    }
}

TEST_F(WeaponsTest, PowerLevelOutsideOneToFiveFiresNothing) {
    for (std::int32_t character : {1, 2, 3}) {
        for (std::int32_t level : {0, 6}) {
            SCOPED_TRACE(testing::Message() << character << " level " << level);
            Play(character, level);
            InputFlags[kInputShot] = 1;
            std::srand(9);
            // If the frame draws nothing, the number after the second seeding is this one again.
            const int first = std::rand();
            std::srand(9);
            Frame();
            EXPECT_EQ(std::rand(), first);
            EXPECT_TRUE(LiveShots().empty());
            EXPECT_EQ(SoundRequest[3] + SoundRequest[4] + SoundRequest[5], 0);
            EXPECT_EQ(P().shotCooldown + P().subCooldown, 0);
        }
    }
}

struct RepeatCase {
    std::int32_t character;
    std::int32_t level;
    int frames;
    std::vector<int> volleys;  // frames with a volley
    std::vector<int> sidePairs;  // type 3: frames with the side pair
};

// Z held from frame 0; the pool is emptied every frame so it never fills.
TEST_F(WeaponsTest, HeldShotRepeatsAtTheCharactersPeriod) {
    // 121 frames run from 0 to 120, so the last volley is included. The side pair of type 3 has
    // its own period of 40, which falls on every fourth volley at a period of 10 and every eighth
    // at 5.
    const RepeatCase cases[] = {
        {1, 3, 121, {0, 60, 120}, {}},
        {2, 1, 361, {0, 120, 240, 360}, {}},
        {2, 5, 241, {0, 120, 240}, {}},
        {3, 1, 81, {0, 10, 20, 30, 40, 50, 60, 70, 80}, {0, 40, 80}},
        {3, 2, 41, {0, 10, 20, 30, 40}, {0, 40}},
        {3, 3, 81, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80}, {0, 40, 80}},
        {3, 5, 41, {0, 5, 10, 15, 20, 25, 30, 35, 40}, {0, 40}},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " level " << c.level);
        Restart();
        Play(c.character, c.level);
        InputFlags[kInputShot] = 1;
        std::vector<int> volleys;
        std::vector<int> sidePairs;
        for (int f = 0; f < c.frames; ++f) {
            ClearShots();
            Frame();
            if (SoundRequest[3] + SoundRequest[4] + SoundRequest[5] != 0) {
                volleys.push_back(f);
            }
            int sides = 0;
            for (const PlayerShot* s : LiveShots()) {
                sides += s->kind == 6 ? 1 : 0;
            }
            if (sides != 0) {
                EXPECT_EQ(sides, 2);
                sidePairs.push_back(f);
            }
            // Type 2 paces itself by subCooldown and leaves this one at 0, though it waits for it,
            // as the next test shows.
            if (c.character == 2) {
                EXPECT_EQ(P().shotCooldown, 0);
            }
        }
        EXPECT_EQ(volleys, c.volleys);
        EXPECT_EQ(sidePairs, c.sidePairs);
    }
}

TEST_F(WeaponsTest, Type2WaitsForShotCooldownAsWell) {
    Play(2, 1);
    // Three updates bring 3 down to 0, so frames 0 to 2 pass and frame 3 fires; the period of 120
    // keeps frame 4 silent.
    P().shotCooldown = 3;
    InputFlags[kInputShot] = 1;
    std::vector<int> volleys;
    for (int f = 0; f < 5; ++f) {
        Frame();
        if (SoundRequest[4] != 0) {
            volleys.push_back(f);
        }
    }
    EXPECT_EQ(volleys, std::vector<int>{3});
}

struct BombCase {
    std::int32_t character;
    std::int32_t guardKind;
    std::int32_t spawnArg;
    double guardX;  // the craft starts at 790 holding right
};

class BombTest : public WeaponsTest, public ::testing::WithParamInterface<BombCase> {};

// Type 1 bombs where the craft was; types 2 and 3 where the move took it,
// before the field clamp puts it back.
TEST_P(BombTest, BombSpawnsItsFieldTheCutInAndSpendsTheBomb) {
    const BombCase& c = GetParam();
    Play(c.character, 1);
    // At the right edge of the field a move overshoots, so the guard's x tells whether it was
    // placed before or after the move: 790, or 792.5 and 794 for moves of 2.5 and 4. The clamp
    // brings the craft back to 790.
    P().x = 790.0;
    InputFlags[kInputBomb] = 1;
    InputFlags[kInputRight] = 1;
    Frame();
    const std::vector<const Guard*> guards = LiveGuards();
    ASSERT_EQ(guards.size(), 1u);
    EXPECT_EQ(guards[0]->kind, c.guardKind);
    EXPECT_EQ(guards[0]->spawnArg, c.spawnArg);
    EXPECT_EQ(guards[0]->x, c.guardX);
    EXPECT_EQ(guards[0]->y, 300.0);
    EXPECT_EQ(P().x, 790.0);

    const std::vector<const Actor*> cutIns = LiveActors(kActorCutIn);
    ASSERT_EQ(cutIns.size(), 1u);
    EXPECT_EQ(cutIns[0]->variant, c.character);
    EXPECT_EQ(cutIns[0]->x, 600.0);
    EXPECT_EQ(SoundRequest[7], 1);
    EXPECT_EQ(SoundRequest[8], c.character == 3 ? 1 : 0);
    EXPECT_EQ(P().bombs, 2);
    EXPECT_EQ(P().bombCooldown, 180);

    const std::vector<const PlayerShot*> shots = LiveShots();
    // SetUp() put the gauge at 100, so the middle pillar comes without its side pair.
    if (c.character == 3) {
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->kind, 10);
        EXPECT_EQ(shots[0]->variant, 1);
        EXPECT_EQ(shots[0]->x, c.guardX);
    } else {
        EXPECT_TRUE(shots.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, BombTest,
                         ::testing::Values(BombCase{1, 4, 0, 790.0}, BombCase{2, 5, 0, 792.5},
                                           BombCase{3, 5, 2, 794.0}));

// A bomb with no room for its field still sounds, shows the cut-in and is gone.
TEST_F(WeaponsTest, FullGuardPoolStillSpendsTheBomb) {
    for (std::int32_t character : {1, 2, 3}) {
        SCOPED_TRACE(character);
        Restart();
        Play(character, 1);
        FillGuards();
        InputFlags[kInputBomb] = 1;
        Frame();
        for (const Guard& g : S().guards) {
            EXPECT_EQ(g.kind, 99);
        }
        EXPECT_EQ(SoundRequest[7], 1);
        EXPECT_EQ(LiveActors(kActorCutIn).size(), 1u);
        EXPECT_EQ(P().bombs, 2);
        EXPECT_EQ(P().bombCooldown, 180);
    }
}

TEST_F(WeaponsTest, HeldBombWaitsForTheCooldownAndStopsWithoutBombs) {
    for (std::int32_t character : {1, 2}) {
        SCOPED_TRACE(character);
        Restart();
        Play(character, 1);
        InputFlags[kInputBomb] = 1;
        std::vector<int> bombFrames;
        // 700 frames run past 540, where the cooldown would allow a fourth bomb if one were left.
        for (int f = 0; f < 700; ++f) {
            const std::int32_t before = P().bombs;
            Frame();
            if (P().bombs != before) {
                bombFrames.push_back(f);
            }
        }
        EXPECT_EQ(bombFrames, (std::vector<int>{0, 180, 360}));
        EXPECT_EQ(P().bombs, 0);
        // One from each bomb; nothing updates the guards here, so none has expired.
        EXPECT_EQ(LiveGuards().size(), 3u);
    }
}

// Holding X: a full bomb at F, then a repeat each time the cooldown has
// fallen to 150, without cut-in, side pillars or the second sound.
TEST_F(WeaponsTest, Type3HeldBombRepeatsEveryThirtyFrames) {
    Play(3, 1);
    // Low enough for side pillars, so the full bomb at frame 0 shows three and the repeats show
    // one.
    S().status.timeLeft = 10.0;
    InputFlags[kInputBomb] = 1;
    std::vector<int> bombFrames;
    std::vector<int> pillarSounds;
    std::vector<int> pillars;
    for (int f = 0; f < 400; ++f) {
        const std::int32_t before = P().bombs;
        ClearShots();
        Frame();
        if (P().bombs != before) {
            bombFrames.push_back(f);
            EXPECT_EQ(SoundRequest[7], 1);
            pillars.push_back(static_cast<int>(LiveShots().size()));
        }
        if (SoundRequest[8] != 0) {
            pillarSounds.push_back(f);
        }
    }
    // Frame 30 finds the cooldown at 150 and sets it back; otherwise frame 31 would find 149,
    // still in the window, and bomb at once. The third bomb is the last one.
    EXPECT_EQ(bombFrames, (std::vector<int>{0, 30, 60}));
    EXPECT_EQ(pillarSounds, std::vector<int>{0});
    EXPECT_EQ(pillars, (std::vector<int>{3, 1, 1}));
    EXPECT_EQ(LiveActors(kActorCutIn).size(), 1u);
    EXPECT_EQ(LiveGuards().size(), 3u);
}

// Let go before the window and pressed again after it: the next bomb waits
// for the whole cooldown.
TEST_F(WeaponsTest, Type3BombReleasedBeforeTheWindowWaitsTheFullCooldown) {
    Play(3, 1);
    std::vector<int> bombFrames;
    for (int f = 0; f < 200; ++f) {
        // At frame 61 the cooldown has fallen to 180 - 61 = 119, just under the window, so the
        // held key has to wait until it is 0 at frame 180.
        InputFlags[kInputBomb] = (f == 0 || f >= 61) ? 1 : 0;
        const std::int32_t before = P().bombs;
        Frame();
        if (P().bombs != before) {
            bombFrames.push_back(f);
            EXPECT_EQ(SoundRequest[8], 1);
        }
    }
    EXPECT_EQ(bombFrames, (std::vector<int>{0, 180}));
}

// X pressed at frame 0 and again for one frame only: the repeat takes a
// cooldown of 150 down to 120, the frames F + 30 to F + 60.
TEST_F(WeaponsTest, Type3RepeatWindowBoundsAreIncluded) {
    struct Case {
        int again;
        std::vector<int> bombs;
    };
    // The cooldown is 180 less the frame number: 29 gives 151 and 61 gives 119, both outside,
    // while 30, 45 and 60 give 150, 135 and 120.
    const Case cases[] = {{29, {0}}, {30, {0, 30}}, {45, {0, 45}}, {60, {0, 60}}, {61, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.again);
        Restart();
        Play(3, 1);
        std::vector<int> bombFrames;
        for (int f = 0; f < 100; ++f) {
            InputFlags[kInputBomb] = (f == 0 || f == c.again) ? 1 : 0;
            const std::int32_t before = P().bombs;
            Frame();
            if (P().bombs != before) {
                bombFrames.push_back(f);
            }
        }
        EXPECT_EQ(bombFrames, c.bombs);
    }
}

TEST_F(WeaponsTest, Type3SidePillarsOnlyWithThirtySecondsOrLess) {
    struct Case {
        double timeLeft;
        std::vector<double> pillarXs;
    };
    // 30 itself still counts as low and 30.01 does not. The order is that of the slots: the middle
    // pillar, then the one at +100, then the one at -100.
    const Case cases[] = {{30.0, {540.0, 640.0, 440.0}}, {30.01, {540.0}}, {0.0, {540.0, 640.0, 440.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLeft);
        Restart();
        Play(3, 1);
        S().status.timeLeft = c.timeLeft;
        InputFlags[kInputBomb] = 1;
        Frame();
        std::vector<double> xs;
        for (const PlayerShot* s : LiveShots()) {
            EXPECT_EQ(s->kind, 10);
            EXPECT_EQ(s->variant, 1);
            xs.push_back(s->x);
        }
        EXPECT_EQ(xs, c.pillarXs);
        EXPECT_EQ(LiveGuards().size(), 1u);
    }
}

TEST_F(WeaponsTest, ShotAndBombInOneFrame) {
    Play(1, 1);
    InputFlags[kInputShot] = 1;
    InputFlags[kInputBomb] = 1;
    Frame();
    EXPECT_EQ(SoundRequest[3], 1);
    EXPECT_EQ(SoundRequest[7], 1);
    EXPECT_EQ(LiveShots().size(), 11u);
    EXPECT_EQ(LiveGuards().size(), 1u);
}

// Types 4 and 5: no screen picks them, but they still play.
TEST_F(WeaponsTest, Type4FiresNinePlainPillarsAndLeavesADot) {
    Play(4, 1);
    // A value the weapon must neither wait for nor change: the shots come at once and 7 is still
    // there after the frame.
    P().subCooldown = 7;
    InputFlags[kInputShot] = 1;
    InputFlags[kInputBomb] = 1;
    Frame();
    const double offsets[9][2] = {{50, 0}, {25, 0}, {10, 10}, {5, 0}, {0, 0}, {-5, 0}, {-10, 10}, {-25, 0}, {-50, 0}};
    const std::vector<const PlayerShot*> shots = LiveShots();
    ASSERT_EQ(shots.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(shots[i]->kind, 10);
        EXPECT_EQ(shots[i]->variant, 0);
        EXPECT_EQ(shots[i]->x, 540.0 + offsets[i][0]);
        EXPECT_EQ(shots[i]->y, 300.0 + offsets[i][1]);
    }
    EXPECT_EQ(LiveActors(kActorPlayerDot).size(), 1u);
    EXPECT_EQ(P().shotCooldown, 4);
    EXPECT_EQ(P().subCooldown, 7);
    // The bomb key is held too, yet type 4 spends nothing and spawns no guard.
    EXPECT_EQ(P().bombs, 3);
    EXPECT_TRUE(LiveGuards().empty());
    for (int i = 0; i < kSoundRequestCount; ++i) {
        EXPECT_EQ(SoundRequest[i], 0) << i;
    }
}

TEST_F(WeaponsTest, UnselectableTypesFlipThroughThreeCells) {
    for (std::int32_t character : {4, 5}) {
        SCOPED_TRACE(character);
        Restart();
        Play(character, 9);
        InputFlags[kInputLeft] = 1;
        std::vector<std::int32_t> cells;
        for (int f = 0; f < 31; ++f) {
            Frame();
            // Samples at frames 0, 10, 20 and 30 give one full round of the three cells and the
            // start of the next.
            if (f % 10 == 0) {
                cells.push_back(P().srcX);
            }
        }
        EXPECT_EQ(cells, (std::vector<std::int32_t>{64, 128, 0, 64}));
        EXPECT_EQ(P().appearFrames, 31);
        EXPECT_EQ(P().x, 540.0 - 31 * 3.0);
    }
}

TEST_F(WeaponsTest, Type5DropsHomingDotsAndFiresAnOrbEverySixtyFrames) {
    Play(5, 1);
    InputFlags[kInputShot] = 1;
    std::vector<int> orbs;
    for (int f = 0; f < 121; ++f) {
        ClearShots();
        Frame();
        if (!LiveShots().empty()) {
            EXPECT_EQ(LiveShots().size(), 1u);
            EXPECT_EQ(LiveShots()[0]->kind, 1);
            orbs.push_back(f);
        }
    }
    EXPECT_EQ(orbs, (std::vector<int>{0, 60, 120}));
    // 25 is what one dot every five frames gives from frame 0 to frame 120; ClearShots() does not
    // touch the actors, so they pile up.
    EXPECT_EQ(LiveActors(kActorHomingDot).size(), 25u);
}

}  // namespace
