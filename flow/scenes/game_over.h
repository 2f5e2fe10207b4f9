#pragma once
// Scene 5, after a lost stage or the ending: decides on its first frame
// whether LastScore ranks, takes a six-letter name if it does, and shows the
// ranking list; accept leaves for the title once the name is saved.
#include <cstdint>

#include "common/pad_state.h"
#include "flow/ranking.h"
#include "flow/scenes/screen_common.h"
#include "platform/platform.h"
#include "stage/actor.h"
#include "stage/stage_tables.h"

enum EntryState : std::int32_t {
    kEntryFirstFrame = 0,
    kEntryRanked = 1,
    kEntryNotRanked = 2,
};

// nameCursor 0 to 5 is the letter being edited; then:
constexpr std::int32_t kNameLetters = 6;
constexpr std::int32_t kNameFinished = 6;  // inserted on the next frame
constexpr std::int32_t kNameSaved = 7;     // accept leaves

class GameOverScene {
public:
    GameOverScene();
    ~GameOverScene();
    GameOverScene(const GameOverScene&) = delete;
    GameOverScene& operator=(const GameOverScene&) = delete;

    // 2 to stay, 3 to leave for the title.
    std::int32_t Step();

    PadState pad{};
    Actor actors[kScreenActorCount];  // left idle by this screen
    RecordBase empty;
    RankingTable rankingTable;
    std::int32_t inputDelay = 0;
    std::int32_t entryState = kEntryFirstFrame;
    std::int32_t nameCursor = 0;
    char entryName[kNameLetters + 1] = "AAAAAA";
    PlatHandle gameOverTexture;
    PlatHandle gameOverSprite;

private:
    void Qualify();
    void DrawEntry();
    void DrawNotRanked();
    void DrawRankingList();
    std::int32_t HandleInput();
    void StepLetter(bool forward);
};
