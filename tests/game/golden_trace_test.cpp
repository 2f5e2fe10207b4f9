// The golden trace: whole stages played through Main on the record device,
// for each character one run to the clear and one to a game over, with a
// hash of everything the game did in every frame. Any change that moves one
// bit of one frame (a position, a rand() draw, a platform call or its
// arguments, a corner of a drawn quad) fails it. The hashes are kept in
// tests/golden/stage_runs.txt: per run its frame count, its final hash and
// the hash of the run up to every 1000th frame, so that a mismatch names the
// first window of 1000 frames in which two runs part.
//
// Each frame's hash covers, in this order:
// - every entry of the device's trace (op, handle, the bits of each
//   argument, text) and every quad, text and sound that reached the device;
// - rand()'s state, read without drawing a number;
// - every field of every record of every pool of the newest stage object,
//   its player, status, dialogue box, music timeline and handles, its pointer
//   tables as slot numbers (the records' peers every 1000th frame), and the
//   globals the stage reads and writes.
//
// Re-recording (only for a change that is meant to change the game's
// frames): run the test binary itself, all runs in one process, with
//   STG_GOLDEN_WRITE=<path> ./golden_trace_test
// which plays the runs and writes their data to <path> instead of comparing;
// copy it over tests/golden/stage_runs.txt. STG_GOLDEN_FRAMES=<folder> also
// writes every frame's hash of each run to <folder>/<run>.txt, to diff two
// builds frame by frame once the window is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "common/globals.h"
#include "platform/core/core.h"
#include "platform/record/record.h"
#include "stage/bosses.h"
#include "stage/stage_scene.h"
#include "tests/game/e2e_driver.h"
#include "tests/support/test_files.h"

namespace {

// ------------------------------------------------------------------ the hash

// xxHash64's four lanes over a stream of 64-bit words, with its merge and
// final avalanche: fixed, portable and fast enough to take every field of
// every record in every frame. Words are gathered in a buffer and hashed a
// block at a time.
class Hasher {
public:
    [[gnu::always_inline]] void Word(std::uint64_t v) {
        buffer_[filled_++] = v;
        if (filled_ == kBufferWords) {
            Flush();
        }
    }

    // Bytes in groups of eight, little-endian whatever the machine, then
    // their count, so that "ab"+"c" and "a"+"bc" differ.
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w = 0;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(&w, p + i, 8);
            } else {
                for (int b = 7; b >= 0; --b) {
                    w = (w << 8) | p[i + static_cast<std::size_t>(b)];
                }
            }
            Word(w);
        }
        std::uint64_t tail = 0;
        for (std::size_t b = n; b > i; --b) {
            tail = (tail << 8) | p[b - 1];
        }
        Word(tail);
        Word(n);
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }

    // Fields one by one: never the padding between them.
    template <typename T>
    void Put(const T& v) {
        if constexpr (std::is_array_v<T>) {
            using E = std::remove_cv_t<std::remove_all_extents_t<T>>;
            if constexpr (sizeof(E) == 1 && std::is_integral_v<E>) {
                Bytes(&v, sizeof v);
            } else {
                for (const auto& e : v) {
                    Put(e);
                }
            }
        } else if constexpr (std::is_same_v<T, double>) {
            Word(std::bit_cast<std::uint64_t>(v));
        } else if constexpr (std::is_same_v<T, float>) {
            Word(std::bit_cast<std::uint32_t>(v));
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            Word(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
        } else {
            static_assert(sizeof(T) == 0, "hash this type field by field");
        }
    }
    template <typename... T>
    void Fields(const T&... v) {
        (Put(v), ...);
    }

    std::uint64_t Value() {
        Flush();
        std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
        for (std::size_t i = 0; i < tail_; ++i) {
            lanes[i] = Round(lanes[i], pendingTail_[i]);
        }
        std::uint64_t h = Rotl(lanes[0], 1) + Rotl(lanes[1], 7) + Rotl(lanes[2], 12) + Rotl(lanes[3], 18);
        for (std::uint64_t lane : lanes) {
            h = (h ^ Round(0, lane)) * kPrime1 + kPrime4;
        }
        h += count_ * 8;
        h ^= h >> 33;
        h *= kPrime2;
        h ^= h >> 29;
        h *= kPrime3;
        h ^= h >> 32;
        return h;
    }

private:
    static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
    static constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
    static constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
    static constexpr std::size_t kBufferWords = 1024;
    static std::uint64_t Rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
    static std::uint64_t Round(std::uint64_t lane, std::uint64_t v) { return Rotl(lane + v * kPrime2, 31) * kPrime1; }

    // The buffered words, after the up to three that the last block left
    // over, go through the lanes in turn, four at a time.
    void Flush() {
        std::size_t i = 0;
        while (tail_ > 0 && tail_ < 4 && i < filled_) {
            pendingTail_[tail_++] = buffer_[i++];
        }
        if (tail_ == 4) {
            for (int k = 0; k < 4; ++k) {
                lanes_[k] = Round(lanes_[k], pendingTail_[k]);
            }
            tail_ = 0;
        }
        std::uint64_t l0 = lanes_[0], l1 = lanes_[1], l2 = lanes_[2], l3 = lanes_[3];
        for (; i + 4 <= filled_; i += 4) {
            l0 = Round(l0, buffer_[i]);
            l1 = Round(l1, buffer_[i + 1]);
            l2 = Round(l2, buffer_[i + 2]);
            l3 = Round(l3, buffer_[i + 3]);
        }
        lanes_[0] = l0;
        lanes_[1] = l1;
        lanes_[2] = l2;
        lanes_[3] = l3;
        while (i < filled_) {
            pendingTail_[tail_++] = buffer_[i++];
        }
        count_ += filled_;
        filled_ = 0;
    }

    std::uint64_t lanes_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    std::uint64_t buffer_[kBufferWords];
    std::size_t filled_ = 0;
    std::uint64_t pendingTail_[4] = {};
    std::size_t tail_ = 0;
    std::uint64_t count_ = 0;
};

