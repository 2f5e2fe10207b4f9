/*
 * Checks what the stage draws by reading recorded platform calls rather than pixels. Tests fill
 * slots of the stage state, run a draw over a freshly cleared trace, and compare the queued quads
 * by order, sprite, blend mode and arguments. Player shots come first, then items, guards, the
 * player, enemies, enemy bullets and actors, then the frame picture, with stage fades drawn a
 * second time over it. The frame is drawn even on an empty field, so expected quad counts include
 * it.
 */
#include "tests/game/stage_fixture.h"

namespace {

class DrawTest : public StageTest {
protected:
    // Clearing first keeps sprite creation and earlier draws out of the trace, so a test can call
    // this repeatedly in a loop and still index quads from 0.
    void Draw() {
        Record::ClearTrace();
        S().Draw();
    }
    // The handles of every queued quad, in order.
    static std::vector<std::pair<std::string, PlatHandle>> Queued() {
        std::vector<std::pair<std::string, PlatHandle>> quads;
        for (const Record::TraceEntry& e : Record::Trace()) {
            if (e.op.rfind("PlatSprite::QueueQuad", 0) == 0) {
                quads.emplace_back(e.op, e.handle);
            }
        }
        return quads;
    }
    // Blend mode in force for each queued quad.
    static std::vector<int> BlendPerQuad() {
        // Replays the trace and stamps each quad with the latest mode set before it: mode 2, quad,
        // mode 1, quad, quad gives {2, 1, 1}. A quad queued before a mode was set would show 0.
        std::vector<int> modes;
        int mode = 0;
        for (const Record::TraceEntry& e : Record::Trace()) {
            if (e.op == "Plat3D::SetBlendMode") {
                mode = static_cast<int>(e.args.at(0));
            } else if (e.op.rfind("PlatSprite::QueueQuad", 0) == 0) {
                modes.push_back(mode);
            }
        }
        return modes;
    }
    // Sets only these four fields; size, source, alpha, spin and variant keep what the slot
    // already held. The returned reference lets callers change those afterwards.
    Actor& PlaceActor(int slot, int kind, double x, double y) {
        Actor& a = S().actors[slot];
        a.active = 1;
        a.kind = kind;
        a.x = x;
        a.y = y;
        return a;
    }
};

TEST_F(DrawTest, EmptyFieldDrawsTheFramePictureAlone) {
    Draw();
    const std::vector<std::string> expected = {
        "Plat3D::EnableAlphaBlend", "Plat3D::SetBlendMode", "Plat3D::BeginScene",   "Plat3D::SetBlendMode",
        "Plat3D::SetBlendMode",     "Plat3D::SetBlendMode", "Plat3D::SetBlendMode", "PlatSprite::ClearQueue",
        "PlatSprite::QueueQuad",    "PlatSprite::FlushQueue", "PlatSprite::Render", "Plat3D::EndScene",
    };
    EXPECT_EQ(Ops(), expected);
    const auto blends = Record::TraceOf("Plat3D::SetBlendMode");
    ASSERT_EQ(blends.size(), 5u);
    EXPECT_EQ(blends[0].args[0], 2);
    EXPECT_EQ(blends[1].args[0], 1);
    EXPECT_EQ(blends[2].args[0], 1);
    EXPECT_EQ(blends[3].args[0], 2);
    EXPECT_EQ(blends[4].args[0], 1);
    const auto frame = Record::TraceOf("PlatSprite::QueueQuad");
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].handle, Sprite(kPicFrame));
    EXPECT_EQ(frame[0].args,
              (std::vector<double>{0, 0, 800, 600, 32767, 0, 0, 800, 600, static_cast<double>(0xFFFFFFFFu), 1}));
}

