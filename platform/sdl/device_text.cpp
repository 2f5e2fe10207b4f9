// Text blocks and font sprites through SDL_ttf, with the game's Windows face
// names found through fontconfig, blitted into the device's picture.
// Rendered lines are kept while they are drawn, so that a frame does not
// render its texts anew.
#include <fontconfig/fontconfig.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/device.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// fontconfig does not know the Windows faces; these make them the IPA
// fonts of the same design (proportional Gothic, Gothic, Mincho).
const char kFaceAliases[] =
    "<?xml version=\"1.0\"?>"
    "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
    "<fontconfig>"
    "<alias binding=\"same\"><family>ＭＳ Ｐゴシック</family><prefer><family>IPAPGothic</family>"
    "<family>IPAexGothic</family><family>IPAGothic</family></prefer></alias>"
    "<alias binding=\"same\"><family>ＭＳ ゴシック</family><prefer><family>IPAGothic</family>"
    "<family>IPAexGothic</family></prefer></alias>"
    "<alias binding=\"same\"><family>ＭＳ 明朝</family><prefer><family>IPAMincho</family>"
    "<family>IPAexMincho</family><family>IPAPMincho</family></prefer></alias>"
    "</fontconfig>";

// Text blocks unused for this many frames are let go.
constexpr int kCacheFrames = 30;

// The face and height of the start-up steps' lines.
constexpr const char* kStepFace = "ＭＳ ゴシック";
constexpr int kStepPixels = 16;

// A line kept in gRendered, which owns the surface; DropRendered and TextFrameDone free it.
// lastFrame is the count of presented frames when the line was last asked for.
struct Rendered {
    SDL_Surface* surface = nullptr;
    int lastFrame = 0;
};

// A slot behind a glyph font id. The font is borrowed from gOpenFonts, and null marks the slot as
// free.
struct GlyphFont {
    TTF_Font* font = nullptr;
};

bool gFontconfigReady = false;
std::map<std::string, std::string> gFaceFiles;  // face -> font file, "" when none
// Keyed by file, pixel height and style, so two faces that resolve to one file share a font. The
// fonts are closed only in StopText, which keeps the pointers in gTextFont and gGlyphFonts valid
// until then.
std::map<std::tuple<std::string, int, int>, TTF_Font*> gOpenFonts;
TTF_Font* gTextFont = nullptr;
std::vector<GlyphFont> gGlyphFonts;  // device id - 1
// The first letter of a key keeps the kinds apart: S for step lines, T for text blocks, G for
// glyphs. T and G keys hold the font's address, which is unique only while the fonts stay open, so
// StopText empties this map before closing them.
std::map<std::string, Rendered> gRendered;

// Samples one kana (U+3042) and one kanji (U+5B57). The check is needed because fontconfig answers
// with its nearest font even when that has no Japanese.
bool CoversJapanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) {
        return false;
    }
    return FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x5B57);
}