// The records as they stand today. A record that gains or loses a field
// must be hashed with it: these sizes fail the build until it is.
static_assert(sizeof(Enemy) == 1032, "Enemy changed: hash its fields below");
static_assert(sizeof(EnemyBullet) == 120, "EnemyBullet changed: hash its fields below");
static_assert(sizeof(PlayerShot) == 160, "PlayerShot changed: hash its fields below");
static_assert(sizeof(Guard) == 120, "Guard changed: hash its fields below");
static_assert(sizeof(Actor) == 1736, "Actor changed: hash its fields below");
static_assert(sizeof(Item) == 112, "Item changed: hash its fields below");
static_assert(sizeof(Player) == 120, "Player changed: hash its fields below");
static_assert(sizeof(StageStatus) == 104, "StageStatus changed: hash its fields below");
static_assert(sizeof(DialogueBox) == 10072, "DialogueBox changed: hash its fields below");

void HashRecord(Hasher& h, const Enemy& e) {
    h.Fields(e.scoreValue, e.work, e.childCount, e.spareWords2to4, e.phase, e.phaseStart, e.phaseLength,
             e.spareWords8to17, e.explosionSteps, e.spareWord19, e.slot, e.parent, e.spawnArg, e.strength, e.x,
             e.y, e.drawW, e.drawH, e.hitW, e.hitH, e.vx, e.vy, e.ax, e.ay, e.active, e.frame, e.fireTimer, e.hp,
             e.heading, e.spin, e.kind, e.srcH, e.srcW, e.srcX, e.srcY, e.alpha);
}
void HashRecord(Hasher& h, const EnemyBullet& b) {
    h.Fields(b.variant, b.slot, b.x, b.y, b.drawW, b.drawH, b.hitW, b.hitH, b.vx, b.vy, b.ax, b.ay, b.active,
             b.kind, b.timer, b.damage, b.alpha, b.spin, b.srcW, b.srcH, b.srcX, b.srcY);
}
void HashRecord(Hasher& h, const PlayerShot& s) {
    h.Fields(s.work, s.slot, s.variant, s.x, s.y, s.drawW, s.drawH, s.hitW, s.hitH, s.srcW, s.srcH, s.srcX,
             s.srcY, s.vx, s.vy, s.ax, s.ay, s.active, s.kind, s.timer, s.alpha, s.damage, s.pierce, s.spin);
}
void HashRecord(Hasher& h, const Guard& g) {
    h.Fields(g.spawnArg, g.mode, g.fireTimer, g.active, g.kind, g.timer, g.alpha, g.x, g.y, g.drawW, g.drawH,
             g.hitW, g.hitH, g.vx, g.vy, g.ax, g.ay, g.spin, g.srcH, g.srcW, g.srcX, g.srcY);
}
void HashRecord(Hasher& h, const Actor& a) {
    h.Fields(a.variant, a.parent, a.slot, a.x, a.y, a.drawW, a.drawH, a.vx, a.vy, a.ax, a.ay, a.active,
             a.timer, a.spin, a.kind, a.srcH, a.srcW, a.srcX, a.srcY, a.alpha, a.settled, a.leaving, a.spin2,
             a.spin3);
}
void HashRecord(Hasher& h, const Item& i) {
    h.Fields(i.slot, i.x, i.y, i.drawW, i.drawH, i.hitW, i.hitH, i.vx, i.vy, i.ax, i.ay, i.active, i.kind,
             i.timer, i.alpha, i.spin, i.srcW, i.srcH, i.srcX, i.srcY);
}
void HashRecord(Hasher& h, const Player& p) {
    h.Fields(p.active, p.characterType, p.x, p.y, p.drawW, p.drawH, p.hitW, p.hitH, p.vx, p.vy, p.speedX,
             p.speedY, p.srcW, p.srcH, p.srcX, p.srcY, p.shotCooldown, p.subCooldown, p.powerLevel,
             p.invincibleFrames, p.bombs, p.bombCooldown, p.appearFrames, p.alpha);
}
void HashRecord(Hasher& h, const StageStatus& s) {
    h.Fields(s.stageNumber, s.frameCount, s.timeLeft, s.score, s.displayedScore, s.flags, s.counters);
}
void HashRecord(Hasher& h, const DialogueBox& d) {
    h.Fields(d.scriptLines, d.windowText);
    for (const DialogueWindow& w : d.windows) {
        h.Fields(w.visible, w.fadingIn, w.fadingOut);
    }
    h.Fields(d.windowX, d.windowY, d.active, d.dialogueId, d.currentLine, d.windowAlpha);
}
void HashRecord(Hasher& h, const PadState& p) {
    h.Fields(p.x, p.y, p.z, p.rx, p.ry, p.rz, p.slider, p.pov, p.reserved, p.buttons);
}

