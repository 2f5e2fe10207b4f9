// The game executable on the headless drivers with the placeholder assets,
// played by the key script that a record-device test follows frame by
// frame: title, select, the stage on the way up and busy with enemies, the
// stage's end and the game-over screen with the ranking list. Its pictures
// are checked at known pixels against the asset files themselves and kept
// as PNG files beside the run for a person to look at.
#include <limits.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tests/game/e2e_sdl_script.h"
#include "tests/sdl/sdl_fixture.h"

namespace {

using Picture = sdltest::Frame;

// A placeholder picture as the game loads it (0xAARRGGBB, row 0 at the top).
Core::Image Asset(const std::string& path) {
    const std::string bytes = sdltest::ReadBytes(path);
    Core::Image image;
    std::string error;
    EXPECT_TRUE(Core::DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 1, 0xFF000000,
                                &image, &error))
        << path << ": " << error;
    return image;
}

std::uint32_t Texel(const Core::Image& image, int x, int y) {
    return image.argb[static_cast<std::size_t>(y) * image.width + x];
}

std::string Hex(std::uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%06X", v & 0xFFFFFF);
    return s;
}

std::string BuildFolder() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::string tests = path.substr(0, path.rfind('/'));
    return tests.substr(0, tests.rfind('/'));
}

int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Points down the left margin of the "GAME OVER" box, white once it shows.
// Bullets (the real device seeds rand() from the clock, so they fly
// differently in every run) may cross any one pixel of the field before
// it, but do not cover all of these.
constexpr int kEndBoxMarginPoints = 15;
int EndBoxMarginWhite(const Picture& p) {
    int white = 0;
    for (int i = 0; i < kEndBoxMarginPoints; ++i) {
        white += p.At(444, 312 + 2 * i) == 0xFFFFFFu ? 1 : 0;
    }
    return white;
}

class SdlE2eTest : public ::testing::Test {
protected:
    // The picture shown after pass `pass`, that is the shot of the next
    // presented frame.
    Picture Shot(int pass) {
        Picture picture;
        std::string error;
        const std::string path = game_ + "/shots/frame" + std::to_string(pass + 1) + ".png";
        EXPECT_TRUE(sdltest::LoadPng(path, &picture, &error)) << "frame " << pass << ": " << error;
        if (picture.pixels.empty()) {
            picture.width = 800;
            picture.height = 600;
            picture.pixels.assign(800 * 600, 0);
        }
        return picture;
    }
    void ExpectPixel(const Picture& p, int pass, int x, int y, std::uint32_t rgb, const char* what) {
        EXPECT_EQ(Hex(p.At(x, y)), Hex(rgb)) << "frame " << pass << ", pixel (" << x << ", " << y << "): " << what;
    }
    std::string game_;
};

