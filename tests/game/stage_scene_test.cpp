/*
 * Runs a whole StageScene on the recording device and checks it from two sides: the scene's own
 * fields, and the trace of platform calls it leaves behind. Building the scene loads the pictures
 * and points the global tables at its pools; each Step then advances one frame, and its result
 * turns non-zero when the stage is over. Tests reach late moments by writing the frame count,
 * gauge or flags before stepping, and clear the trace just before the steps they want to count.
 * Keys and joystick are set on the device and reach the scene through PollInput.
 */
#include <algorithm>
#include <cstring>

#include "tests/game/stage_fixture.h"

namespace {

TEST_F(StageTest, PoolsAndTablesPointIntoTheNewestStage) {
    // The pool sizes are fixed at compile time; sizeof does not evaluate S(), so no stage is
    // needed here.
    static_assert(sizeof(S().enemies) / sizeof(Enemy) == 101);
    static_assert(sizeof(S().enemyBullets) / sizeof(EnemyBullet) == 301);
    static_assert(sizeof(S().playerShots) / sizeof(PlayerShot) == 101);
    static_assert(sizeof(S().guards) / sizeof(Guard) == 21);
    static_assert(sizeof(S().actors) / sizeof(Actor) == 201);
    static_assert(sizeof(S().items) / sizeof(Item) == 101);
    for (int i = 0; i < kEnemyPoolSize; ++i) {
        EXPECT_EQ(EnemyTable[i], &S().enemies[i]);
        EXPECT_EQ(S().enemyTable[i], &S().enemies[i]);
        EXPECT_EQ(S().enemies[i].slot, i);
        // Records also carry their own list of the whole pool. One enemy from the middle is
        // checked here, and the first and last actor further down.
        EXPECT_EQ(S().enemies[50].peers[i], &S().enemies[i]);
    }
    for (int i = 0; i < kEnemyBulletPoolSize; ++i) {
        EXPECT_EQ(EnemyBulletTable[i], &S().enemyBullets[i]);
        EXPECT_EQ(S().enemyBullets[i].slot, i);
    }
    for (int i = 0; i < kPlayerShotPoolSize; ++i) {
        EXPECT_EQ(PlayerShotTable[i], &S().playerShots[i]);
        EXPECT_EQ(S().playerShots[i].slot, i);
    }
    for (int i = 0; i < kItemPoolSize; ++i) {
        EXPECT_EQ(ItemTable[i], &S().items[i]);
        EXPECT_EQ(S().items[i].slot, i);
    }
    for (int i = 0; i < kGuardPoolSize; ++i) {
        EXPECT_EQ(GuardTable[i], &S().guards[i]);
    }
    for (int i = 0; i < kActorPoolSize; ++i) {
        EXPECT_EQ(ActorTable[i], &S().actors[i]);
        EXPECT_EQ(S().actors[i].slot, i);
        EXPECT_EQ(S().actors[200].peers[i], &S().actors[i]);
        EXPECT_EQ(S().actors[0].peers[i], &S().actors[i]);
    }
    EXPECT_EQ(CurrentStatus, &S().status);
    EXPECT_EQ(S().statusPtr, &S().status);
    EXPECT_EQ(CurrentDialogue, &S().dialogue);
    EXPECT_EQ(S().dialoguePtr, &S().dialogue);
    EXPECT_EQ(S().playerPtr, &S().player);
    EXPECT_EQ(S().screenWidth, 800);
    EXPECT_EQ(S().screenHeight, 600);
    EXPECT_EQ(S().currentMusic, kInvalidHandle);
    for (PlatHandle stream : S().musicStreams) {
        EXPECT_EQ(stream, kInvalidHandle);
    }
    // A second stage takes the tables over.
    auto next = std::make_unique<StageScene>();
    // The first stage is still alive at this point, so it is construction that redirects the
    // globals, not the end of the older stage.
    EXPECT_EQ(ActorTable[0], &next->actors[0]);
    EXPECT_EQ(CurrentStatus, &next->status);
}

TEST_F(StageTest, PicturesLoadInTheirOrderAndAreReleased) {
    Record::Reset();
    stage.reset();
    stage = std::make_unique<StageScene>();
    // The order is part of the check, as entry i is compared with load i. Repeated names are meant
    // to be there: HANI.bmp is loaded three times in a row, and each entry has its own texture and
    // sprite, which gives the 41 releases of each further down.
    const char* files[] = {
        "tex\\stagetitle1.bmp", "tex\\stagetitle2.bmp", "tex\\stagetitle3.bmp", "tex\\gage.bmp",
        "tex\\alfa.bmp",        "tex\\画面構成.bmp",    "tex\\fade04.bmp",      "tex\\bullet.bmp",
        "tex2\\ms.bmp",         "tex2\\sun.bmp",        "tex2\\enemy0.bmp",     "tex2\\kame.bmp",
        "tex2\\moon.bmp",       "tex2\\HELL.bmp",       "tex2\\HANI.bmp",       "tex2\\HANI.bmp",
        "tex2\\HANI.bmp",       "tex2\\pan.bmp",        "tex2\\inv.bmp",        "tex2\\enemy6.bmp",
        "tex2\\star.bmp",       "tex2\\sun.bmp",        "tex2\\moon.bmp",       "tex2\\BOSS1.bmp",
        "tex2\\boss2.bmp",      "tex2\\enemy6.bmp",     "tex2\\HELL.bmp",       "tex2\\HELL.bmp",
        "tex\\Bom01.bmp",       "tex\\Particle01.bmp",  "tex\\SSS2.bmp",        "tex\\item.bmp",
        "tex2\\Mychar1.bmp",    "tex2\\Mychar2.bmp",    "tex2\\Mychar3.bmp",    "tex2\\Gchar1.bmp",
        "tex2\\Gchar2.bmp",     "tex2\\Gchar3.bmp",     "tex2\\Gchar4.bmp",     "tex\\textback.bmp",
        "tex\\Bom03.bmp",
    };
    const auto loads = Record::TraceOf("PlatTexture::CreateFromFile");
    ASSERT_EQ(loads.size(), std::size(files));
    for (std::size_t i = 0; i < loads.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(loads[i].text, files[i]);
        // Entries 1, 5, 6 and 30 are stagetitle2, 画面構成, fade04 and SSS2. Of these only fade04 also
        // has 0 as its second number; every other picture passes 0xFF000000, compared as a double
        // because the trace keeps its numbers that way.
        const bool formatOne = i == 1 || i == 5 || i == 6 || i == 30;
        ASSERT_EQ(loads[i].args.size(), 2u);
        EXPECT_EQ(loads[i].args[0], formatOne ? 1.0 : 0.0);
        EXPECT_EQ(loads[i].args[1], i == 6 ? 0.0 : static_cast<double>(0xFF000000u));
    }
    const auto sprites = Record::TraceOf("PlatSprite::Create");
    ASSERT_EQ(sprites.size(), std::size(files));
    EXPECT_EQ(sprites[0].args, (std::vector<double>{8, 1, 0}));
    const auto fonts = Record::TraceOf("PlatFont::Create");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].text, "ＭＳ 明朝");
    EXPECT_EQ(fonts[0].args, (std::vector<double>{16, 0, 1}));
    const auto glyphs = Record::TraceOf("PlatFontSprite::Create");
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_NE(glyphs[0].text.find("▽"), std::string::npos);
    EXPECT_NE(glyphs[0].text.find("０１２３４５６７８９"), std::string::npos);
    // The font sprite comes after every picture, the font right before it.
    const auto ops = Ops();
    const auto last = std::find(ops.rbegin(), ops.rend(), "PlatSprite::SetTexture");
    const auto font = std::find(ops.begin(), ops.end(), "PlatFont::Create");
    // base() of a reverse iterator points one past its element, so the left side is the last
    // SetTexture's index plus one; the + 1 on the right evens that out. With SetTexture at 90 and
    // the font at 91 this compares 91 with 92.
    EXPECT_LT(std::distance(ops.begin(), last.base()), std::distance(ops.begin(), font) + 1);

    Record::ClearTrace();
    stage.reset();
    // Runs of the same release are folded into one entry, so the list shows the order of the
    // phases while the counts below cover the single calls.
    std::vector<std::string> releaseOrder;
    for (const std::string& op : Ops()) {
        if (op.find("Release") != std::string::npos && (releaseOrder.empty() || releaseOrder.back() != op)) {
            releaseOrder.push_back(op);
        }
    }
    EXPECT_EQ(Count("PlatSound::Release"), 12);
    EXPECT_EQ(Count("PlatTexture::Release"), 41);
    EXPECT_EQ(Count("PlatSprite::Release"), 41);
    EXPECT_EQ(Count("PlatFontSprite::Release"), 1);
    EXPECT_EQ(Count("PlatFont::Release"), 1);
    // Keeps the size() - 2 index below in range when fewer releases were recorded.
    ASSERT_GE(releaseOrder.size(), 3u);
    EXPECT_EQ(releaseOrder.front(), "PlatSound::Release");
    EXPECT_EQ(releaseOrder[releaseOrder.size() - 2], "PlatFontSprite::Release");
    EXPECT_EQ(releaseOrder.back(), "PlatFont::Release");
}