template <typename R, int N>
void HashPool(Hasher& h, const R (&pool)[N]) {
    for (const R& r : pool) {
        HashRecord(h, r);
    }
}

// A pointer as the slot it names in pool: -1 outside it, -2 for none.
template <typename R, int N>
std::int64_t SlotOf(const R* p, const R (&pool)[N]) {
    if (p == nullptr) {
        return -2;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto base = reinterpret_cast<std::uintptr_t>(&pool[0]);
    if (at < base || at >= base + sizeof pool || (at - base) % sizeof(R) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>((at - base) / sizeof(R));
}
template <typename R, int N, int M>
void HashTable(Hasher& h, R* const (&table)[M], const R (&pool)[N]) {
    for (const R* p : table) {
        h.Put(SlotOf(p, pool));
    }
}

void HashStage(Hasher& h, const StageScene& s, bool withPeers) {
    h.Fields(s.music.requestCode, s.music.volume);
    HashPool(h, s.enemies);
    HashRecord(h, s.status);
    HashRecord(h, s.player);
    HashPool(h, s.enemyBullets);
    HashPool(h, s.playerShots);
    HashPool(h, s.guards);
    HashPool(h, s.actors);
    HashPool(h, s.items);
    HashRecord(h, s.dialogue);
    HashRecord(h, s.pad);
    h.Fields(s.loopI, s.loopJ, s.screenWidth, s.screenHeight, s.musicStreams, s.currentMusic);
    for (const StagePicture& picture : s.pictures) {
        h.Fields(picture.texture, picture.sprite);
    }
    h.Fields(s.dialogueFontSprite, s.dialogueFont);
    h.Fields(s.statusPtr == &s.status, s.playerPtr == &s.player, s.dialoguePtr == &s.dialogue);
    HashTable(h, s.enemyTable, s.enemies);
    HashTable(h, s.enemyBulletTable, s.enemyBullets);
    HashTable(h, s.playerShotTable, s.playerShots);
    HashTable(h, s.guardTable, s.guards);
    HashTable(h, s.actorTable, s.actors);
    HashTable(h, s.itemTable, s.items);
    HashTable(h, EnemyTable, s.enemies);
    HashTable(h, EnemyBulletTable, s.enemyBullets);
    HashTable(h, PlayerShotTable, s.playerShots);
    HashTable(h, GuardTable, s.guards);
    HashTable(h, ActorTable, s.actors);
    HashTable(h, ItemTable, s.items);
    h.Fields(CurrentStatus == &s.status, CurrentDialogue == &s.dialogue);
    if (withPeers) {
        for (const Enemy& e : s.enemies) {
            HashTable(h, e.peers, s.enemies);
        }
        for (const Actor& a : s.actors) {
            HashTable(h, a.peers, s.actors);
        }
    }
}

void HashGlobals(Hasher& h) {
    h.Fields(CurrentScene, SelectedCharacter, LastScore, SoundRequest, InputFlags, Boss1Direction);
}

void HashTraceEntry(Hasher& h, const Record::TraceEntry& e) {
    h.Fields(e.frame, e.handle);
    h.Text(e.op);
    h.Put(e.args.size());
    for (double a : e.args) {
        h.Put(a);
    }
    h.Text(e.text);
}
void HashOutput(Hasher& h, const Record::DrawnQuad& q) {
    h.Fields(q.frame, q.texture, q.x, q.y, q.u, q.v, q.argb, q.blendMode);
}
void HashOutput(Hasher& h, const Record::DrawnText& t) {
    h.Fields(t.frame, t.glyphs, t.font, t.x, t.y, t.colour, t.background);
    h.Text(t.utf8);
}
void HashOutput(Hasher& h, const Record::PlayedSound& s) { h.Fields(s.frame, s.sound, s.looped); }

// What reached the device after frame `after`: the lists keep their newest
// entries at the end, each marked with its frame.
template <typename T>
void HashOutputSince(Hasher& h, const std::vector<T>& list, int after) {
    std::size_t from = list.size();
    while (from > 0 && list[from - 1].frame > after) {
        --from;
    }
    h.Put(list.size() - from);
    for (std::size_t i = from; i < list.size(); ++i) {
        HashOutput(h, list[i]);
    }
}

// glibc keeps rand()'s state in the buffer last handed to initstate or
// setstate. Swapping a scratch buffer in returns the current one without
// drawing a number, and swapping the current one back resumes it exactly
// where it was.
class RandState {
public:
    RandState() {
        char* current = initstate(1, scratch_, sizeof scratch_);
        setstate(current);
    }
    void HashInto(Hasher& h) {
        char* current = setstate(scratch_);
        std::int32_t words[32];
        std::memcpy(words, current, sizeof words);
        setstate(current);
        h.Put(words);
    }

private:
    alignas(8) char scratch_[128] = {};
};

// ----------------------------------------------------------------- the runs

enum class Ending { kClear, kGameOver };

struct RunPlan {
    int character;
    Ending ending;
    std::string Name() const {
        return "character" + std::to_string(character) + (ending == Ending::kClear ? "-clear" : "-gameover");
    }
};
void PrintTo(const RunPlan& plan, std::ostream* out) { *out << plan.Name(); }

struct RunResult {
    int frames = 0;
    std::uint64_t final = 0;
    std::map<int, std::uint64_t> checkpoints;  // frame -> hash of the run up to it
};

constexpr int kCheckpointEvery = 1000;
constexpr int kStageStepBudget = 30000;

// What a run did, to show that its script covers what the trace guards.
struct Seen {
    int hits = 0;
    int kills = 0;
    int bombs = 0;
    int items = 0;
    bool boss101 = false;
    bool boss102 = false;
    bool dialogue = false;
    bool gaugeToppedUp = false;
    int endScene = -1;
};

// The input of a run, chosen from the stage as it stands before each frame.
// Clear runs shoot at everything, fetch items and stand under the bosses;
// game-over runs fly into the nearest enemy or bullet until the gauge is
// gone. Both bomb at fixed steps, once holding X long enough for character
// 3's repeat, and let go of Z for a while.
class Pilot {
public:
    explicit Pilot(Ending ending) : ending_(ending) {}

    void Fly(StageScene& s, int step) {
        const Player& p = s.player;
        double tx = 540.0;
        double ty = 480.0;
        if (ending_ == Ending::kClear) {
            ChooseShootingSpot(s, &tx, &ty);
        } else {
            ChooseRammingSpot(s, &tx, &ty);
        }
        const bool shoot = step < 1500 || step >= 1560;
        const bool bomb = step == 400 || (step >= 2500 && step < 2660) || step == 3800 || step == 7400;
        Record::SetKey(E2e::kKeyZ, shoot);
        Record::SetKey(E2e::kKeyX, bomb);
        Record::SetKey(E2e::kKeyLeft, p.x > tx + 4.0);
        Record::SetKey(E2e::kKeyRight, p.x < tx - 4.0);
        Record::SetKey(E2e::kKeyUp, p.y > ty + 4.0);
        Record::SetKey(E2e::kKeyDown, p.y < ty - 4.0);
    }

private:
    static bool OnField(double x, double y) { return x > 290.0 && x < 790.0 && y > 0.0 && y < 600.0; }

    // A boss first, then the nearest item, then under the lowest enemy.
    static void ChooseShootingSpot(const StageScene& s, double* tx, double* ty) {
        const Player& p = s.player;
        for (const Enemy& e : s.enemies) {
            if (e.active != 0 && (e.kind == 101 || e.kind == 102) && OnField(e.x, e.y)) {
                *tx = e.x;
                *ty = std::max(e.y + 140.0, 200.0);
                return;
            }
        }
        double best = 1e18;
        for (const Item& item : s.items) {
            const double d = std::hypot(item.x - p.x, item.y - p.y);
            if (item.active != 0 && item.y > 200.0 && OnField(item.x, item.y) && d < best) {
                best = d;
                *tx = item.x;
                *ty = std::max(item.y, 300.0);
            }
        }
        if (best < 1e18) {
            return;
        }
        double lowest = -1e18;
        for (const Enemy& e : s.enemies) {
            if (e.active != 0 && e.y > lowest && OnField(e.x, e.y) && e.y < 400.0) {
                lowest = e.y;
                *tx = e.x;
            }
        }
    }

    // The nearest enemy or enemy bullet on the field.
    static void ChooseRammingSpot(const StageScene& s, double* tx, double* ty) {
        const Player& p = s.player;
        double best = 1e18;
        auto consider = [&](double x, double y) {
            const double d = std::hypot(x - p.x, y - p.y);
            if (OnField(x, y) && d < best) {
                best = d;
                *tx = x;
                *ty = y;
            }
        };
        for (const Enemy& e : s.enemies) {
            if (e.active != 0) {
                consider(e.x, e.y);
            }
        }
        for (const EnemyBullet& b : s.enemyBullets) {
            if (b.active != 0) {
                consider(b.x, b.y);
            }
        }
    }

    Ending ending_;
};

// One run of the program, from Main's start straight into the stage to the
// first frame after the stage has ended.
class GoldenRun {
public:
    GoldenRun(const RunPlan& plan, const std::string& folder) : plan_(plan), folder_(folder), pilot_(plan.ending) {}

    RunResult Play() {
        Record::Reset();
        Record::SetFileRoot(folder_);
        Record::SetTraceLimit(200000);
        // A fresh process: the stage's globals as the program starts, and
        // Main stepping the stage from its first frame.
        CurrentScene = kSceneStage;
        SelectedCharacter = plan_.character;
        LastScore = 0;
        Boss1Direction = 0;
        std::memset(SoundRequest, 0, sizeof SoundRequest);
        std::memset(InputFlags, 0, sizeof InputFlags);
        CurrentStatus = nullptr;
        CurrentDialogue = nullptr;
        Record::SetFrameHook([this](int frame) { Frame(frame); });
        Record::EndAfterFrames(kStageStepBudget + 10);
        PlatRunGame(0, nullptr);
        // What the shutdown did after the last frame.
        Hasher tail;
        HashDevice(tail);
        Chain(tail.Value());
        result_.final = chain_.Value();
        Record::SetFrameHook(nullptr);
        if (frameOut_ != nullptr) {
            std::fclose(frameOut_);
        }
        return result_;
    }

    void DumpFramesTo(const std::string& path) { frameOut_ = std::fopen(path.c_str(), "w"); }

    const Seen& seen() const { return seen_; }

private:
    void Frame(int frame) {
        Hasher h;
        h.Put(frame);
        HashDevice(h);
        randState_.HashInto(h);
        HashGlobals(h);
        if (CurrentStatus != nullptr) {
            HashStage(h, E2e::CurrentStage(), frame % kCheckpointEvery == 0);
        }
        Chain(h.Value());
        result_.frames = frame;
        if (frame > 0 && frame % kCheckpointEvery == 0) {
            result_.checkpoints[frame] = chain_.Value();
        }
        if (CurrentScene == kSceneStage) {
            Watch(E2e::CurrentStage());
            pilot_.Fly(E2e::CurrentStage(), frame);
            TopUpGauge(E2e::CurrentStage());
        } else if (seen_.endScene < 0) {
            seen_.endScene = CurrentScene;
            Record::PostQuit();
        }
    }

    void HashDevice(Hasher& h) {
        const std::vector<Record::TraceEntry>& trace = Record::Trace();
        h.Put(trace.size());
        for (const Record::TraceEntry& e : trace) {
            HashTraceEntry(h, e);
        }
        Record::ClearTrace();
        HashOutputSince(h, Record::DrawnQuads(), lastFrame_);
        HashOutputSince(h, Record::DrawnTexts(), lastFrame_);
        HashOutputSince(h, Record::PlayedSounds(), lastFrame_);
        lastFrame_ = Record::FramesRun();
    }

    void Chain(std::uint64_t frameHash) {
        chain_.Word(frameHash);
        if (frameOut_ != nullptr) {
            std::fprintf(frameOut_, "%d %016llx\n", result_.frames, static_cast<unsigned long long>(frameHash));
        }
    }

    // Counts what the frame just run did.
    void Watch(const StageScene& s) {
        seen_.hits += s.player.invincibleFrames > lastInvincible_ ? 1 : 0;
        lastInvincible_ = s.player.invincibleFrames;
        seen_.bombs += s.player.bombs < lastBombs_ ? 1 : 0;
        lastBombs_ = s.player.bombs;
        seen_.kills += s.status.score > lastScore_ ? 1 : 0;
        lastScore_ = s.status.score;
        for (const Enemy& e : s.enemies) {
            seen_.boss101 = seen_.boss101 || (e.active != 0 && e.kind == 101);
            seen_.boss102 = seen_.boss102 || (e.active != 0 && e.kind == 102);
        }
        seen_.dialogue = seen_.dialogue || s.dialogue.active != 0;
        const std::uint32_t pickUp = Core::DeviceSoundOf(Core::SoundHandleOf("snd13.wav"));
        const std::vector<Record::PlayedSound>& played = Record::PlayedSounds();
        for (; soundsSeen_ < played.size(); ++soundsSeen_) {
            seen_.items += played[soundsSeen_].sound == pickUp ? 1 : 0;
        }
    }

    // The script's only change to the game's state: a clear run that runs
    // low is given time through the status, so that it lives to see the
    // final boss out, as a better player would.
    void TopUpGauge(StageScene& s) {
        if (plan_.ending == Ending::kClear && s.status.flags[kFlagGaugeFrozen] == 0 && s.status.timeLeft < 60.0) {
            s.status.timeLeft += 120.0;
            seen_.gaugeToppedUp = true;
        }
    }

    RunPlan plan_;
    std::string folder_;
    Pilot pilot_;
    RandState randState_;
    Hasher chain_;
    RunResult result_;
    Seen seen_;
    int lastFrame_ = -1;
    int lastInvincible_ = 0;
    int lastBombs_ = 3;
    int lastScore_ = 0;
    std::size_t soundsSeen_ = 0;
    std::FILE* frameOut_ = nullptr;
};

// ------------------------------------------------------------ the assets

struct Picture {
    const char8_t* file;
    int width;
    int height;
};

// The stage's pictures at the sizes of their sheets; one flat colour each,
// since nothing the trace sees depends on the texels.
constexpr Picture kStagePictures[] = {
    {u8"tex/stagetitle1.bmp", 200, 40}, {u8"tex/stagetitle2.bmp", 450, 50}, {u8"tex/stagetitle3.bmp", 450, 120},
    {u8"tex/gage.bmp", 800, 512},       {u8"tex/alfa.bmp", 512, 512},       {u8"tex/画面構成.bmp", 800, 600},
    {u8"tex/fade04.bmp", 800, 600},     {u8"tex/bullet.bmp", 1024, 512},    {u8"tex2/ms.bmp", 512, 64},
    {u8"tex2/sun.bmp", 512, 64},        {u8"tex2/enemy0.bmp", 512, 64},     {u8"tex2/kame.bmp", 512, 64},
    {u8"tex2/moon.bmp", 512, 64},       {u8"tex2/HELL.bmp", 512, 64},       {u8"tex2/HANI.bmp", 512, 64},
    {u8"tex2/pan.bmp", 512, 64},        {u8"tex2/inv.bmp", 512, 64},        {u8"tex2/enemy6.bmp", 512, 64},
    {u8"tex2/star.bmp", 512, 64},       {u8"tex2/BOSS1.bmp", 128, 64},      {u8"tex2/boss2.bmp", 480, 96},
    {u8"tex/Bom01.bmp", 384, 384},      {u8"tex/Particle01.bmp", 512, 128}, {u8"tex/SSS2.bmp", 256, 256},
    {u8"tex/item.bmp", 384, 128},       {u8"tex2/Mychar1.bmp", 512, 512},   {u8"tex2/Mychar2.bmp", 512, 512},
    {u8"tex2/Mychar3.bmp", 512, 512},   {u8"tex2/Gchar1.bmp", 256, 64},     {u8"tex2/Gchar2.bmp", 256, 64},
    {u8"tex2/Gchar3.bmp", 256, 64},     {u8"tex2/Gchar4.bmp", 512, 512},    {u8"tex/textback.bmp", 460, 180},
    {u8"tex/Bom03.bmp", 512, 512},
};

std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

void WriteAssets(const TestSupport::TempFolder& folder) {
    for (const Picture& p : kStagePictures) {
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(p.width) * p.height, 0x00808080u);
        ASSERT_TRUE(folder.Write(Utf8(p.file), TestSupport::BmpBytes(p.width, p.height, 1, pixels)));
    }
    for (int i = 0; i < kSoundEffectCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "snd%02d.wav", i);
        ASSERT_TRUE(folder.Write(name, TestSupport::WavBytes(100)));
    }
    for (const char* music : {"ogg/1-1.ogg", "ogg/2-1.ogg", "ogg/sr.ogg"}) {
        ASSERT_TRUE(folder.Write(music, TestSupport::OggLikeBytes()));
    }
}

