// A ranked game over on the real device: with a score above the tenth entry
// and no ranking file, the name entry opens; scripted keys spell "BZ" and
// finish the name, and the list then shows the new entry in red. Each
// letter is told apart by its ink, read off the picture where it was first
// drawn under the cursor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "common/globals.h"
#include "flow/scenes/game_over.h"
#include "tests/sdl_game/sdl_game_fixture.h"

namespace {

using sdlgame::Picture;

constexpr std::int32_t kRankedScore = 12345;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kLetterTop = 470;
constexpr int kLetterHeight = 40;

struct KeyLine {
    int frame;
    int key;
    bool down;
};

// Each press is held for one frame and comes once the screen takes input
// again (ten frames after the last action).
constexpr KeyLine kKeys[] = {
    {10, kKeyUp, true},   {11, kKeyUp, false},    // A -> B
    {20, kKeyZ, true},    {21, kKeyZ, false},     // next letter
    {30, kKeyDown, true}, {31, kKeyDown, false},  // A -> space
    {40, kKeyDown, true}, {41, kKeyDown, false},  // space -> Z
    {50, kKeyZ, true},    {51, kKeyZ, false},     // next letter
    {70, kKeyC, true},    {71, kKeyC, false},     // finish: "BZ" and spaces
};
constexpr int kLastFrame = 80;

int LetterLeft(int i) {
    return 64 + 32 * i;
}

// The letters' text boxes are drawn black on white or on red, so the text's
// red channel runs the same in both; the game-over picture around them is
// never grey and never pure red.
bool IsInk(const Picture& p, int x, int y) {
    const int r = p.R(x, y);
    const int g = p.G(x, y);
    const int b = p.B(x, y);
    return r < 128 && ((r == g && g == b) || (g == 0 && b == 0));
}

using Ink = std::set<std::pair<int, int>>;

Ink InkOf(const Picture& p, int letter) {
    Ink ink;
    for (int dy = 0; dy < kLetterHeight; ++dy) {
        for (int dx = 0; dx < 32; ++dx) {
            if (IsInk(p, LetterLeft(letter) + dx, kLetterTop + dy)) {
                ink.insert({dx, dy});
            }
        }
    }
    return ink;
}

class SdlGameNameEntry : public ::testing::Test {
protected:
    void ExpectPixel(const Picture& p, int frame, int x, int y, std::uint32_t rgb, const std::string& what) {
        EXPECT_EQ(sdlgame::Hex(p.At(x, y)), sdlgame::Hex(rgb))
            << "frame " << frame << ", pixel (" << x << ", " << y << "): " << what;
    }
    // The letter's box at its place, on red under the cursor.
    void ExpectLetter(const Picture& p, int frame, int letter, const Ink& ink, bool underCursor, const char* name) {
        const std::string what = std::string("letter ") + std::to_string(letter + 1) + " (" + name + ")";
        ExpectPixel(p, frame, LetterLeft(letter) + 1, kLetterTop + 1, underCursor ? kRed : kWhite, what + "'s box");
        EXPECT_TRUE(InkOf(p, letter) == ink) << "frame " << frame << ": " << what << " is not the letter entered";
    }
};

TEST_F(SdlGameNameEntry, RankedScoreTakesANameAndListsItInRed) {
    const std::string folder = sdlgame::EnterGameFolder("sdl_game_name_entry");
    ASSERT_FALSE(folder.empty());
    ASSERT_NE(access("Quorbent", F_OK), 0) << "the ranking starts from its defaults";
    const std::string keyFile = folder + "/keys.txt";
    {
        std::FILE* f = std::fopen(keyFile.c_str(), "w");
        ASSERT_NE(f, nullptr) << keyFile;
        for (const KeyLine& k : kKeys) {
            std::fprintf(f, "%d %d %s\n", k.frame, k.key, k.down ? "down" : "up");
        }
        std::fclose(f);
    }
    setenv("STG_TEST_KEYS", keyFile.c_str(), 1);
    const bool started = sdlgame::StartGame(folder);
    unsetenv("STG_TEST_KEYS");
    ASSERT_TRUE(started);

    LastScore = kRankedScore;
    SelectedCharacter = 1;
    // The stage leaves alpha blending on in mode 1; this screen sets none.
    Plat3D::EnableAlphaBlend(1);
    Plat3D::SetBlendMode(1);
    auto* scene = new GameOverScene();
    Picture at[kLastFrame + 1];
    for (int f = 1; f <= kLastFrame; ++f) {
        sdlgame::BeginFrame();
        EXPECT_EQ(scene->Step(), 2) << "frame " << f << ": the screen left";
        if (f == 5 || f == 15 || f == 35 || f == 45 || f == 60 || f == kLastFrame) {
            at[f] = sdlgame::TakePicture(f);
        }
    }
    const RankingRecord first = scene->rankingTable.GetRecord(0);
    delete scene;
    sdlgame::StopGame(folder);

    sdlgame::KeepPicture(at[60], folder, "name_entry_frame60");
    sdlgame::KeepPicture(at[kLastFrame], folder, "ranking_saved_frame80");

    EXPECT_STREQ(first.name, "BZ    ");
    EXPECT_EQ(first.score, kRankedScore);
    EXPECT_EQ(first.isNew, 1);
    EXPECT_EQ(access("Quorbent", F_OK), 0) << "the ranking file was written";

    const Core::Image gameOver = sdlgame::Asset(folder + "/tex/gameover.bmp");
    const Ink a = InkOf(at[5], 0);
    const Ink b = InkOf(at[15], 0);
    const Ink z = InkOf(at[45], 1);
    EXPECT_GT(a.size(), 20u) << "frame 5: no ink in the first letter";
    EXPECT_GT(b.size(), 20u) << "frame 15: no ink in the first letter";
    EXPECT_GT(z.size(), 20u) << "frame 45: no ink in the second letter";
    EXPECT_TRUE(a != b && a != z && b != z) << "A, B and Z drew the same ink";

    ExpectPixel(at[5], 5, 33, 421, kWhite, "the congratulation's box");
    ExpectLetter(at[5], 5, 0, a, true, "A");
    ExpectPixel(at[5], 5, LetterLeft(1) + 1, kLetterTop + 1, sdlgame::Texel(gameOver, LetterLeft(1) + 1, kLetterTop + 1),
                "no second letter yet");
    ExpectLetter(at[15], 15, 0, b, true, "B");
    ExpectLetter(at[35], 35, 0, b, false, "B");
    ExpectLetter(at[35], 35, 1, Ink{}, true, "space");
    ExpectLetter(at[45], 45, 1, z, true, "Z");
    ExpectLetter(at[60], 60, 0, b, false, "B");
    ExpectLetter(at[60], 60, 1, z, false, "Z");
    ExpectLetter(at[60], 60, 2, a, true, "A");
    ExpectPixel(at[60], 60, LetterLeft(3) + 1, kLetterTop + 1, sdlgame::Texel(gameOver, LetterLeft(3) + 1, kLetterTop + 1),
                "no fourth letter yet");

    const Picture& saved = at[kLastFrame];
    ExpectLetter(saved, kLastFrame, 0, b, false, "B");
    ExpectLetter(saved, kLastFrame, 1, z, false, "Z");
    int red = 0;
    for (int y = kLetterTop; y < kLetterTop + kLetterHeight; ++y) {
        for (int x = LetterLeft(0); x < LetterLeft(6); ++x) {
            red += saved.At(x, y) == kRed ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 0) << "frame " << kLastFrame << ": a letter is still under the cursor after the name was saved";
    ExpectPixel(saved, kLastFrame, 97, 49, kRed, "the new entry's row on top of the list");
    for (int i = 1; i < 9; ++i) {
        ExpectPixel(saved, kLastFrame, 97 + 36 * i, 49 + 48 * i, kWhite, "row " + std::to_string(i + 1) + "'s box");
    }
    ExpectPixel(saved, kLastFrame, 5, 300, sdlgame::Texel(gameOver, 5, 300), "the game-over picture");
}

}  // namespace
