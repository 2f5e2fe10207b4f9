// The HTML log: creations, releases, failures, what was left alive at
// shutdown and the leak report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

// Runs the platform against the record device and then reads back the HTML log it wrote, checking
// the text of the page and not any internal state. A test names the log before it starts the
// devices, makes and releases resources through their handles, shuts down, and searches the file
// for the expected entries. Section narrows a search to one list, so that an entry under
// "leftovers" cannot satisfy a check meant for "events". The other tests cover a failed start, a
// log without a name and a log whose writes fail.
class LogTest : public TestSupport::RecordTest {
protected:
    // Returns the list from its opening tag up to, but without, its </ul>, so an empty list comes
    // back as the tag and a newline. An absent list gives "(missing)", which a failing check can
    // print. Without a closing tag, substr runs to the end of the log.
    std::string Section(const std::string& log, const std::string& id) {
        const std::size_t start = log.find("<ul class=\"" + id + "\">");
        if (start == std::string::npos) {
            return "(missing)";
        }
        const std::size_t end = log.find("</ul>", start);
        return log.substr(start, end - start);
    }
};

TEST_F(LogTest, ListsCreationsReleasesFailuresAndLeftovers) {
    ASSERT_TRUE(files_.Write("tex/a.bmp", TestSupport::BmpBytes(2, 2, 24, {1, 2, 3, 4})));
    ASSERT_TRUE(files_.Write("s.wav", TestSupport::WavBytes()));
    // The name goes in as Shift-JIS bytes; the title check below expects the same three letters as
    // UTF-8.
    Plat::SetAppName("\x82\x72\x82\x73\x82\x66");  // ＳＴＧ
    Plat::SetLogName("debug");
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_EQ(Core::LogPath(), files_.Path() + "/debug.html");
    const PlatHandle kept = PlatTexture::CreateFromFile("tex\\a.bmp", 0, 0xFF000000u);
    // The same file and key load again, so both loads share texture 0. The one Release below takes
    // the count from 2 to 1, which is why the texture still shows up among the leftovers.
    PlatTexture::CreateFromFile("tex\\a.bmp", 0, 0xFF000000u);
    PlatTexture::Release(kept);
    const PlatHandle sprite = PlatSprite::Create(8, 1, 0);
    PlatSprite::Release(sprite);
    const PlatHandle sound = PlatSound::CreateFromFile("s.wav");
    PlatSound::CreateFromFile("snd99.wav");
    const PlatHandle depth = PlatSurface::CreateDepthStencil(800, 600, 6);
    // The closing tag is part of the pattern, so sprite 1 cannot match an entry for sprite 10.
    const std::string spriteName = "sprite " + std::to_string(sprite) + "</li>";

    // Written as it goes: readable before shutdown.
    const std::string during = files_.Read("debug.html");
    EXPECT_NE(during.find("texture 0 tex\\a.bmp (2x2, format 0, key FF000000)"), std::string::npos) << during;

    // A texture, a sound and a surface are still alive here, yet the result is 0 and the leak list
    // stays empty: handles the game left open are reported as leftovers, not as leaks.
    EXPECT_EQ(Plat::Shutdown(), 0u);
    const std::string log = files_.Read("debug.html");
    const std::string events = Section(log, "events");
    EXPECT_NE(log.find("<title>\xEF\xBC\xB3\xEF\xBC\xB4\xEF\xBC\xA7 log</title>"), std::string::npos);
    EXPECT_NE(events.find("<li class=\"create\">texture 0 tex\\a.bmp"), std::string::npos);
    EXPECT_NE(events.find("shared, 2 loads"), std::string::npos);
    EXPECT_NE(events.find("<li class=\"release\">texture 0 tex\\a.bmp (2x2, format 0, key FF000000) released once"),
              std::string::npos);
    EXPECT_NE(events.find("<li class=\"create\">" + spriteName), std::string::npos);
    EXPECT_NE(events.find("<li class=\"release\">" + spriteName), std::string::npos);
    EXPECT_NE(events.find("<li class=\"fail\">sound effect snd99.wav: missing, or not a regular file</li>"),
              std::string::npos);
    const std::string leftovers = Section(log, "leftovers");
    EXPECT_NE(leftovers.find("texture 0 tex\\a.bmp"), std::string::npos) << leftovers;
    EXPECT_NE(leftovers.find("sound effect " + std::to_string(sound) + " s.wav"), std::string::npos);
    EXPECT_NE(leftovers.find("depth stencil surface " + std::to_string(depth) + " (800x600)"), std::string::npos);
    // The sprite was released before shutdown, so it must not be listed.
    EXPECT_EQ(leftovers.find("sprite"), std::string::npos);
    EXPECT_EQ(Section(log, "leaks"), "<ul class=\"leaks\">\n");
    EXPECT_NE(log.find("</body></html>"), std::string::npos);
    // Shutdown freed everything on the device too.
    EXPECT_EQ(Record::LiveDeviceTextures(), 0);
    EXPECT_EQ(Record::LiveDeviceSounds(), 0);
    EXPECT_FALSE(Record::DeviceStarted());
}

TEST_F(LogTest, NamesAreEscapedAndFailedStartIsLogged) {
    Plat::SetLogName("run");
    // Has to be set before StartDevices, which reads the result. The load after the failed start
    // must still reach the log.
    Record::SetStartDevicesResult(false);
    EXPECT_FALSE(Plat::StartDevices());
    PlatTexture::CreateFromFile("<b>&.bmp", 0, 0);
    Plat::Shutdown();
    const std::string log = files_.Read("run.html");
    EXPECT_NE(log.find("the devices could not start"), std::string::npos) << log;
    EXPECT_NE(log.find("texture &lt;b&gt;&amp;.bmp: file not found"), std::string::npos);
    // The closing bracket matters: "<b>" does not match the page's own <body> tag, only a file
    // name written unescaped.
    EXPECT_EQ(log.find("<b>"), std::string::npos);
}

TEST_F(LogTest, NoLogNameWritesNoFile) {
    ASSERT_TRUE(Plat::StartDevices());
    PlatTexture::CreateFromFile("x.bmp", 0, 0);
    Plat::Shutdown();
    EXPECT_EQ(Core::LogPath(), "");
    // A log name gets ".html" appended, so this is the file an empty name would have produced.
    EXPECT_FALSE(files_.Exists(".html"));
}

// A full disk under the log: every line fails, and stderr says so once.
TEST_F(LogTest, LogThatCannotBeWrittenIsSaidOnceOnStderr) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full to stand in for a full disk";
    }
    // The link sits where the log will be opened, so writes to it end in /dev/full and fail with
    // ENOSPC.
    std::filesystem::create_symlink("/dev/full", files_.File("debug.html"));
    Plat::SetLogName("debug");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Plat::StartDevices());
    // Several failed loads give the log several lines to write, so a warning per line would show
    // up as a repeat.
    for (int i = 0; i < 3; ++i) {
        PlatTexture::CreateFromFile("missing.bmp", 0, 0);
    }
    Plat::Shutdown();
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string line = "the log " + files_.Path() + "/debug.html cannot be written: " + std::strerror(ENOSPC);
    // Must be fatal: the next check uses the position found here and looks for a second message
    // only after the end of the first.
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot be written", said.find(line) + line.size()), std::string::npos) << said;
}

}  // namespace