TEST_F(StageTest, FirstStepIsFrameOneAndThePlayerEntersAfterTheSixtieth) {
    EXPECT_EQ(Steps(1), 0);
    EXPECT_EQ(S().status.Frame(), 1);
    Steps(58);
    EXPECT_EQ(S().player.active, 0);
    Steps(1);
    EXPECT_EQ(S().status.Frame(), 60);
    EXPECT_EQ(S().player.active, 1);
    EXPECT_EQ(S().player.appearFrames, 0);  // not updated in the frame it enters
    Steps(1);
    EXPECT_EQ(S().player.appearFrames, 1);
}

TEST_F(StageTest, CourseOfTheOpeningSecond) {
    // Set after SetUp has already built the stage, and still in time for the starting gauge, which
    // is therefore not fixed at construction.
    SelectedCharacter = 2;
    Record::ClearTrace();
    Steps(1);
    // The fade-in covers the field and then the frame picture.
    int fades = 0;
    for (const auto& e : Record::TraceOf("PlatSprite::QueueQuadRotated")) {
        fades += (e.handle == Sprite(kPicFade)) ? 1 : 0;
    }
    EXPECT_EQ(fades, 2);
    // The gauge loses a sixtieth per frame: 600 - 1/60 prints as 599.98, and after 60 frames
    // exactly one unit is gone, hence 599.00 at the end of this test.
    EXPECT_EQ(Texts("Plat3D::PrintText").front(), "599.98");  // character 2 starts at 600
    Steps(9);
    Record::ClearTrace();
    Steps(1);  // frame 11: the streak of frame 10 falls, drawn with the bullet picture
    int streaks = 0;
    for (const auto& e : Record::TraceOf("PlatSprite::QueueQuadRotated")) {
        // Argument 10 is the rotation. 32768 is the spin of a falling streak and tells it apart
        // from other quads drawn with the bullet picture.
        if (e.handle == Sprite(kPicBullet) && e.args[10] == 32768) {
            ++streaks;
        }
    }
    EXPECT_EQ(streaks, 1);
    Steps(48);
    Record::ClearTrace();
    Steps(1);  // frame 60: the three title parts
    int titles = 0;
    for (const auto& e : Record::TraceOf("PlatSprite::QueueQuadRotated")) {
        titles += (e.handle == Sprite(kPicStageTitle1) || e.handle == Sprite(kPicStageTitle2) ||
                   e.handle == Sprite(kPicStageTitle3))
                      ? 1
                      : 0;
    }
    EXPECT_GE(titles, 3);
    // The trace was cleared after frame 59, so the music stream is opened during frame 60 itself,
    // and just once.
    EXPECT_EQ(Texts("PlatSound::CreateOggVorbisStreamFromFile"), std::vector<std::string>{"ogg\\1-1.ogg"});
    EXPECT_EQ(Texts("Plat3D::PrintText").front(), "599.00");
}