// -------------------------------------------------------------- the data

std::string DataPath() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "golden" / "stage_runs.txt").string();
}

std::string Hex(std::uint64_t v) {
    char s[20];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

// "run <name> <frames> <final>" and, after it, "<frame> <hash>" lines.
std::map<std::string, RunResult> ReadData(const std::string& path) {
    std::map<std::string, RunResult> runs;
    std::ifstream in(path);
    std::string line;
    RunResult* current = nullptr;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first) || first[0] == '#') {
            continue;
        }
        std::string hash;
        if (first == "run") {
            std::string name;
            int frames = 0;
            fields >> name >> frames >> hash;
            current = &runs[name];
            current->frames = frames;
            current->final = std::strtoull(hash.c_str(), nullptr, 16);
        } else if (current != nullptr) {
            fields >> hash;
            current->checkpoints[std::atoi(first.c_str())] = std::strtoull(hash.c_str(), nullptr, 16);
        }
    }
    return runs;
}

void WriteData(const std::string& path, const std::map<std::string, RunResult>& runs) {
    std::ofstream out(path);
    out << "# The golden trace of whole stages, written by tests/game/golden_trace_test.cpp\n"
           "# (see there how to re-record). Per run: run <name> <frames> <final hash>,\n"
           "# then <frame> <hash of the run up to that frame> for every 1000th frame.\n";
    for (const auto& [name, r] : runs) {
        out << "run " << name << " " << r.frames << " " << Hex(r.final) << "\n";
        for (const auto& [frame, hash] : r.checkpoints) {
            out << frame << " " << Hex(hash) << "\n";
        }
    }
}

