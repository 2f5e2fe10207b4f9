// The final boss's last words on the real device: the stage is played past
// its opening fade, the box is opened the way the dying boss opens it, and
// the frames around line 1's one fully shown frame are read back. A second
// stage run with the same random numbers and no dialogue gives the picture
// under the box, so the backing can be checked pixel by pixel.
#include <cstdlib>

#include "stage/dialogue.h"
#include "stage/stage_scene.h"
#include "tests/sdl_game/sdl_game_fixture.h"

namespace {

using sdlgame::Picture;

constexpr int kLeadFrames = 120;  // the opening fade and the stage title are gone
constexpr int kFullFrame = 43;    // line 1 at full opacity, the "more" sign shown
constexpr int kBoxX = 304;        // the box's backing: 16 pixels up and left of the text
constexpr int kBoxY = 424;
constexpr int kBoxW = 460;
constexpr int kBoxH = 176;  // to the bottom of the screen
constexpr int kBackingAlpha = 150;

struct Rect {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
constexpr Rect kBox{kBoxX, kBoxY, kBoxX + kBoxW, kBoxY + kBoxH};
constexpr Rect kLine{316, 436, 660, 464};  // line 1 from (320, 440)
constexpr Rect kMore{676, 536, 704, 562};  // the "more" sign from (680, 540)

// The pictures of dialogue frames 42 to 44.
struct StageRun {
    Picture frames[3];
};

StageRun PlayStage(bool openDialogue) {
    StageRun run;
    std::srand(1);
    auto* stage = new StageScene();
    for (int f = 1; f <= kLeadFrames + kFullFrame + 1; ++f) {
        if (openDialogue && f == kLeadFrames + 1) {
            StartDialogue(320.0, 440.0, kFinalBossDialogue, 0, 0);
        }
        sdlgame::BeginFrame();
        EXPECT_EQ(stage->Step(), 0) << "stage frame " << f << ": the stage ended";
        const int d = f - kLeadFrames;
        if (d >= kFullFrame - 1) {
            run.frames[d - (kFullFrame - 1)] = sdlgame::TakePicture(f);
        }
    }
    if (openDialogue) {
        EXPECT_EQ(stage->dialogue.active, 1) << "the box is still open after line 1";
        EXPECT_EQ(stage->dialogue.currentLine, 2) << "line 1 was answered after its full frame";
    }
    delete stage;
    return run;
}

int Channel(std::uint32_t c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

// The backing texel laid at its opacity over what the stage drew.
std::uint32_t Backed(std::uint32_t texel, std::uint32_t under) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int v = (Channel(texel, shift) * kBackingAlpha + Channel(under, shift) * (255 - kBackingAlpha)) / 255;
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) {
            return false;
        }
    }
    return true;
}

bool AtLeast(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        if (Channel(a, shift) < Channel(b, shift) - tolerance) {
            return false;
        }
    }
    return true;
}

bool IsRed(std::uint32_t c) {
    return Channel(c, 16) > 200 && Channel(c, 8) < 60 && Channel(c, 0) < 60;
}

bool IsWhite(std::uint32_t c) {
    return Channel(c, 16) >= 240 && Channel(c, 8) >= 240 && Channel(c, 0) >= 240;
}

// Counts the pixels of a region that fail a check and describes the first.
struct Misses {
    int count = 0;
    std::string first;
    void Add(int x, int y, std::uint32_t got, std::uint32_t want) {
        if (count++ == 0) {
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + sdlgame::Hex(got) + ", expected " +
                    sdlgame::Hex(want);
        }
    }
};

int CountIn(const Picture& p, const Rect& r, bool (*test)(std::uint32_t)) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            n += test(p.At(x, y)) ? 1 : 0;
        }
    }
    return n;
}

TEST(SdlGameDialogue, FinalBossLineShowsOnItsBacking) {
    const std::string folder = sdlgame::EnterGameFolder("sdl_game_dialogue");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(sdlgame::StartGame(folder));
    const StageRun plain = PlayStage(false);
    const StageRun open = PlayStage(true);
    sdlgame::StopGame(folder);

    const char* names[3] = {"dialogue_frame42", "dialogue_frame43", "dialogue_frame44"};
    for (int i = 0; i < 3; ++i) {
        sdlgame::KeepPicture(open.frames[i], folder, names[i]);
    }
    sdlgame::KeepPicture(plain.frames[1], folder, "dialogue_frame43_without_box");

    const Core::Image backing = sdlgame::Asset(folder + "/tex/textback.bmp");
    const int full = kFullFrame;
    const Picture& p = open.frames[1];
    const Picture& under = plain.frames[1];
    Misses outside;
    Misses backed;
    Misses line;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const std::uint32_t got = p.At(x, y);
            if (!kBox.Holds(x, y)) {
                if (got != under.At(x, y)) {
                    outside.Add(x, y, got, under.At(x, y));
                }
                continue;
            }
            const std::uint32_t want = Backed(sdlgame::Texel(backing, x - kBoxX, y - kBoxY), under.At(x, y));
            if (kLine.Holds(x, y) || kMore.Holds(x, y)) {
                // Text is laid over the backing, so it only brightens it.
                if (kLine.Holds(x, y) && !AtLeast(got, want, 2)) {
                    line.Add(x, y, got, want);
                }
            } else if (!Near(got, want, 2)) {
                backed.Add(x, y, got, want);
            }
        }
    }
    EXPECT_EQ(outside.count, 0) << "dialogue frame " << full << ": the box drew outside its place; first "
                                << outside.first;
    EXPECT_EQ(backed.count, 0) << "dialogue frame " << full << ": the backing at " << kBackingAlpha
                               << "/255 over the stage differs; first " << backed.first;
    EXPECT_EQ(line.count, 0) << "dialogue frame " << full << ": darker than the backing under line 1; first "
                             << line.first;

    for (int i = 0; i < 3; ++i) {
        const int frame = kFullFrame - 1 + i;
        const int white = CountIn(open.frames[i], kLine, IsWhite);
        EXPECT_GT(white, 150) << "dialogue frame " << frame << ": line 1 is missing from (320, 440), only " << white
                              << " white pixels";
        const int red = CountIn(open.frames[i], kBox, IsRed);
        if (frame == kFullFrame) {
            EXPECT_GT(red, 10) << "dialogue frame " << frame << ": no red \"more\" sign at (680, 540)";
            EXPECT_EQ(red, CountIn(open.frames[i], kMore, IsRed))
                << "dialogue frame " << frame << ": red pixels in the box away from the \"more\" sign";
        } else {
            EXPECT_EQ(red, 0) << "dialogue frame " << frame
                              << ": the \"more\" sign shows although the line is not at full opacity";
        }
    }
}

}  // namespace
