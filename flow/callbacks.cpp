#include "flow/callbacks.h"

#include "common/globals.h"
#include "flow/scenes/character_select.h"
#include "flow/scenes/ending.h"
#include "flow/scenes/game_over.h"
#include "flow/scenes/title.h"
#include "flow/scenes/title_transition.h"
#include "platform/platform.h"
#include "stage/stage_scene.h"

namespace {

constexpr std::uint32_t kWorkMemoryBytes = 0x8000000;  // 128 MB
constexpr std::uint32_t kServicesAll = 7;              // Direct3D 1, input 2, sound 4
constexpr int kDepthFormat16 = 6;
constexpr std::uint32_t kClearTargetAndDepth = 3;

const char* const kEffectFiles[kSoundEffectCount] = {
    "snd00.wav", "snd01.wav", "snd02.wav", "snd03.wav", "snd04.wav", "snd05.wav",
    "snd06.wav", "snd07.wav", "snd08.wav", "snd09.wav", "snd10.wav", "snd11.wav",
    "snd12.wav", "snd13.wav", "snd14.wav", "snd15.wav", "snd16.wav", "snd17.wav",
};

// One object per scene, alive for the whole program. A scene that is left is
// replaced at once by a fresh object, so it starts clean when entered again.
struct Scenes {
    StageScene* stage;
    TitleCgScene* titleTransition;
    CharacterSelectScene* characterSelect;
    GameOverScene* gameOver;
    EndingScene* ending;
    TitleScene* title;
};

template <typename Scene>
void Replace(Scene*& scene) {
    delete scene;
    scene = new Scene();
}

void StepCharacterSelect(Scenes& scenes) {
    CharacterSelectScene& select = *scenes.characterSelect;
    if (select.Step() == 2) {
        CurrentScene = kSceneStage;
    } else if (select.Input() == 2) {
        CurrentScene = kSceneStage;
    }
    // The second input call is tested only for cancel.
    if (select.Input() == 3) {
        CurrentScene = kSceneTitle;
    }
    if (CurrentScene != kSceneCharacterSelect) {
        Replace(scenes.characterSelect);
    }
}

void StepCurrentScene(Scenes& scenes) {
    switch (CurrentScene) {
        case kSceneTitle:
            if (scenes.title->Step() == 3) {
                CurrentScene = kSceneTitleTransition;
                Replace(scenes.title);
            }
            break;
        case kSceneTitleTransition:
            if (scenes.titleTransition->Step() == 2) {
                CurrentScene = kSceneCharacterSelect;
                Replace(scenes.titleTransition);
            }
            break;
        case kSceneCharacterSelect:
            StepCharacterSelect(scenes);
            break;
        case kSceneEnding:
            if (scenes.ending->Step() == 3) {
                CurrentScene = kSceneGameOver;
                Replace(scenes.ending);
            }
            break;
        case kSceneStage: {
            const std::int32_t result = scenes.stage->Step();
            if (result == 1) {
                CurrentScene = kSceneGameOver;
                Replace(scenes.stage);
            } else if (result == 3) {
                CurrentScene = kSceneEnding;
                Replace(scenes.stage);
            }
            break;
        }
        case kSceneGameOver:
            if (scenes.gameOver->Step() == 3) {
                CurrentScene = kSceneTitle;
                Replace(scenes.gameOver);
            }
            break;
        default:
            break;
    }
}

// Plays each requested effect once, however often it was asked for this
// frame; flags 18 and 19 have no sound and are only cleared.
void PlayRequestedSounds(const PlatHandle (&effects)[kSoundEffectCount]) {
    for (int i = 0; i < kSoundRequestCount; ++i) {
        if (SoundRequest[i] != 0) {
            if (i < kSoundEffectCount) {
                PlatSound::Play(effects[i]);
            }
            SoundRequest[i] = 0;
        }
    }
}

}  // namespace

bool Init() {
    Plat::SetWorkMemory(kWorkMemoryBytes, 1);
    Plat::SetAppName("ＳＴＧ");
    Plat::SetScreenMode(800, 600, 1);
    Plat::ShowFrameRate();
    Plat::ShowStartupSteps(1);
    Plat::SetServices(kServicesAll);
    Plat::SetLogName("debug");
    return true;
}

bool HandleMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t /*lParam*/) {
    if (message == kMessageKeyDown && wParam == kVirtualKeyEscape) {
        Plat::RequestExit();
    }
    return true;
}

std::uint32_t Main(std::uint32_t /*instance*/, std::uint32_t /*showCommand*/) {
    if (!Plat::StartDevices()) {
        return Plat::Shutdown();
    }
    const PlatHandle depth = PlatSurface::CreateDepthStencil(800, 600, kDepthFormat16);
    Plat3D::UseDepthStencil(depth);
    // Without the Ogg player every music stream is the invalid handle, which
    // the sound calls ignore, so its result does not matter.
    PlatSound::LoadOggPlayer("OggPlayer.dll");
    PlatHandle effects[kSoundEffectCount];
    for (int i = 0; i < kSoundEffectCount; ++i) {
        effects[i] = PlatSound::CreateFromFile(kEffectFiles[i]);
    }

    Scenes scenes;
    scenes.stage = new StageScene();
    scenes.titleTransition = new TitleCgScene();
    scenes.characterSelect = new CharacterSelectScene();
    scenes.gameOver = new GameOverScene();
    scenes.ending = new EndingScene();
    scenes.title = new TitleScene();

    while (Plat::PumpMessages(0)) {
        Plat::WaitFrame(60);
        Plat3D::Present(0);
        Plat3D::Clear(kClearTargetAndDepth, 0xFF000000u, 1.0f, 0);
        StepCurrentScene(scenes);
        PlayRequestedSounds(effects);
    }
    // The scene objects go before the platform does, so that nothing of the
    // game outlives the run; Shutdown then releases what Main itself loaded.
    delete scenes.title;
    delete scenes.ending;
    delete scenes.gameOver;
    delete scenes.characterSelect;
    delete scenes.titleTransition;
    delete scenes.stage;
    return Plat::Shutdown();
}
