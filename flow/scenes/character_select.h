#pragma once
// Scene 2: the player steps through the three characters, opens a confirm
// dialog with accept and confirms with a second accept; a closing fade and
// the falling music lead on to the stage. Cancel while choosing goes back
// to the title. Every picture but the dialog is a menu-kind actor.
#include <cstdint>

#include "common/pad_state.h"
#include "flow/scenes/screen_common.h"
#include "platform/platform.h"
#include "stage/actor.h"
#include "stage/stage_tables.h"

enum SelectState : std::int32_t {
    kSelectChoosing = 0,
    kSelectDialog = 1,
    kSelectDecided = 2,
};

enum SelectPicture : int {
    kPictureNamePlate = 0,
    kPictureNameBanner,
    kPictureBand,
    kPictureDialog,
    kPictureFade,
    kPictureBackdrop,
    kPicturePanels,
    kPicturePortrait1,
    kPicturePortrait2,
    kPicturePortrait3,
    kSelectPictureCount,
};

struct SelectPictureHandles {
    PlatHandle texture;
    PlatHandle sprite;
};

class CharacterSelectScene {
public:
    CharacterSelectScene();
    ~CharacterSelectScene();
    CharacterSelectScene(const CharacterSelectScene&) = delete;
    CharacterSelectScene& operator=(const CharacterSelectScene&) = delete;

    // 1 to go on, 2 once the decided choice has faded out.
    std::int32_t Step();
    // 3 when cancel is taken while choosing, otherwise 1.
    std::int32_t Input();
    void Draw();

    PadState pad{};
    Actor actors[kScreenActorCount];
    RecordBase empty;
    std::int32_t inputDelay = 0;
    std::int32_t selectState = kSelectChoosing;
    // 0 before the first step, 1 once the pictures are set up, 2 once the
    // closing fade has started.
    std::int32_t setupPhase = 0;
    std::int32_t bgmVolume = 100;
    PlatHandle bgm;
    SelectPictureHandles pictures[kSelectPictureCount];

private:
    void SetUp();
    void KeepBandsScrolling();
    void FadeOut();
    void DrawActor(const Actor& actor);
    void DrawDialog();
    void ChangeCharacter(std::int32_t direction);
    void Accept();
    bool Cancel();
};