TEST_F(StageTest, StageRunsToItsClear) {
    // The first step makes this 7799 and the second 7800, the frame that sets the cleared flag.
    // The large gauge keeps a game over from coming first.
    S().status.frameCount = 7798;
    S().status.timeLeft = 1000.0;
    EXPECT_EQ(Steps(1), 0);
    EXPECT_EQ(S().status.flags[kFlagCleared], 0);
    EXPECT_EQ(Steps(1), 0);  // frame 7800
    EXPECT_EQ(S().status.flags[kFlagCleared], 1);
    const auto before = Texts("Plat3D::PrintText");
    EXPECT_EQ(std::count(before.begin(), before.end(), "GAME CLEAR"), 0);
    Record::ClearTrace();
    // The frame that sets the flag does not print the text yet. The 239 steps after it print it
    // once each and return 0; the 240th returns 3.
    for (int i = 1; i < 240; ++i) {
        ASSERT_EQ(S().Step(), 0) << i;
    }
    const auto texts = Texts("Plat3D::PrintText");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "GAME CLEAR"), 239);
    EXPECT_EQ(S().Step(), 3);
}

TEST_F(StageTest, ClearWinsOverAnEmptyGauge) {
    S().status.frameCount = 7900;
    S().status.flags[kFlagCleared] = 1;
    // One short of the 240 frames that end a cleared stage, so both endings are due in the same
    // step. The clear has to win: result 3, and the game over flag stays 0.
    S().status.counters[kCounterClearFrames] = 239;
    S().status.timeLeft = -5.0;
    EXPECT_EQ(S().Step(), 3);
    EXPECT_EQ(S().status.flags[kFlagGameOver], 0);
}

