#pragma once
// A scripted player for whole runs of Main on the record device. It runs
// inside the frame hook: it notes every change of scene, presses the keys a
// player would press on each screen (counted from the screen's first step),
// flies the stage with a simple autopilot, and stops the run with a loud
// failure when a screen outstays its budget.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "common/globals.h"
#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "stage/stage_scene.h"
#include "tests/support/test_files.h"

namespace E2e {

constexpr int kKeyZ = 44;
constexpr int kKeyX = 45;
constexpr int kKeyC = 46;
constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kAllKeys[] = {kKeyZ, kKeyX, kKeyC, kKeyUp, kKeyDown, kKeyLeft, kKeyRight};

inline const char* SceneName(int scene) {
    static const char* const names[] = {"title", "title transition", "character select",
                                        "ending", "stage", "game over"};
    return scene >= 0 && scene <= 5 ? names[scene] : "unknown scene";
}

// The stage object Main is stepping: CurrentStatus points at its status.
static_assert(std::is_standard_layout_v<StageScene>, "the stage is found from its status");
inline StageScene& CurrentStage() {
    return *reinterpret_cast<StageScene*>(reinterpret_cast<char*>(CurrentStatus) - offsetof(StageScene, status));
}

// Keys for a name on the ranking screen: each letter reached by the shorter
// way round A..Z and space, then accept. After the sixth accept the name is
// inserted on the next frame; the closing accept leaves to the title.
inline std::vector<int> NameKeys(const std::string& name) {
    std::vector<int> keys;
    for (char c : name) {
        const int index = c == ' ' ? 26 : c - 'A';
        if (index <= 13) {
            keys.insert(keys.end(), static_cast<std::size_t>(index), kKeyUp);
        } else {
            keys.insert(keys.end(), static_cast<std::size_t>(27 - index), kKeyDown);
        }
        keys.push_back(kKeyZ);
    }
    keys.push_back(kKeyZ);
    return keys;
}

// What the stage part of a run does about its end.
enum class StageEnd {
    kNatural,    // only the autopilot: the gauge runs out in its own time
    kCutGauge,   // the gauge is cut to cutGaugeTo seconds at stage step cutGaugeAt
    kBeatBosses, // the bosses are worn down through their own damage path
};

struct SceneVisit {
    int firstFrame;  // the frame in which the scene's first step ran
    int scene;
};

// Frame numbers here are those of Record: a hook called with frame f comes
// before the (f+1)-th frame.
class Driver {
public:
    // The run.
    int character = 2;  // 1 to 3
    bool skipTransition = true;
    bool cancelSelect = false;
    StageEnd stageEnd = StageEnd::kCutGauge;
    int cutGaugeAt = 600;
    double cutGaugeTo = 2.0;
    int bombAt = 300;  // stage step of a tap on X (-1: none)
    bool keepGaugeUp = false;  // tops the gauge up while the bosses are worn down
    bool randomKeys = false;   // screens and stage on random keys (the soak)
    bool joystick = false;     // the same presses on joystick 0, keys left alone
    std::vector<int> rankingKeys = NameKeys("BBAAAZ");
    // Called at every hook before the keys are set: frame, scene, its step.
    std::function<void(int frame, int scene, int step)> check;

    // What was seen.
    std::vector<SceneVisit> visits;
    int hits = 0;
    int kills = 0;
    int items = 0;
    int bombs = 0;
    bool stalled = false;

    void Hook(int frame) {
        const int scene = CurrentScene;
        if (visits.empty() || scene != visits.back().scene) {
            visits.push_back({frame + 1, scene});
            entered_ = frame;
            OnEnter(scene);
        }
        const int step = frame - entered_;
        if (scene == kSceneStage) {
            WatchStage();
        }
        if (check) {
            check(frame, scene, step);
        }
        if (step > Budget(scene)) {
            ADD_FAILURE() << "frame " << frame << ": the " << SceneName(scene) << " still runs after " << step
                          << " steps";
            stalled = true;
            Record::PostQuit();
        }
        Press(frame, scene, step);
        Apply(scene);
        Record::ClearTrace();
    }

    // First frame of the n-th visit of a scene (counting from 0), or -1.
    int FirstFrameOf(int scene, int n = 0) const {
        for (const SceneVisit& v : visits) {
            if (v.scene == scene && n-- == 0) {
                return v.firstFrame;
            }
        }
        return -1;
    }
    std::string Course() const {
        std::string s;
        for (const SceneVisit& v : visits) {
            s += std::to_string(v.firstFrame) + ":" + SceneName(v.scene) + " ";
        }
        return s;
    }

private:
    static int Budget(int scene) {
        switch (scene) {
            case kSceneTitle: return 200;
            case kSceneTitleTransition: return 400;
            case kSceneCharacterSelect: return 800;
            case kSceneStage: return 60000;
            case kSceneEnding: return 400;
            default: return 2000;
        }
    }