// Where two runs part: the first checkpoint window that differs.
std::string Parting(const RunResult& want, const RunResult& got) {
    int from = 1;
    for (const auto& [frame, hash] : want.checkpoints) {
        auto it = got.checkpoints.find(frame);
        if (it == got.checkpoints.end() || it->second != hash) {
            return "the runs part in frames " + std::to_string(from) + " to " + std::to_string(frame) +
                   " (hash at frame " + std::to_string(frame) + ": golden " + Hex(hash) + ", now " +
                   (it == got.checkpoints.end() ? std::string("none") : Hex(it->second)) + ")";
        }
        from = frame + 1;
    }
    return "the runs part after frame " + std::to_string(from - 1) + " (frames: golden " +
           std::to_string(want.frames) + ", now " + std::to_string(got.frames) + ")";
}

const RunPlan kRuns[] = {
    {1, Ending::kClear}, {1, Ending::kGameOver}, {2, Ending::kClear},
    {2, Ending::kGameOver}, {3, Ending::kClear}, {3, Ending::kGameOver},
};

// Results of this process, for STG_GOLDEN_WRITE.
std::map<std::string, RunResult>& Played() {
    static std::map<std::string, RunResult> played;
    return played;
}

class GoldenWriter : public ::testing::Environment {
public:
    void TearDown() override {
        const char* path = std::getenv("STG_GOLDEN_WRITE");
        if (path == nullptr) {
            return;
        }
        if (Played().size() != std::size(kRuns)) {
            std::fprintf(stderr, "STG_GOLDEN_WRITE: only %zu of %zu runs played; nothing written\n",
                         Played().size(), std::size(kRuns));
            return;
        }
        WriteData(path, Played());
        std::fprintf(stderr, "golden data written to %s\n", path);
    }
};
const auto* const kWriter = ::testing::AddGlobalTestEnvironment(new GoldenWriter);