TEST_F(StageTest, EmptyGaugeEndsTheStageWithTheGameOverFigure) {
    Steps(100);
    ASSERT_EQ(S().player.active, 1);
    S().player.x = 500.0;
    S().player.y = 400.0;
    S().player.invincibleFrames = 1000;  // keep the waves from moving it
    // Less than the 1/60 a frame costs, so the next step takes it to about -0.007. That is printed
    // as -0.01 before the gauge is held at zero, which is why the first text differs from the 240
    // that follow.
    S().status.timeLeft = 0.01;
    Record::ClearTrace();
    EXPECT_EQ(S().Step(), 0);
    EXPECT_EQ(S().status.flags[kFlagGameOver], 1);
    EXPECT_EQ(S().player.active, 0);
    int figures = 0;
    for (const Actor& a : S().actors) {
        if (a.active != 0 && a.kind == kActorGameOverFigure) {
            ++figures;
            // The figure takes over the player's y at the moment the gauge runs out.
            EXPECT_EQ(a.y, 400.0);
        }
    }
    EXPECT_EQ(figures, 1);
    EXPECT_EQ(Count("PlatSound::Stop"), 1);
    for (int i = 1; i < 240; ++i) {
        ASSERT_EQ(S().Step(), 0) << i;
        EXPECT_EQ(S().status.TimeLeft(), 0.0);
        EXPECT_EQ(S().player.active, 0);
    }
    EXPECT_EQ(S().Step(), 1);
    // One stop in the step that ends the game and one in each of the 240 after it: the call
    // repeats for as long as the game over lasts.
    EXPECT_EQ(Count("PlatSound::Stop"), 241);
    figures = 0;
    for (const Actor& a : S().actors) {
        // Active is left out on purpose here, so a second figure that had already come and gone
        // would still be counted by the kind left in its slot.
        figures += (a.kind == kActorGameOverFigure) ? 1 : 0;
    }
    EXPECT_EQ(figures, 1);
    const auto texts = Texts("Plat3D::PrintText");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "GAME OVER"), 240);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), " 0.00"), 240);
    EXPECT_EQ(texts.front(), "-0.01");
}

TEST_F(StageTest, RecordsSpawnedIntoLaterSlotsAreUpdatedInTheSamePass) {
    // The cut-in lands in slot 0, and its caption and first streak in slots 1 and 2. The pass
    // walks upwards and reaches them after they appear, so their timers already read 1.
    SpawnActor(600.0, 1.0, kActorCutIn, 0, 0);
    S().UpdateObjects();
    EXPECT_EQ(S().actors[1].kind, kActorCaption);
    EXPECT_EQ(S().actors[1].timer, 1);
    EXPECT_EQ(S().actors[2].kind, kActorCutInStreak);
    EXPECT_EQ(S().actors[2].timer, 1);
}

TEST_F(StageTest, RecordsSpawnedIntoEarlierSlotsWaitForTheNextPass) {
    for (int i = 0; i < 30; ++i) {
        S().actors[i].active = 1;
        S().actors[i].kind = 0;  // inert
    }
    SpawnActor(600.0, 1.0, kActorCutIn, 0, 0);
    ASSERT_EQ(S().actors[30].kind, kActorCutIn);
    // Opens a slot the pass has gone by when the cut-in in slot 30 spawns. The caption takes it as
    // the lowest free one and stays at timer 0, while the streak goes to slot 31 and is updated at
    // once.
    S().actors[5].active = 0;
    S().UpdateObjects();
    EXPECT_EQ(S().actors[5].kind, kActorCaption);
    EXPECT_EQ(S().actors[5].timer, 0);
    EXPECT_EQ(S().actors[31].kind, kActorCutInStreak);
    EXPECT_EQ(S().actors[31].timer, 1);
}