TEST_F(DrawTest, FamiliesInOrderWithTheirBlendModes) {
    S().playerShots[3].active = 1;
    S().items[0].active = 1;
    S().guards[0].active = 1;
    S().guards[0].kind = 4;
    S().guards[1].active = 1;
    S().guards[1].kind = 1;
    S().guards[2].active = 1;
    S().guards[2].kind = 5;
    S().player.active = 1;
    S().enemies[7].active = 1;
    S().enemies[7].kind = 3;
    S().enemyBullets[300].active = 1;
    PlaceActor(4, kActorStageFade, 400, 300);
    PlaceActor(9, kActorExplosion, 400, 300);
    Draw();
    // Kinds count from 1 into the pictures: guard kind 4 gives kPicGuard1 + 3 and enemy kind 3
    // gives kPicEnemy1 + 2, while guard kind 5 falls back to kPicDefault. The fade in slot 4
    // appears before the frame and again after it.
    const std::vector<std::pair<std::string, PlatHandle>> expected = {
        {"PlatSprite::QueueQuadRotated", Sprite(kPicBullet)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicItem)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicGuard1 + 3)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicGuard1)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicDefault)},
        {"PlatSprite::QueueQuad", Sprite(kPicPlayer1)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicEnemy1 + 2)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicBullet)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicFade)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicExplosion)},
        {"PlatSprite::QueueQuad", Sprite(kPicFrame)},
        {"PlatSprite::QueueQuadRotated", Sprite(kPicFade)},
    };
    EXPECT_EQ(Queued(), expected);
    // Among the guards the mode goes by kind, giving 2, 1, 2 for kinds 4, 1 and 5. The fade uses 2
    // under the frame and 1 over it.
    EXPECT_EQ(BlendPerQuad(), (std::vector<int>{2, 1, 2, 1, 2, 1, 1, 2, 2, 2, 1, 1}));
    // Each record: clear, queue, flush, render on its own sprite.
    const auto ops = Ops(true);
    const std::string shot = "@" + std::to_string(Sprite(kPicBullet));
    // The enemy bullet uses the same sprite as the player shot; find stops at the first match,
    // which belongs to the shot because shots are drawn first.
    const auto at = std::find(ops.begin(), ops.end(), "PlatSprite::ClearQueue" + shot);
    ASSERT_NE(at, ops.end());
    EXPECT_EQ(*(at + 1), "PlatSprite::QueueQuadRotated" + shot);
    EXPECT_EQ(*(at + 2), "PlatSprite::FlushQueue" + shot);
    EXPECT_EQ(*(at + 3), "PlatSprite::Render" + shot);
}

TEST_F(DrawTest, QuadValuesTruncateTheHalfSize) {
    Actor& a = PlaceActor(0, kActorSpark, 100.0, 200.5);
    a.drawW = 65;
    a.drawH = -31;
    a.srcX = 64;
    a.srcY = 128;
    a.srcW = 32;
    a.srcH = 16;
    a.alpha = 125;
    a.spin = -1234.9;
    Draw();
    const auto quads = Record::TraceOf("PlatSprite::QueueQuadRotated");
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].handle, Sprite(kPicParticle));
    // Integer halves drop the fraction toward zero: 65 / 2 is 32, so x is 100 - 32 = 68, and -31 /
    // 2 is -15, so y is 200.5 + 15 = 215.5. Alpha 125 becomes the top byte 0x7D. Spin -1234.9
    // becomes -1234, where rounding down would give -1235.
    EXPECT_EQ(quads[0].args, (std::vector<double>{68.0, 215.5, 65, -31, 32767, 64, 128, 32, 16,
                                                  static_cast<double>(0x7DFFFFFFu), -1234, 1}));
}

TEST_F(DrawTest, RotationOfEachFamily) {
    S().playerShots[0].active = 1;
    S().playerShots[0].spin = 777;
    S().guards[0].active = 1;
    S().guards[0].kind = 2;
    S().guards[0].spin = 99.99;
    S().enemies[0].active = 1;
    S().enemies[0].kind = 102;
    S().enemies[0].spin = 1.5707963267948966;
    Draw();
    const auto quads = Record::TraceOf("PlatSprite::QueueQuadRotated");
    ASSERT_EQ(quads.size(), 3u);
    // The quads arrive as shot, guard, enemy. Index 10 is the angle, cut to a whole number: 99.99
    // gives 99 and 1.57 gives 1.
    EXPECT_EQ(quads[0].args[10], 777);
    EXPECT_EQ(quads[1].handle, Sprite(kPicGuard1 + 1));
    EXPECT_EQ(quads[1].args[10], 99);
    EXPECT_EQ(quads[2].handle, Sprite(kPicBoss101 + 1));
    EXPECT_EQ(quads[2].args[10], 1);
}

TEST_F(DrawTest, PlayerDrawnOnlyWhileActiveWithTheSelectedPicture) {
    Draw();
    EXPECT_EQ(Queued().size(), 1u);
    S().player.active = 1;
    S().player.x = 540.0;
    S().player.y = 500.0;
    S().player.alpha = 100;
    SelectedCharacter = 3;
    Draw();
    const auto quads = Record::TraceOf("PlatSprite::QueueQuad");
    ASSERT_EQ(quads.size(), 2u);
    // The unrotated quads are the player, then the frame. Character 3 selects kPicPlayer1 + 2.
    EXPECT_EQ(quads[0].handle, Sprite(kPicPlayer1 + 2));
    EXPECT_EQ(quads[0].args[0], 540.0 - S().player.drawW / 2);
    EXPECT_EQ(quads[0].args[9], static_cast<double>(0x64FFFFFFu));
}