class GoldenTrace : public ::testing::TestWithParam<RunPlan> {
protected:
    static void SetUpTestSuite() {
        folder_ = new TestSupport::TempFolder("golden");
        WriteAssets(*folder_);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        Record::Reset();
        Record::SetFileRoot("");
        CurrentScene = kSceneTitle;
        SelectedCharacter = 1;
    }
    static TestSupport::TempFolder* folder_;
};
TestSupport::TempFolder* GoldenTrace::folder_ = nullptr;

TEST_P(GoldenTrace, WholeStageMatchesTheRecordedTrace) {
    const RunPlan plan = GetParam();
    GoldenRun run(plan, folder_->Path());
    if (const char* frames = std::getenv("STG_GOLDEN_FRAMES")) {
        run.DumpFramesTo(std::string(frames) + "/" + plan.Name() + ".txt");
    }
    const RunResult got = run.Play();
    Played()[plan.Name()] = got;

    // The script does what the trace is there to guard.
    const Seen& seen = run.seen();
    EXPECT_GT(seen.hits, 0);
    EXPECT_GT(seen.kills, 0);
    EXPECT_GT(seen.bombs, 0);
    if (plan.ending == Ending::kClear) {
        EXPECT_TRUE(seen.boss101);
        EXPECT_EQ(seen.endScene, kSceneEnding);
        EXPECT_GT(seen.items, 0);
        EXPECT_TRUE(seen.boss102);
        EXPECT_TRUE(seen.dialogue);
    } else {
        EXPECT_EQ(seen.endScene, kSceneGameOver);
        EXPECT_FALSE(seen.gaugeToppedUp);
    }
    std::printf("%s: %d frames, %d hits, %d kills, %d bombs, %d items%s, final %s\n", plan.Name().c_str(),
                got.frames, seen.hits, seen.kills, seen.bombs, seen.items,
                seen.gaugeToppedUp ? ", gauge topped up" : "", Hex(got.final).c_str());

    if (std::getenv("STG_GOLDEN_WRITE") != nullptr) {
        return;
    }
    const std::map<std::string, RunResult> golden = ReadData(DataPath());
    auto it = golden.find(plan.Name());
    ASSERT_NE(it, golden.end()) << "no golden data for " << plan.Name() << " in " << DataPath();
    const RunResult& want = it->second;
    EXPECT_TRUE(want.frames == got.frames && want.final == got.final && want.checkpoints == got.checkpoints)
        << plan.Name() << ": " << Parting(want, got);
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenTrace, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunPlan>& info) {
                             std::string name = info.param.Name();
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
