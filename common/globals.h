#pragma once
#include <cstdint>

// The few values the scenes share. Everything else stays inside its scene.
enum SceneId : std::int32_t {
    kSceneTitle = 0,
    kSceneTitleTransition = 1,
    kSceneCharacterSelect = 2,
    kSceneEnding = 3,
    kSceneStage = 4,
    kSceneGameOver = 5,
};

constexpr int kSoundRequestCount = 20;
constexpr int kSoundEffectCount = 18;  // flags 18 and 19 have no sound

extern std::int32_t CurrentScene;       // written only by Main
extern std::int32_t SelectedCharacter;  // 1 to 3, chosen on the select screen
extern std::int32_t LastScore;          // the stage's score, copied every frame
extern std::uint8_t SoundRequest[kSoundRequestCount];