TEST_F(StageTest, BoundsClearedActorStillRunsItsUpdate) {
    // This x lies outside the field, so the pass clears active. The timer still reaches 1, because
    // clearing the record does not skip its update in that pass.
    SpawnActor(900.5, 300.0, kActorAfterimage, 0, 0);
    S().UpdateObjects();
    EXPECT_EQ(S().actors[0].active, 0);
    EXPECT_EQ(S().actors[0].timer, 1);
}

TEST_F(StageTest, KeysFillTheInputFlags) {
    struct Case {
        int key;
        int flag;
    };
    const Case cases[] = {{kKeyC, kInputC},       {kKeyV, kInputV},         {kKeyZ, kInputShot},
                          {kKeyX, kInputBomb},    {kKeyDown, kInputDown},   {kKeyRight, kInputRight},
                          {kKeyLeft, kInputLeft}, {kKeyUp, kInputUp}};
    for (const Case& c : cases) {
        // Without this the key of the previous case would stay down and a second flag would be
        // set.
        Record::ReleaseAllKeys();
        Record::SetKey(c.key, true);
        S().PollInput();
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(InputFlags[i], i == c.flag ? 1u : 0u) << c.key;
        }
    }
    // Flags are written anew by each poll, so letting go of a key brings its flag back to 0.
    Record::ReleaseAllKeys();
    S().PollInput();
    for (std::uint32_t flag : InputFlags) {
        EXPECT_EQ(flag, 0u);
    }
}

TEST_F(StageTest, JoystickReplacesTheKeyboard) {
    struct Case {
        std::int32_t x, y;
        std::uint8_t buttons[4];
        std::uint32_t flags[8];  // C V shot bomb down right left up
    };
    // The stick counts only beyond 21845 in either direction: 21845 gives nothing and 21846 sets a
    // flag. In the last row just the third button, holding 1, registers, as C; the values 2 and
    // 0x80 do not count as pressed.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {21845, -21845, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {21846, 21846, {0, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 0, 0}},
        {-21846, -21846, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1}},
        {0, 0, {1, 1, 1, 1}, {1, 1, 1, 1, 0, 0, 0, 0}},
        {0, 0, {2, 0x80, 1, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Both keys stay down through all the cases, yet the first row expects no flags: while a
    // joystick is present the keyboard is not mixed in. Once it is removed, the same two keys show
    // up again.
    Record::SetKey(kKeyZ, true);
    Record::SetKey(kKeyLeft, true);
    for (const Case& c : cases) {
        PadState pad{};
        pad.x = c.x;
        pad.y = c.y;
        std::memcpy(pad.buttons, c.buttons, 4);
        Record::SetJoystick(&pad);
        S().PollInput();
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(InputFlags[i], c.flags[i]) << c.x << "," << c.y << " flag " << i;
        }
    }
    Record::SetJoystick(nullptr);
    S().PollInput();
    EXPECT_EQ(InputFlags[kInputShot], 1u);
    EXPECT_EQ(InputFlags[kInputLeft], 1u);
}

TEST_F(StageTest, InputPolledAtTheEndOfAFrameMovesThePlayerInTheNext) {
    Steps(60);
    ASSERT_EQ(S().player.active, 1);
    const double x = S().player.x;
    Record::SetKey(kKeyLeft, true);
    Steps(1);  // polled at the end of this frame
    EXPECT_EQ(S().player.x, x);
    Steps(1);
    EXPECT_LT(S().player.x, x);
}

TEST_F(StageTest, EmptyAssetFolderRunsSilently) {
    Record::Reset();
    // Has to be set before the stage is rebuilt, since the constructor is what loads the pictures.
    Record::SetFileRoot(MakeAssetFolder("frame-empty-assets", {}));
    stage.reset();
    stage = std::make_unique<StageScene>();
    for (const StagePicture& p : S().pictures) {
        EXPECT_EQ(p.texture, kInvalidHandle);
    }
    S().status.timeLeft = 1000.0;
    // Goes well past frame 60, where the music would start, so the failed stream is covered too.
    // Steps hands back the last result, that of frame 200.
    EXPECT_EQ(Steps(200), 0);
    EXPECT_EQ(S().currentMusic, kInvalidHandle);
    EXPECT_EQ(S().status.Frame(), 200);
    // TearDown leaves the file root alone, so the test puts it back itself.
    Record::SetFileRoot("");
}

}  // namespace