    void OnEnter(int scene) {
        if (scene == kSceneStage) {
            lastInvincible_ = 0;
            lastScore_ = 0;
            gaugeCut_ = false;
        }
        soundsSeen_ = Record::PlayedSounds().size();
    }

    void SetKeys(std::initializer_list<int> down) {
        for (int key : kAllKeys) {
            bool d = false;
            for (int k : down) {
                d = d || k == key;
            }
            Key(key, d);
        }
    }

    void Key(int key, bool down) { held_[key] = down; }

    // The held keys to the device: as keys, or as joystick 0 with the
    // buttons and axes each scene reads for the same actions.
    void Apply(int scene) {
        if (!joystick) {
            for (const auto& [key, down] : held_) {
                Record::SetKey(key, down);
            }
            return;
        }
        const bool stage = scene == kSceneStage;
        auto held = [this](int key) { return held_[key]; };
        pad_ = PadState{};
        pad_.x = held(kKeyLeft) ? -65535 : held(kKeyRight) ? 65535 : 0;
        // The stage's stick is up for up; the name entry steps a letter
        // forward with the stick pushed down, as with the Up arrow.
        const int up = stage ? -65535 : 65535;
        pad_.y = held(kKeyUp) ? up : held(kKeyDown) ? -up : 0;
        pad_.buttons[0] = held(kKeyZ) ? 1 : 0;
        pad_.buttons[stage ? 1 : 2] = held(kKeyX) ? 1 : 0;
        pad_.buttons[stage ? 2 : 1] = held(kKeyC) ? 1 : 0;
        Record::SetJoystick(&pad_);
    }

    // One key tapped at each listed step, all others released.
    void Taps(int step, const std::map<int, int>& taps) {
        auto it = taps.find(step);
        if (it == taps.end()) {
            SetKeys({});
        } else {
            SetKeys({it->second});
        }
    }

    // Its own generator, so that the game's rand() draws stay the game's.
    void RandomKeys() {
        for (int key : kAllKeys) {
            if (random_() % 8 == 0) {
                Key(key, random_() % 2 == 0);
            }
        }
    }

    void Press(int frame, int scene, int step) {
        (void)frame;
        if (randomKeys && scene != kSceneStage) {
            RandomKeys();
            return;
        }
        switch (scene) {
            case kSceneTitle:
                Taps(step, {{13, kKeyZ}});
                break;
            case kSceneTitleTransition:
                Taps(step, skipTransition ? std::map<int, int>{{9, kKeyZ}} : std::map<int, int>{});
                break;
            case kSceneCharacterSelect: {
                if (cancelSelect) {
                    Taps(step, {{14, kKeyX}});
                    break;
                }
                std::map<int, int> taps{{44, kKeyZ}, {74, kKeyZ}};
                if (character == 2) {
                    taps[14] = kKeyRight;
                } else if (character == 3) {
                    taps[14] = kKeyLeft;
                }
                Taps(step, taps);
                break;
            }
            case kSceneStage:
                FlyStage(step);
                break;
            case kSceneEnding:
                Taps(step, {{40, kKeyZ}});
                break;
            case kSceneGameOver: {
                std::map<int, int> taps;
                for (std::size_t i = 0; i < rankingKeys.size(); ++i) {
                    taps[10 + 12 * static_cast<int>(i)] = rankingKeys[i];
                }
                Taps(step, taps);
                break;
            }
            default:
                SetKeys({});
                break;
        }
    }

    // Counts what happened in the frame just run.
    void WatchStage() {
        StageScene& s = CurrentStage();
        if (s.player.invincibleFrames > lastInvincible_) {
            ++hits;
        }
        lastInvincible_ = s.player.invincibleFrames;
        const std::vector<Record::PlayedSound>& played = Record::PlayedSounds();
        const std::uint32_t item = Core::DeviceSoundOf(Core::SoundHandleOf("snd13.wav"));
        const std::uint32_t bomb = Core::DeviceSoundOf(Core::SoundHandleOf("snd07.wav"));
        for (std::size_t i = soundsSeen_; i < played.size(); ++i) {
            items += played[i].sound == item && item != 0 ? 1 : 0;
            bombs += played[i].sound == bomb && bomb != 0 ? 1 : 0;
        }
        soundsSeen_ = played.size();
        if (s.status.score > lastScore_) {
            ++kills;
        }
        lastScore_ = s.status.score;
    }

    void FlyStage(int step) {
        StageScene& s = CurrentStage();
        if (randomKeys) {
            RandomKeys();
        } else {
            Autopilot(s, step);
        }
        if (stageEnd == StageEnd::kCutGauge && step == cutGaugeAt) {
            // From here on the craft only waits, so that nothing adds time.
            s.status.timeLeft = std::min(s.status.timeLeft, cutGaugeTo);
            gaugeCut_ = true;
        }
        if (gaugeCut_) {
            SetKeys({});
        }
        if (stageEnd == StageEnd::kBeatBosses) {
            WearDownBosses(s);
        }
    }

