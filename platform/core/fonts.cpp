// Fonts and font sprites. A font sprite prepares the glyphs of its creation
// text; QueueText later draws only prepared characters and skips the rest.
#include <algorithm>

#include "platform/core/core_internal.h"

using namespace CoreInternal;

namespace {

// The creation, release and shutdown lines share this text, and the handle in it ties them
// together: handle 12 at size 24 gives "font 12 <face> (24)".
std::string DescribeFont(PlatHandle h, const Font& f) {
    return "font " + std::to_string(h) + " " + Shown(f.face.c_str()) + " (" + std::to_string(f.size) + ")";
}

// The binary search needs fs.prepared in ascending order, which PlatFontSprite::Create establishes
// and nothing later changes.
bool Prepared(const FontSprite& fs, std::uint32_t cp) {
    return std::binary_search(fs.prepared.begin(), fs.prepared.end(), cp);
}

}  // namespace

namespace CoreInternal {

// Live returns a separate list of handles, so removing entries inside the loop is fine. A font
// sprite only borrows its font's device id, so there is no device object to destroy here.
std::vector<std::string> ShutdownFontSprites() {
    State& s = S();
    std::vector<std::string> freed;
    for (PlatHandle h : s.fontSprites.Live()) {
        freed.push_back("font sprite " + std::to_string(h));
        s.fontSprites.Remove(h);
    }
    return freed;
}

// Unlike PlatFont::Release, this leaves deviceFont in font sprites untouched, so none may be
// rendered afterwards.
std::vector<std::string> ShutdownFonts() {
    State& s = S();
    std::vector<std::string> freed;
    for (PlatHandle h : s.fonts.Live()) {
        Font* f = s.fonts.Find(h);
        // The line is built first because Remove destroys the Font that f points to.
        freed.push_back(DescribeFont(h, *f));
        Device::DestroyGlyphFont(f->device);
        s.fonts.Remove(h);
    }
    return freed;
}

}  // namespace CoreInternal

namespace Core {

int LiveFonts() { return S().fonts.LiveCount(); }
int LiveFontSprites() { return S().fontSprites.LiveCount(); }

}  // namespace Core

namespace PlatFont {

PlatHandle Create(const char* face, int size, int italic, int bold) {
    NoteWithText("PlatFont::Create", kInvalidHandle, face, size, italic, bold);
    const std::string utf8Face = Shown(face);
    const std::uint32_t device = Device::CreateGlyphFont(utf8Face.c_str(), size, italic != 0, bold != 0);
    if (device == 0) {
        Core::LogLine("fail", "font " + utf8Face + " (" + std::to_string(size) + "): no such font");
        return kInvalidHandle;
    }
    Font f;
    // A std::string cannot be built from a null pointer, so a null face is stored as empty.
    f.face = face != nullptr ? face : "";
    f.device = device;
    f.size = size;
    const PlatHandle h = S().fonts.Add(f);
    Core::LogLine("create", DescribeFont(h, f));
    if (ShowingStartupSteps()) {
        StartupStep("font " + utf8Face + " " + std::to_string(size));
    }
    return h;
}

void Release(PlatHandle font) {
    Note("PlatFont::Release", font);
    State& s = S();
    Font* f = s.fonts.Find(font);
    if (f == nullptr) {
        return;
    }
    Core::LogLine("release", DescribeFont(font, *f));
    // Font sprites made from it can no longer draw.
    for (PlatHandle h : s.fontSprites.Live()) {
        FontSprite* fs = s.fontSprites.Find(h);
        // The font sprite stays alive with its own handle and still needs its own Release; a zero
        // deviceFont makes Render return early instead of using a destroyed device font.
        if (fs->font == font) {
            fs->deviceFont = 0;
        }
    }
    Device::DestroyGlyphFont(f->device);
    s.fonts.Remove(font);
}

}  // namespace PlatFont