TEST_F(SdlE2eTest, ScriptedRunShowsEachScreen) {
    const std::string build = BuildFolder();
    const std::string stg = build + "/stg";
    const std::string assets = build + "/tools/stg_assets";
    ASSERT_EQ(access(stg.c_str(), X_OK), 0) << "build the stg target first: " << stg;
    ASSERT_EQ(access(assets.c_str(), X_OK), 0) << "build the stg_assets target first: " << assets;
    game_ = sdltest::EnterTempFolder("sdl_e2e");
    ASSERT_EQ(RunCommand("cp '" + stg + "' '" + game_ + "/stg'"), 0);
    ASSERT_EQ(RunCommand("'" + assets + "' '" + game_ + "' >/dev/null"), 0);
    {
        std::ofstream keys(game_ + "/keys.txt");
        for (const E2eScript::KeyEvent& k : E2eScript::Keys()) {
            keys << k.frame << ' ' << k.key << ' ' << (k.down ? "down" : "up") << '\n';
        }
    }
    std::string shots;
    for (int pass : {E2eScript::kTitlePass, E2eScript::kSelectPass, E2eScript::kStagePass,
                     E2eScript::kBusyStagePass, E2eScript::kGameOverFirstFrame - 5, E2eScript::kGameOverPass}) {
        shots += (shots.empty() ? "" : ",") + std::to_string(pass + 1);
    }
    const std::string env = "XDG_RUNTIME_DIR='" + game_ +
                            "' SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=disk "
                            "SDL_DISKAUDIOFILE='" + game_ + "/mixed.raw' "
                            "STG_TEST_FRAMES=" + std::to_string(E2eScript::kLastFrame) + " STG_TEST_KEYS='" +
                            game_ + "/keys.txt' STG_TEST_SHOTS='" + game_ + "/shots:" + shots + "' ";
    const int code = RunCommand("cd / && " + env + "timeout 300 '" + game_ + "/stg' >'" + game_ +
                                "/out.txt' 2>&1");
    ASSERT_EQ(code, 0) << sdltest::ReadBytes(game_ + "/out.txt");
    std::printf("pictures of the run: %s/shots\n", game_.c_str());
    {
        // The title music, the start's effect, the select screen's music
        // and the stage's were mixed into the output.
        const std::string mixed = sdltest::ReadBytes(game_ + "/mixed.raw");
        std::size_t loud = 0;
        for (std::size_t i = 0; i + 1 < mixed.size(); i += 2) {
            const int sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(mixed[i]) |
                                                         static_cast<std::uint8_t>(mixed[i + 1]) << 8);
            loud += sample > 1000 || sample < -1000 ? 1 : 0;
        }
        EXPECT_GT(loud, mixed.size() / 20) << "the run's sound output is nearly silent";
    }

    const Core::Image title = Asset(game_ + "/tex/title.bmp");
    const Core::Image frame = Asset(game_ + "/tex/画面構成.bmp");
    const Core::Image craft = Asset(game_ + "/tex2/Mychar3.bmp");
    const Core::Image gameOver = Asset(game_ + "/tex/gameover.bmp");
    constexpr std::uint32_t kWhite = 0xFFFFFF;

    {
        SCOPED_TRACE("title");
        const int pass = E2eScript::kTitlePass;
        const Picture p = Shot(pass);
        // The whole picture 1:1; the start prompt is still hidden.
        for (int y = 5; y < 600; y += 97) {
            for (int x = 3; x < 800; x += 131) {
                const std::uint32_t t = Texel(title, x, y);
                ExpectPixel(p, pass, x, y, t >> 24 == 0 ? 0 : t, "the title picture");
            }
        }
    }
    {
        SCOPED_TRACE("character select");
        const int pass = E2eScript::kSelectPass;
        const Picture p = Shot(pass);
        int lit = 0;
        for (std::uint32_t c : p.pixels) {
            lit += (c & 0xFFFFFFu) != 0 ? 1 : 0;
        }
        EXPECT_GT(lit, 800 * 600 / 2) << "frame " << pass << ": the backdrop covers the screen";
    }
    {
        SCOPED_TRACE("stage on the way up");
        const int pass = E2eScript::kStagePass;
        const Picture p = Shot(pass);
        // The frame picture around the field, and its border.
        for (auto [x, y] : {std::pair{100, 301}, {10, 450}, {288, 300}, {500, 8}, {791, 300}, {500, 592}}) {
            ExpectPixel(p, pass, x, y, Texel(frame, x, y), "the frame picture");
        }
        // The time and score texts on their white boxes.
        ExpectPixel(p, pass, 181, 129, kWhite, "the time's box");
        ExpectPixel(p, pass, 117, 211, kWhite, "the score's box");
        // The craft where the record device's trace puts it.
        int opaque = 0;
        for (int dy = 4; dy < 96; dy += 7) {
            for (int dx = 4; dx < 64; dx += 7) {
                const std::uint32_t t = Texel(craft, static_cast<int>(E2eScript::kPlayerSrcX) + dx,
                                              static_cast<int>(E2eScript::kPlayerSrcY) + dy);
                if (t >> 24 != 0) {
                    ++opaque;
                    ExpectPixel(p, pass, static_cast<int>(E2eScript::kPlayerLeft) + dx,
                                static_cast<int>(E2eScript::kPlayerTop) + dy, t, "the craft");
                }
            }
        }
        EXPECT_GT(opaque, 20);
    }
    {
        SCOPED_TRACE("stage with enemies");
        const int pass = E2eScript::kBusyStagePass;
        const Picture p = Shot(pass);
        int lit = 0;
        for (int y = 10; y <= 590; ++y) {
            for (int x = 290; x <= 790; ++x) {
                lit += p.At(x, y) != 0 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 2000) << "frame " << pass << ": enemies and the craft on the field";
        ExpectPixel(p, pass, 181, 129, kWhite, "the time's box");
        EXPECT_LT(EndBoxMarginWhite(p), kEndBoxMarginPoints) << "frame " << pass << ": no end message yet";
    }
    {
        SCOPED_TRACE("stage over");
        const int pass = E2eScript::kGameOverFirstFrame - 5;
        const Picture p = Shot(pass);
        ExpectPixel(p, pass, 445, 312, kWhite, "the box of \"GAME OVER\"");
        EXPECT_EQ(EndBoxMarginWhite(p), kEndBoxMarginPoints) << "frame " << pass << ": the box's left margin";
        ExpectPixel(p, pass, 100, 301, Texel(frame, 100, 301), "the frame picture");
    }
    {
        SCOPED_TRACE("game over and ranking");
        const int pass = E2eScript::kGameOverPass;
        const Picture p = Shot(pass);
        ExpectPixel(p, pass, 5, 300, Texel(gameOver, 5, 300), "the game-over picture");
        ExpectPixel(p, pass, 795, 590, Texel(gameOver, 795, 590), "the game-over picture");
        ExpectPixel(p, pass, 65, 471, kWhite, "the box of the not-ranked message");
        for (int i = 0; i < 9; ++i) {
            ExpectPixel(p, pass, 97 + 36 * i, 49 + 48 * i, kWhite, "a ranking row's box");
        }
    }
    std::string log = sdltest::ReadBytes(game_ + "/debug.html");
    const std::size_t leaks = log.find("<ul class=\"leaks\">");
    ASSERT_NE(leaks, std::string::npos) << "the leak report was written at shutdown";
    const std::string report = log.substr(leaks, log.find("</ul>", leaks) - leaks);
    EXPECT_EQ(report.find("<li"), std::string::npos) << report;
}

}  // namespace