    // Shoots all the time; goes for the nearest item, else under the
    // lowest enemy; taps X once.
    void Autopilot(StageScene& s, int step) {
        const Player& p = s.player;
        double tx = 540.0;
        double ty = 480.0;
        double best = 1e18;
        for (const Item& item : s.items) {
            const double d = std::hypot(item.x - p.x, item.y - p.y);
            if (item.active != 0 && item.y > 200.0 && d < best) {
                best = d;
                tx = item.x;
                ty = std::max(item.y, 300.0);
            }
        }
        if (best == 1e18) {
            double lowest = -1e18;
            for (const Enemy& e : s.enemies) {
                if (e.active != 0 && e.y > lowest && e.x > 290.0 && e.x < 790.0 && e.y < 400.0) {
                    lowest = e.y;
                    tx = e.x;
                }
            }
        }
        const bool bomb = step == bombAt;
        Key(kKeyZ, true);
        Key(kKeyX, bomb);
        Key(kKeyC, false);
        Key(kKeyLeft, p.x > tx + 4.0);
        Key(kKeyRight, p.x < tx - 4.0);
        Key(kKeyUp, p.y > ty + 4.0);
        Key(kKeyDown, p.y < ty - 4.0);
    }

    // The bosses take damage through their own path, as the collision pass
    // gives it: the first boss dies at once; the final boss is worn down
    // phase by phase until its death sequence, which it then plays out.
    void WearDownBosses(StageScene& s) {
        for (Enemy& e : s.enemies) {
            if (e.active == 0) {
                continue;
            }
            if (e.kind == 101) {
                e.TakeDamage(e.hp);
            } else if (e.kind == 102 && e.phase < 6 && e.hp > 8000) {
                e.TakeDamage(25);
            }
        }
        if (keepGaugeUp && s.status.flags[kFlagGaugeFrozen] == 0 && s.status.timeLeft < 300.0) {
            s.status.timeLeft = 300.0;
        }
    }

    int entered_ = 0;
    int lastInvincible_ = 0;
    int lastScore_ = 0;
    bool gaugeCut_ = false;
    std::mt19937 random_{20261221};
    std::map<int, bool> held_;
    PadState pad_{};
    std::size_t soundsSeen_ = 0;
};

// A run of Main in a folder of its own, which is also the current directory
// (the ranking file lies beside the program), with the placeholder assets
// when the generator is built, else only the sound effects.
class MainRun : public ::testing::Test {
protected:
    MainRun() : folder_("e2e") {}
    void SetUp() override {
        ASSERT_TRUE(getcwd(cwd_, sizeof cwd_) != nullptr);
        const std::string generator = std::filesystem::absolute("../tools/stg_assets").string();
        if (std::filesystem::exists(generator)) {
            ASSERT_EQ(std::system((generator + " '" + folder_.Path() + "' > /dev/null").c_str()), 0);
            assets_ = true;
        } else {
            for (int i = 0; i < kSoundEffectCount; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "snd%02d.wav", i);
                ASSERT_TRUE(folder_.Write(name, TestSupport::WavBytes(100)));
            }
        }
        ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
        Fresh();
    }
    void TearDown() override {
        Record::Reset();
        Record::SetFileRoot("");
        EXPECT_EQ(chdir(cwd_), 0);
    }
    // A fresh device for the next run of the program in the same folder.
    void Fresh() {
        Record::Reset();
        Record::SetFileRoot(folder_.Path());
        Record::SetTraceLimit(400000);
        CurrentScene = kSceneTitle;
        SelectedCharacter = 1;
        LastScore = 0;
        for (std::uint8_t& f : SoundRequest) {
            f = 0;
        }
    }
    // Runs the program with the driver in the hook until it ends.
    std::uint32_t Run(Driver& driver, int maxFrames = 80000) {
        Record::SetFrameHook([&driver](int frame) { driver.Hook(frame); });
        Record::EndAfterFrames(maxFrames);
        return static_cast<std::uint32_t>(PlatRunGame(0, nullptr));
    }
    // The items of the log's leak report ("" when it is empty).
    std::string LeakReport() const {
        const std::string log = folder_.Read("debug.html");
        const std::size_t at = log.find("<ul class=\"leaks\">");
        if (at == std::string::npos) {
            return "no leak report in debug.html";
        }
        const std::string list = log.substr(at, log.find("</ul>", at) - at);
        return list.find("<li") == std::string::npos ? "" : list;
    }

    TestSupport::TempFolder folder_;
    bool assets_ = false;  // the placeholder pictures and music are there
    char cwd_[4096] = {};
};

}  // namespace E2e