namespace PlatFontSprite {

// Fails with kInvalidHandle when the font is not alive. stages, italic and sort go into the call
// note only.
PlatHandle Create(const char* text, int stages, int maxCharacters, PlatHandle font, int italic, int sort) {
    NoteWithText("PlatFontSprite::Create", font, text, stages, maxCharacters, italic, sort);
    State& s = S();
    const Font* f = s.fonts.Find(font);
    if (f == nullptr) {
        Core::LogLine("fail", "font sprite on font " + std::to_string(font) + ": no such font");
        return kInvalidHandle;
    }
    FontSprite fs;
    fs.font = font;
    fs.deviceFont = f->device;
    fs.maxCharacters = maxCharacters;
    for (std::uint32_t cp : Core::Utf8ToCodePoints(Shown(text))) {
        // U+FFFD marks bytes that could not be converted, so it is never prepared.
        if (cp != 0xFFFD && Device::GlyphProvided(f->device, cp)) {
            fs.prepared.push_back(cp);
        }
    }
    // std::unique drops only adjacent duplicates, so the sort must come first: "ABBA" becomes A,
    // A, B, B and then A, B, a count of 2.
    std::sort(fs.prepared.begin(), fs.prepared.end());
    fs.prepared.erase(std::unique(fs.prepared.begin(), fs.prepared.end()), fs.prepared.end());
    // Taken before fs is moved into the table, which leaves its vector unspecified.
    const std::size_t count = fs.prepared.size();
    const PlatHandle h = s.fontSprites.Add(std::move(fs));
    Core::LogLine("create", "font sprite " + std::to_string(h) + " on font " + std::to_string(font) + " (" +
                                std::to_string(count) + " characters prepared)");
    return h;
}

// Leaves the shown texts alone, so Render keeps drawing the last flush.
void ClearQueue(PlatHandle fontSprite) {
    Note("PlatFontSprite::ClearQueue", fontSprite);
    FontSprite* fs = S().fontSprites.Find(fontSprite);
    if (fs != nullptr) {
        fs->queue.clear();
    }
}

void QueueText(PlatHandle fontSprite, const char* text, float x, float y, float z, std::uint32_t colour) {
    NoteWithText("PlatFontSprite::QueueText", fontSprite, text, x, y, z, colour);
    FontSprite* fs = S().fontSprites.Find(fontSprite);
    if (fs == nullptr || text == nullptr) {
        return;
    }
    // Room is counted in code points, not UTF-8 bytes, over everything still queued.
    std::size_t room = 0;
    for (const QueuedText& q : fs->queue) {
        room += Core::Utf8ToCodePoints(q.utf8).size();
    }
    std::vector<std::uint32_t> kept;
    for (std::uint32_t cp : Core::Utf8ToCodePoints(Shown(text))) {
        // Line breaks pass: the device starts a new line on them.
        if (cp == '\n' || Prepared(*fs, cp)) {
            // With maxCharacters 10 and 7 already queued, a text of 5 prepared characters keeps 3
            // and loses the rest. Kept line breaks count, skipped characters do not, and a maximum
            // of 0 or less means no limit.
            if (fs->maxCharacters > 0 && room + kept.size() >= static_cast<std::size_t>(fs->maxCharacters)) {
                break;
            }
            kept.push_back(cp);
        }
    }
    fs->queue.push_back(QueuedText{Core::CodePointsToUtf8(kept), x, y, colour});
}

// The queue is copied, not emptied: without ClearQueue, later texts add to it and the next flush
// shows old and new together. Flushing an empty queue shows nothing.
void FlushQueue(PlatHandle fontSprite) {
    Note("PlatFontSprite::FlushQueue", fontSprite);
    FontSprite* fs = S().fontSprites.Find(fontSprite);
    if (fs != nullptr) {
        fs->shown = fs->queue;
    }
}

void Render(PlatHandle fontSprite) {
    Note("PlatFontSprite::Render", fontSprite);
    State& s = S();
    FontSprite* fs = s.fontSprites.Find(fontSprite);
    if (fs == nullptr || fs->deviceFont == 0) {
        return;
    }
    for (const QueuedText& q : fs->shown) {
        // The top byte is alpha: with blending on, 0x08FFFFFF is skipped and 0x09FFFFFF drawn;
        // with blending off, alpha is not tested.
        if (s.alphaBlend && (q.colour >> 24) <= 8) {
            continue;
        }
        // QueueText stores an entry even when no character was kept.
        if (!q.utf8.empty()) {
            Device::DrawGlyphs(fs->deviceFont, q.x, q.y, q.utf8.c_str(), q.colour);
        }
    }
}

void Release(PlatHandle fontSprite) {
    Note("PlatFontSprite::Release", fontSprite);
    State& s = S();
    if (s.fontSprites.Find(fontSprite) == nullptr) {
        return;
    }
    Core::LogLine("release", "font sprite " + std::to_string(fontSprite));
    s.fontSprites.Remove(fontSprite);
}

}  // namespace PlatFontSprite
