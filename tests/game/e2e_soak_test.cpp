// The whole game on random keys for a long run: title, stage, game over and
// back, round after round. No round may leave more platform objects alive
// than the one before, nor take the scenes off their course, and under the
// sanitizers nothing may be reported. STG_SOAK_FRAMES sets the length (the
// full soak is 200000 frames, its stages run out their gauges on their own);
// without it a short run cuts each stage's gauge so that it sees many rounds.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/e2e_driver.h"

namespace {

struct Live {
    int textures, sprites, fonts, fontSprites, sounds, surfaces;
    int deviceTextures, deviceSounds, glyphFonts;
    bool operator==(const Live&) const = default;
};

Live LiveNow() {
    return {Core::LiveTextures(),         Core::LiveSprites(),         Core::LiveFonts(),
            Core::LiveFontSprites(),      Core::LiveSounds(),          Core::LiveSurfaces(),
            Record::LiveDeviceTextures(), Record::LiveDeviceSounds(), Record::LiveGlyphFonts()};
}

std::string Describe(const Live& l) {
    return "textures " + std::to_string(l.textures) + ", sprites " + std::to_string(l.sprites) + ", fonts " +
           std::to_string(l.fonts) + ", font sprites " + std::to_string(l.fontSprites) + ", sounds " +
           std::to_string(l.sounds) + ", surfaces " + std::to_string(l.surfaces) + ", device textures " +
           std::to_string(l.deviceTextures) + ", device sounds " + std::to_string(l.deviceSounds) +
           ", glyph fonts " + std::to_string(l.glyphFonts);
}

// Heap in use by everything but the record device's own lists of what was
// drawn and played, which grow up to their bound in a long run.
long GameHeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    std::size_t record = Record::DrawnQuads().capacity() * sizeof(Record::DrawnQuad) +
                         Record::DrawnTexts().capacity() * sizeof(Record::DrawnText) +
                         Record::PlayedSounds().capacity() * sizeof(Record::PlayedSound) +
                         Record::Trace().capacity() * sizeof(Record::TraceEntry);
    for (const Record::DrawnText& t : Record::DrawnTexts()) {
        record += t.utf8.capacity() > 15 ? t.utf8.capacity() + 1 : 0;
    }
    for (const Record::TraceEntry& e : Record::Trace()) {
        record += e.args.capacity() * sizeof(double) + (e.op.capacity() > 15 ? e.op.capacity() + 1 : 0) +
                  (e.text.capacity() > 15 ? e.text.capacity() + 1 : 0);
    }
    return static_cast<long>(m.uordblks + m.hblkhd) - static_cast<long>(record);
}

bool LegalStep(int from, int to) {
    switch (from) {
        case kSceneTitle: return to == kSceneTitleTransition;
        case kSceneTitleTransition: return to == kSceneCharacterSelect;
        case kSceneCharacterSelect: return to == kSceneStage || to == kSceneTitle;
        case kSceneStage: return to == kSceneGameOver || to == kSceneEnding;
        case kSceneEnding: return to == kSceneGameOver;
        case kSceneGameOver: return to == kSceneTitle;
        default: return false;
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class E2eSoakTest : public E2e::MainRun {};

TEST_F(E2eSoakTest, RandomKeysRoundAfterRound) {
    const char* env = std::getenv("STG_SOAK_FRAMES");
    const bool full = env != nullptr && *env != '\0';
    const int frames = full ? std::atoi(env) : (kSanitized ? 12000 : 30000);
    // Long runs check each frame and let the trace go.
    Record::SetTraceLimit(50000);

    E2e::Driver d;
    d.randomKeys = true;
    d.stageEnd = full ? E2e::StageEnd::kNatural : E2e::StageEnd::kCutGauge;
    d.cutGaugeAt = 300;
    d.cutGaugeTo = 10.0;
    std::vector<Live> live;
    std::vector<long> heap;
    std::vector<int> roundFrames;
    std::size_t visitsChecked = 0;
    d.check = [&](int frame, int scene, int step) {
        for (; visitsChecked + 1 < d.visits.size(); ++visitsChecked) {
            const E2e::SceneVisit& a = d.visits[visitsChecked];
            const E2e::SceneVisit& b = d.visits[visitsChecked + 1];
            EXPECT_TRUE(LegalStep(a.scene, b.scene)) << "frame " << b.firstFrame << ": from the "
                                                     << E2e::SceneName(a.scene) << " to the "
                                                     << E2e::SceneName(b.scene);
        }
        if (scene == kSceneTitle && step == 0) {
            live.push_back(LiveNow());
            heap.push_back(GameHeapBytes());
            roundFrames.push_back(frame);
            if (live.size() > 1 && !(live.back() == live.front())) {
                ADD_FAILURE() << "frame " << frame << ", round " << live.size() - 1 << ": alive "
                              << Describe(live.back()) << "; at the first title " << Describe(live.front());
            }
        }
    };
    EXPECT_EQ(Run(d, frames), 0u);
    EXPECT_FALSE(d.stalled) << d.Course();
    EXPECT_EQ(Record::FramesRun(), frames);
    ASSERT_GE(live.size(), 3u) << "rounds back at the title: " << live.size() - 1 << "; " << d.Course();
    std::printf("soak: %d frames, %zu rounds", frames, live.size() - 1);
    if (!kSanitized) {
        std::printf(", heap %ld bytes after the first round, %ld after the last", heap[1], heap.back());
    }
    std::printf("\n");
    if (!kSanitized) {
        // The allocator's own slack moves by some hundred KiB over a long
        // run; a stage or screen object kept alive each round would cost
        // far more than this.
        EXPECT_LT(heap.back() - heap[1], 2 * 1024 * 1024)
            << "the heap grew from " << heap[1] << " bytes (frame " << roundFrames[1] << ") to "
            << heap.back() << " bytes (frame " << roundFrames.back() << ")";
    }
    EXPECT_EQ(LeakReport(), "");
}

}  // namespace