// The file of the best font for a face: the face itself or its alias if
// installed, otherwise any font that has Japanese; "" when there is none.
std::string MatchFace(const std::string& face) {
    if (!gFontconfigReady) {
        return "";
    }
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configuration,
    // including the aliases StartText loaded, and the second fills in what the pattern leaves
    // open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* path = nullptr;
    if (match != nullptr && CoversJapanese(match) &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to match, so it is copied before match is destroyed.
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// An empty result is kept as well, so a missing face is searched for and reported once. The
// reference stays good while other faces are added, since a map does not move its entries.
const std::string& FaceFile(const std::string& face) {
    auto it = gFaceFiles.find(face);
    if (it == gFaceFiles.end()) {
        it = gFaceFiles.emplace(face, MatchFace(face)).first;
        if (it->second.empty()) {
            SdlInternal::Warn("no Japanese font for the face", face.c_str());
        }
    }
    return it->second;
}

TTF_Font* OpenFont(const char* face, int pixelHeight, int style) {
    const std::string& file = FaceFile(face != nullptr ? face : "");
    if (file.empty() || pixelHeight <= 0) {
        return nullptr;
    }
    auto key = std::make_tuple(file, pixelHeight, style);
    auto it = gOpenFonts.find(key);
    if (it != gOpenFonts.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelHeight);
    if (font == nullptr) {
        SdlInternal::Warn("cannot open the font", TTF_GetError());
        return nullptr;
    }
    // Set once, right after opening. As the style is part of the key, bold and plain text get
    // separate fonts and neither changes the other.
    TTF_SetFontStyle(font, style);
    gOpenFonts[key] = font;
    return font;
}

// Red is in the lowest byte: 0x112233 gives red 0x33, green 0x22 and blue 0x11. The top byte is
// ignored and the result is opaque.
SDL_Color FromBgr(std::uint32_t bgr) {
    return SDL_Color{static_cast<Uint8>(bgr), static_cast<Uint8>(bgr >> 8), static_cast<Uint8>(bgr >> 16), 255};
}

// A rendered line from the cache, or freshly rendered by render().
template <typename RenderFn>
Rendered* CachedLine(const std::string& key, RenderFn render) {
    // render() runs only when the key is missing, and a failed render is not stored, so the next
    // call tries again. The pointer holds until the entry is dropped by TextFrameDone or StopText.
    auto it = gRendered.find(key);
    if (it == gRendered.end()) {
        SDL_Surface* surface = render();
        if (surface == nullptr) {
            return nullptr;
        }
        Rendered r;
        r.surface = surface;
        it = gRendered.emplace(key, r).first;
    }
    it->second.lastFrame = SdlInternal::PresentedFrames();
    return &it->second;
}

// A text block's line as XRGB pixels, so that blitting it is a plain copy.
SDL_Surface* OpaqueLine(SDL_Surface* rendered) {
    if (rendered == nullptr) {
        return nullptr;
    }
    SDL_Surface* line = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(rendered);
    if (line != nullptr) {
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
    }
    return line;
}

void DropRendered() {
    for (auto& entry : gRendered) {
        SDL_FreeSurface(entry.second.surface);
    }
    gRendered.clear();
}

}  // namespace

namespace SdlInternal {

bool StartText() {
    if (TTF_Init() != 0) {
        Warn("SDL_ttf could not start", TTF_GetError());
        return false;
    }
    // The aliases go into the current configuration before the first face is matched. If this
    // fails the start still succeeds, but MatchFace finds nothing and no text is drawn.
    gFontconfigReady = FcInit() == FcTrue &&
                       FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(),
                                                      reinterpret_cast<const FcChar8*>(kFaceAliases), FcTrue);
    return true;
}

// The order matters: rendered lines go before the fonts whose addresses are in their keys, and the
// fonts are closed before TTF_Quit. The glyph slots only borrow their fonts, so they are just
// cleared.
void StopText() {
    DropRendered();
    for (GlyphFont& g : gGlyphFonts) {
        g.font = nullptr;
    }
    gGlyphFonts.clear();
    for (auto& entry : gOpenFonts) {
        TTF_CloseFont(entry.second);
    }
    gOpenFonts.clear();
    gFaceFiles.clear();
    gTextFont = nullptr;
    // Device::Stop also runs after a start that failed before StartText, when there is nothing to
    // quit.
    if (TTF_WasInit() != 0) {
        TTF_Quit();
    }
    if (gFontconfigReady) {
        FcFini();
        gFontconfigReady = false;
    }
}

// Present calls this after raising the frame count. A line last drawn at count 100 is still kept
// at 130 and freed at 131.
void TextFrameDone() {
    int now = PresentedFrames();
    for (auto it = gRendered.begin(); it != gRendered.end();) {
        if (now - it->second.lastFrame > kCacheFrames) {
            SDL_FreeSurface(it->second.surface);
            // erase returns the next entry, so only the other branch steps forward.
            it = gRendered.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns whether a line was drawn; ShowSteps presents the picture only if at least one was.
bool DrawStepLine(int x, int y, const char* utf8) {
    TTF_Font* font = OpenFont(kStepFace, kStepPixels, TTF_STYLE_NORMAL);
    if (font == nullptr || utf8 == nullptr || utf8[0] == '\0') {
        return false;
    }
    // Step lines share one font and one pair of colours, so the text alone identifies them.
    std::string key = "S" + std::string(utf8);
    Rendered* r = CachedLine(key, [&]() {
        return OpaqueLine(TTF_RenderUTF8_Shaded(font, utf8, SDL_Color{230, 230, 230, 255}, SDL_Color{0, 0, 0, 255}));
    });
    if (r == nullptr) {
        return false;
    }
    BlitLine(r->surface, x, y, false, 0xFFFFFFFFu);
    return true;
}

}  // namespace SdlInternal

namespace SdlDevice {

int CachedTextCount() {
    return static_cast<int>(gRendered.size());
}

}  // namespace SdlDevice

namespace Device {

bool OpenTextFont(const char* faceUtf8, int pixelHeight) {
    // On failure this leaves null, and DrawText then draws nothing.
    gTextFont = OpenFont(faceUtf8, pixelHeight, TTF_STYLE_NORMAL);
    return gTextFont != nullptr;
}

void DrawText(int x, int y, const char* utf8, std::uint32_t colourBgr, std::uint32_t backgroundBgr) {
    if (gTextFont == nullptr || utf8 == nullptr || utf8[0] == '\0') {
        return;
    }
    // Holds all that decides the pixels: font, both colours and text. The text comes last, so a
    // slash in it cannot be taken for a separator. The masks drop the byte FromBgr ignores, so
    // colours that differ only there share a line.
    std::string key = "T" + std::to_string(reinterpret_cast<std::uintptr_t>(gTextFont)) + "/" +
                      std::to_string(colourBgr & 0xFFFFFF) + "/" + std::to_string(backgroundBgr & 0xFFFFFF) + "/" +
                      utf8;
    TTF_Font* font = gTextFont;
    Rendered* r = CachedLine(key, [&]() {
        return OpaqueLine(TTF_RenderUTF8_Shaded(font, utf8, FromBgr(colourBgr), FromBgr(backgroundBgr)));
    });
    if (r != nullptr) {
        SdlInternal::BlitLine(r->surface, x, y, false, 0xFFFFFFFFu);
    }
}

void CloseTextFont() {
    // The font stays open in the cache: the game opens the same face every frame.
    gTextFont = nullptr;
}

std::uint32_t CreateGlyphFont(const char* faceUtf8, int size, bool italic, bool bold) {
    int style = (italic ? TTF_STYLE_ITALIC : 0) | (bold ? TTF_STYLE_BOLD : 0);
    TTF_Font* font = OpenFont(faceUtf8, size, style);
    if (font == nullptr) {
        return 0;
    }
    // Freed slots are used again first. The id is the index plus one, and 0 means the font could
    // not be opened.
    for (std::size_t i = 0; i < gGlyphFonts.size(); ++i) {
        if (gGlyphFonts[i].font == nullptr) {
            gGlyphFonts[i].font = font;
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    gGlyphFonts.push_back(GlyphFont{font});
    return static_cast<std::uint32_t>(gGlyphFonts.size());
}

void DestroyGlyphFont(std::uint32_t font) {
    // The TTF_Font itself is shared through the cache and closed at Stop.
    if (font != 0 && font <= gGlyphFonts.size()) {
        gGlyphFonts[font - 1].font = nullptr;
    }
}

bool GlyphProvided(std::uint32_t font, std::uint32_t codepoint) {
    if (font == 0 || font > gGlyphFonts.size() || gGlyphFonts[font - 1].font == nullptr) {
        return false;
    }
    return TTF_GlyphIsProvided32(gGlyphFonts[font - 1].font, codepoint) != 0;
}

void DrawGlyphs(std::uint32_t font, float x, float y, const char* utf8, std::uint32_t argb) {
    // Text with an alpha of 8 or less is skipped: 0x08FFFFFF draws nothing, 0x09FFFFFF does.
    if (font == 0 || font > gGlyphFonts.size() || gGlyphFonts[font - 1].font == nullptr || utf8 == nullptr ||
        static_cast<int>(argb >> 24) <= 8) {
        return;
    }
    TTF_Font* ttf = gGlyphFonts[font - 1].font;
    std::string text = utf8;
    float lineY = y;
    std::size_t start = 0;
    // The last line has no newline, so end becomes the size and start goes one past it, which ends
    // the loop. For "a\nb", of size 3, start runs 0, 2, 4.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Drops the carriage return of a Windows line end, which would otherwise be rendered as a
        // character.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            // The colour is left out of the key: the line is rendered in white and argb is applied
            // when blitting, so text that fades or changes colour reuses one surface.
            std::string key = "G" + std::to_string(reinterpret_cast<std::uintptr_t>(ttf)) + "/" + line;
            Rendered* r = CachedLine(key, [&]() {
                return TTF_RenderUTF8_Blended(ttf, line.c_str(), SDL_Color{255, 255, 255, 255});
            });
            if (r != nullptr) {
                // Whole pixels, cut toward zero as the renderer placed them.
                SdlInternal::BlitLine(r->surface, static_cast<int>(x), static_cast<int>(lineY), true, argb);
            }
        }
        // Empty lines move down too, so blank lines in the text keep their height.
        lineY += static_cast<float>(TTF_FontLineSkip(ttf));
        start = end + 1;
    }
}

}  // namespace Device
