// Which renderer the device asks SDL for: the player's choice always; else
// the software renderer where there is no GPU, or where SDL's pick turns
// out to run on a software GL; else SDL's pick. The log says which and why.
#include <SDL.h>

#include <fstream>

#include "tests/sdl/sdl_fixture.h"

namespace {

using SdlDevice::RendererChoice;

TEST(RendererChoice, ThePlayersChoiceElseTheGpu) {
    struct Case {
        const char* requested;
        bool renderNode;
        RendererChoice choice;
    };
    const Case cases[] = {
        {nullptr, false, RendererChoice::Software},
        {nullptr, true, RendererChoice::SdlsUnlessSoftwareGl},
        {"", false, RendererChoice::Software},
        {"", true, RendererChoice::SdlsUnlessSoftwareGl},
        {"opengl", false, RendererChoice::AsRequested},
        {"opengl", true, RendererChoice::AsRequested},
        {"software", true, RendererChoice::AsRequested},
        {"opengles2", false, RendererChoice::AsRequested},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlDevice::ChooseRenderer(c.requested, c.renderNode), c.choice)
            << (c.requested != nullptr ? c.requested : "(none)") << ", render node " << c.renderNode;
    }
}

TEST(RendererChoice, SoftwareRasterizersByTheirGlRenderer) {
    struct Case {
        const char* glRenderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"zink (llvmpipe)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        // A GPU's driver that compiles with LLVM is not LLVM's rasterizer.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlDevice::IsSoftwareRasterizer(c.glRenderer), c.software)
            << (c.glRenderer != nullptr ? c.glRenderer : "(null)");
    }
}

class SdlRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        // UseHeadlessDrivers has just set this to software, which would count as the player's
        // choice and hide the automatic one.
        unsetenv("SDL_RENDER_DRIVER");
        folder_ = sdltest::EnterTempFolder("sdl_renderer");
        // Render nodes are looked for here in place of /dev/dri.
        nodes_ = folder_ + "/dri";
        mkdir(nodes_.c_str(), 0755);
        // Must be set before StartPlatform. The folder begins empty, which stands for a machine
        // without a GPU until AddRenderNode is called.
        setenv("STG_TEST_RENDER_NODES", nodes_.c_str(), 1);
    }
    void TearDown() override {
        sdltest::StopPlatform();
        unsetenv("STG_TEST_RENDER_NODES");
    }
    void AddRenderNode() {
        // An empty file is enough, as the temporary stream creates it and closes it at the end of
        // the statement.
        std::ofstream(nodes_ + "/renderD128") << "";
    }
    static std::string RendererName() {
        // Zeroed first, so that a failed query leaves the name null and the result is an empty
        // string.
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(SDL_GetRenderer(SdlDevice::Window()), &info);
        return info.name != nullptr ? info.name : "";
    }
    static std::string RendererLine() {
        const std::string log = sdltest::ReadBytes(Core::LogPath());
        const std::size_t at = log.find("renderer: ");
        // The log is HTML, so the text ends at the next tag. With no tag after it, the length is
        // huge and substr stops at the end of the log.
        return at == std::string::npos ? "" : log.substr(at, log.find('<', at) - at);
    }
    // A red frame presented; true when the window shows it.
    static bool ShowsARedFrame() {
        SdlDevice::KeepShownPixels(true);
        Plat3D::Clear(3, 0xFFFF0000u, 1.0f, 0);
        Plat3D::Present(0);
        std::vector<std::uint32_t> shown;
        int w = 0;
        int h = 0;
        // The size is compared as well because all_of is true for an empty picture. 800 by 600 is
        // what StartPlatform asks for.
        return SdlDevice::ShownPixels(&shown, &w, &h) && w == 800 && h == 600 &&
               std::all_of(shown.begin(), shown.end(), [](std::uint32_t p) { return p == 0xFFFF0000u; });
    }
    static bool MapsLlvm() {
        // Looks for the library by name among the files mapped into this process; llvmpipe needs
        // LLVM to run.
        return sdltest::ReadBytes("/proc/self/maps").find("libLLVM") != std::string::npos;
    }
    std::string folder_;
    std::string nodes_;
};

TEST_F(SdlRenderer, WithoutAGpuTheSoftwareRendererFromTheStart) {
    // LLVM mapped by an earlier test in the same process would make the check after the start
    // meaningless.
    ASSERT_FALSE(MapsLlvm()) << "run on its own, as ctest does";
    ASSERT_TRUE(sdltest::StartPlatform("no-gpu"));
    EXPECT_EQ(RendererName(), "software");
    EXPECT_NE(RendererLine().find("software, as there is no GPU"), std::string::npos) << RendererLine();
    EXPECT_FALSE(MapsLlvm()) << "the software GL was never loaded";
    EXPECT_TRUE(ShowsARedFrame());
}

TEST_F(SdlRenderer, ASoftwareGlGivesWayToTheSoftwareRenderer) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the GL driver under the address sanitizer";
#endif
    // With a node present and no driver requested, the choice is SdlsUnlessSoftwareGl, so SDL's
    // pick is tried first and then judged.
    AddRenderNode();
    ASSERT_TRUE(sdltest::StartPlatform("software-gl"));
    const std::string line = RendererLine();
    // On a machine where SDL's pick is kept, there is nothing to replace, so the test is skipped
    // instead of failing.
    if (line.find("SDL's choice") != std::string::npos) {
        GTEST_SKIP() << "SDL's pick here is no software GL: " << line;
    }
    EXPECT_EQ(RendererName(), "software");
    EXPECT_NE(line.find("software, as SDL's opengl"), std::string::npos) << line;
    EXPECT_NE(line.find("runs on a software GL (llvmpipe"), std::string::npos) << line;
    EXPECT_TRUE(ShowsARedFrame());
}

TEST_F(SdlRenderer, TheChosenRendererIsHonoured) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the GL driver under the address sanitizer";
#endif
    // The next SetUp unsets this again, so the request does not reach a later test.
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    ASSERT_TRUE(sdltest::StartPlatform("chosen-gl"));
    if (RendererName() != "opengl") {
        GTEST_SKIP() << "no OpenGL renderer here";
    }
    EXPECT_EQ(RendererLine(), "renderer: opengl, as SDL_RENDER_DRIVER=opengl asks");
}

// Set by the program as a hint rather than in the environment: with a
// render node present, still no GL is tried.
TEST_F(SdlRenderer, TheChosenRendererByHintIsHonoured) {
    // Without the node the software renderer would be taken anyway for want of a GPU, and the hint
    // would prove nothing.
    AddRenderNode();
    // SDL lets an environment variable override a hint of normal priority, so this relies on SetUp
    // having unset SDL_RENDER_DRIVER.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    ASSERT_TRUE(sdltest::StartPlatform("chosen-software"));
    EXPECT_EQ(RendererName(), "software");
    EXPECT_EQ(RendererLine(), "renderer: software, as SDL_RENDER_DRIVER=software asks");
    EXPECT_FALSE(MapsLlvm());
    EXPECT_TRUE(ShowsARedFrame());
}

}  // namespace
