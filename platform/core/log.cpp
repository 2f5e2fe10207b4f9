// The HTML log beside the program: every creation, release and failure as
// it happens (flushed at once, so the file is readable even after a crash),
// and at shutdown the resources the game left alive and the leak report.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/core_internal.h"

namespace {

std::FILE* gLog = nullptr;
std::string gLogPath;
bool gUnwritableSaid = false;

// The log is where every failure goes, so a log that cannot be written (a
// full disk, a folder that takes no file) is said once on stderr instead.
void SayUnwritable(int error) {
    if (gUnwritableSaid) {
        return;
    }
    gUnwritableSaid = true;
    std::fprintf(stderr, "the log %s cannot be written: %s\n", gLogPath.c_str(), std::strerror(error));
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

void Write(const std::string& text) {
    if (gLog != nullptr && (std::fputs(text.c_str(), gLog) < 0 || std::fflush(gLog) != 0)) {
        SayUnwritable(errno);
    }
}

void WriteList(const char* id, const char* title, const std::vector<std::string>& lines) {
    Write(std::string("<h2 id=\"") + id + "\">" + title + "</h2>\n<ul class=\"" + id + "\">\n");
    for (const std::string& line : lines) {
        Write("<li>" + Escape(line) + "</li>\n");
    }
    Write("</ul>\n");
}

}  // namespace

namespace CoreInternal {

void LogOpen() {
    if (gLog != nullptr) {
        return;
    }
    const Settings& settings = S().settings;
    if (settings.logName.empty()) {
        return;
    }
    char name[512];
    std::snprintf(name, sizeof(name), "%s.html", settings.logName.c_str());
    std::string relative;
    if (!Core::GamePathToUtf8(name, &relative)) {
        return;
    }
    std::string root = Device::FileRoot() != nullptr ? Device::FileRoot() : "";
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    gLogPath = root + relative;
    gLog = std::fopen(gLogPath.c_str(), "w");
    if (gLog == nullptr) {
        SayUnwritable(errno);
        return;
    }
    const std::string title = Escape(Shown(settings.appName.c_str()));
    Write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
          " log</title></head>\n<body>\n<h1>" + title + "</h1>\n<h2 id=\"events\">Events</h2>\n<ul class=\"events\">\n");
}

void LogShutdownReport(const std::vector<std::string>& leftovers, const std::vector<std::string>& leaks) {
    if (gLog == nullptr) {
        return;
    }
    Write("</ul>\n");
    WriteList("leftovers", "Still alive at shutdown (released by Shutdown)", leftovers);
    WriteList("leaks", "Leak report", leaks);
}

void LogClose() {
    if (gLog == nullptr) {
        return;
    }
    Write("</body></html>\n");
    if (std::fclose(gLog) != 0) {
        SayUnwritable(errno);
    }
    gLog = nullptr;
}

void LogReset() {
    if (gLog != nullptr) {
        std::fclose(gLog);
        gLog = nullptr;
    }
    gLogPath.clear();
    gUnwritableSaid = false;
}

}  // namespace CoreInternal

namespace Core {

std::string LogPath() { return gLogPath; }

void LogLine(const char* cls, const std::string& text) {
    if (gLog == nullptr) {
        return;
    }
    Write(std::string("<li class=\"") + cls + "\">" + Escape(text) + "</li>\n");
}

}  // namespace Core