TEST_F(DrawTest, ActorPicturesByKind) {
    struct Case {
        int kind;
        int variant;
        int picture;
    };
    // Kinds 10 and 1031 also choose by variant. Kind 11 has variant 0 here, and its kPicPlayer1 +
    // 1 follows the player's characterType of 2 set below. The last three rows, kinds 12, 107 and
    // 0, fall back to the default picture.
    const Case cases[] = {
        {1, 0, kPicRing},          {2, 0, kPicParticle},        {3, 0, kPicExplosion},      {4, 0, kPicParticle},
        {5, 0, kPicBullet},        {7, 0, kPicStageTitle1},     {8, 0, kPicBullet},         {9, 0, kPicCircle},
        {10, 0, kPicEnemy1},       {10, 2, kPicBullet},         {11, 0, kPicPlayer1 + 1},   {1011, 0, kPicStageTitle1},
        {1012, 0, kPicStageTitle2}, {1022, 0, kPicStageTitle2}, {1013, 0, kPicStageTitle3}, {1023, 0, kPicStageTitle3},
        {1021, 0, kPicBullet},     {1031, 2, kPicPlayer1 + 1},  {1031, 4, kPicBoss101 + 1}, {1031, 5, kPicBoss101 + 1},
        {1032, 0, kPicGauge},      {1033, 0, kPicGauge},        {12, 0, kPicDefault},       {107, 0, kPicDefault},
        {0, 0, kPicDefault},
    };
    S().player.characterType = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Actor& a = PlaceActor(0, c.kind, 400, 300);
        a.variant = c.variant;
        Draw();
        const auto quads = Queued();
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[0].second, Sprite(c.picture));
        EXPECT_EQ(quads[0].first, c.kind == 1 ? "PlatSprite::QueueQuadRotated3" : "PlatSprite::QueueQuadRotated");
    }
}

TEST_F(DrawTest, RingPassesItsThreeAngles) {
    SpawnActor(400.0, 300.0, kActorRing, 2, 0);
    Draw();
    const auto quads = Record::TraceOf("PlatSprite::QueueQuadRotated3");
    ASSERT_EQ(quads.size(), 1u);
    // The range leaves out the last argument and takes the three angles ahead of it.
    const std::vector<double> angles(quads[0].args.end() - 4, quads[0].args.end() - 1);
    EXPECT_EQ(angles, (std::vector<double>{20000, 10000, 15000}));
}

TEST_F(DrawTest, StageFadeDrawnUnderAndOverTheFrame) {
    SpawnActor(400.0, 300.0, kActorStageFade, 0, 0);
    Draw();
    const auto quads = Queued();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].second, Sprite(kPicFade));
    EXPECT_EQ(quads[1].second, Sprite(kPicFrame));
    EXPECT_EQ(quads[2].second, Sprite(kPicFade));
    EXPECT_EQ(BlendPerQuad(), (std::vector<int>{2, 1, 1}));
    const auto rotated = Record::TraceOf("PlatSprite::QueueQuadRotated");
    EXPECT_EQ(rotated[0].args, rotated[1].args);
    // The corner is the centre less half the size: 400 - 800 / 2 = 0 and 300 - 600 / 2 = 0. Both
    // drawings pass the same arguments, so only the blend mode differs.
    EXPECT_EQ(rotated[0].args, (std::vector<double>{0, 0, 800, 600, 32767, 0, 0, 800, 600,
                                                    static_cast<double>(0xFAFFFFFFu), 1, 1}));
}

// Fades in several slots, other actors between and after them: the second
// drawing takes every fade again, in slot order, and nothing else.
TEST_F(DrawTest, EveryStageFadeIsDrawnAgainInSlotOrder) {
    PlaceActor(0, kActorSpark, 10.0, 10.0);
    // The fades get different alphas, 30 and 70, so the argument comparisons below can tell which
    // slot was drawn.
    PlaceActor(3, kActorStageFade, 400.0, 300.0).alpha = 30;
    PlaceActor(5, kActorExplosion, 20.0, 20.0);
    PlaceActor(7, kActorStageFade, 400.0, 300.0).alpha = 70;
    PlaceActor(9, kActorStageFade, 400.0, 300.0).active = 0;
    PlaceActor(200, kActorFallingStreak, 30.0, 30.0);
    Draw();
    const auto quads = Queued();
    // Five active actors give quads 0 to 4, the frame is 5 and the repeated fades are 6 and 7. The
    // rotated list lacks the frame, so the same two fades sit at 1 and 3, then at 5 and 6.
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_EQ(quads[5].second, Sprite(kPicFrame));
    EXPECT_EQ(quads[6].second, Sprite(kPicFade));
    EXPECT_EQ(quads[7].second, Sprite(kPicFade));
    const auto rotated = Record::TraceOf("PlatSprite::QueueQuadRotated");
    ASSERT_EQ(rotated.size(), 7u);
    EXPECT_EQ(rotated[5].args, rotated[1].args) << "slot 3 first";
    EXPECT_EQ(rotated[6].args, rotated[3].args) << "then slot 7";
    EXPECT_NE(rotated[5].args, rotated[6].args);
}

TEST_F(DrawTest, UnknownEnemyKindsShowTheDefaultPicture) {
    for (int kind : {0, 16, 100, 106}) {
        S().enemies[0].active = 1;
        S().enemies[0].kind = kind;
        Draw();
        // With nothing active in the families drawn earlier, the enemy is the first quad, ahead of
        // the frame.
        EXPECT_EQ(Queued()[0].second, Sprite(kPicDefault)) << kind;
    }
}

}  // namespace
