// Placeholder pictures: each sheet is cut into numbered cells of the size
// the game's source rectangles step through, so an animation can be seen
// stepping. Pictures the game loads with the black colour key have a black
// background (transparent in play); the others are filled.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/assets.h"

namespace {

// Draws numbered placeholder sheets from a table and writes them as 24-bit bitmaps. WritePictures
// takes each kPictures entry through Draw, which paints a Canvas, then Bmp24, which serialises it,
// then WriteFile, and stops at the first failure. Draw settles whole-picture looks first, then
// sheets with mixed cell sizes, and cuts the rest into an even grid painted by DrawCell or
// DrawPanel. Colours are 0x00RRGGBB throughout, and the cell painters pass computed shades through
// Safe so that they never equal a colour key.
enum class Background { Black, White, Filled };
// Frame and Fade paint the whole picture and ignore the cell size. Panel goes to DrawPanel, while
// Cells, Disc and Ring are cases of DrawCell.
enum class Look { Cells, Disc, Ring, Panel, Fade, Frame };

struct Picture {
    const char* file;  // UTF-8, '/' separated, as the game's name on disk
    int width;
    int height;
    // Both cell sizes must be above zero, since Draw divides by them. Only whole cells are drawn,
    // so a remainder at the right or bottom keeps the background.
    int cellW;
    int cellH;
    Background background;
    Look look;
    std::uint32_t tint;  // 0x00RRGGBB base colour of fills
};

// Sizes cover every source rectangle the game reads from the picture.
const Picture kPictures[] = {
    // The stage (black key unless noted).
    {"tex/stagetitle1.bmp", 200, 40, 200, 40, Background::Black, Look::Panel, 0x4080FF},
    {"tex/stagetitle2.bmp", 450, 50, 450, 50, Background::Black, Look::Panel, 0x40C0FF},
    {"tex/stagetitle3.bmp", 450, 120, 450, 60, Background::Black, Look::Panel, 0x80A0FF},
    {"tex/gage.bmp", 800, 512, 800, 64, Background::Black, Look::Panel, 0xFF8040},
    {"tex/alfa.bmp", 512, 512, 64, 64, Background::Black, Look::Disc, 0xC0C0C0},
    {"tex/画面構成.bmp", 800, 600, 800, 600, Background::Black, Look::Frame, 0x303C60},
    {"tex/fade04.bmp", 800, 600, 800, 600, Background::Filled, Look::Fade, 0x000008},
    {"tex/bullet.bmp", 1024, 512, 32, 32, Background::Black, Look::Disc, 0xFF60A0},
    {"tex2/ms.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0x60FF60},
    {"tex2/sun.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0xFFC040},
    {"tex2/enemy0.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0xFF4040},
    {"tex2/kame.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0x40C080},
    {"tex2/moon.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0xE0E080},
    {"tex2/HELL.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0xC040C0},
    {"tex2/HANI.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0xC08040},
    {"tex2/pan.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0x8080FF},
    {"tex2/inv.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0x40FFFF},
    {"tex2/enemy6.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0xFF8080},
    {"tex2/star.bmp", 512, 64, 64, 64, Background::Black, Look::Disc, 0xFFFF40},
    {"tex2/BOSS1.bmp", 128, 64, 64, 64, Background::Black, Look::Disc, 0xFF2020},
    {"tex2/boss2.bmp", 480, 96, 96, 96, Background::Black, Look::Disc, 0xA020FF},
    {"tex/Bom01.bmp", 384, 384, 96, 96, Background::Black, Look::Disc, 0xFF9020},
    {"tex/Particle01.bmp", 512, 128, 64, 64, Background::Black, Look::Disc, 0xFFE060},
    {"tex/SSS2.bmp", 256, 256, 256, 256, Background::Black, Look::Ring, 0x80C0FF},
    {"tex/item.bmp", 384, 128, 32, 32, Background::Black, Look::Disc, 0x40FF80},
    {"tex2/Mychar1.bmp", 512, 512, 64, 32, Background::Black, Look::Cells, 0x4080FF},
    {"tex2/Mychar2.bmp", 512, 512, 64, 32, Background::Black, Look::Cells, 0xFF6080},
    {"tex2/Mychar3.bmp", 512, 512, 64, 32, Background::Black, Look::Cells, 0x60E060},
    {"tex2/Gchar1.bmp", 256, 64, 64, 64, Background::Black, Look::Disc, 0x80A0FF},
    {"tex2/Gchar2.bmp", 256, 64, 64, 64, Background::Black, Look::Disc, 0xFFA0C0},
    {"tex2/Gchar3.bmp", 256, 64, 64, 64, Background::Black, Look::Disc, 0xA0FFA0},
    {"tex2/Gchar4.bmp", 512, 512, 512, 512, Background::Black, Look::Ring, 0xFFD080},
    {"tex/textback.bmp", 460, 180, 460, 180, Background::Black, Look::Panel, 0x203080},
    {"tex/Bom03.bmp", 512, 512, 512, 512, Background::Black, Look::Ring, 0x60A0FF},
    // The title and its transition.
    {"tex/title.bmp", 800, 600, 800, 600, Background::Black, Look::Panel, 0x2040A0},
    {"tex/title_text.bmp", 214, 28, 214, 28, Background::White, Look::Cells, 0x404040},
    {"tex/titlecg02.bmp", 512, 32, 512, 32, Background::Black, Look::Panel, 0xFFC040},
    {"tex/titlecg03.bmp", 512, 64, 512, 64, Background::Black, Look::Panel, 0x40C0FF},
    {"tex/fade01.bmp", 800, 600, 800, 600, Background::Filled, Look::Fade, 0xF8F8F8},
    {"tex/fade02.bmp", 800, 600, 800, 600, Background::Filled, Look::Fade, 0x808080},
    {"tex/fade03.bmp", 800, 600, 800, 600, Background::Filled, Look::Fade, 0x404040},
    // The character select.
    {"tex/name1.bmp", 256, 192, 256, 64, Background::Black, Look::Panel, 0xFF8040},
    {"tex/name2.bmp", 520, 192, 520, 64, Background::Black, Look::Panel, 0x40A0FF},
    {"tex/telop.bmp", 800, 32, 800, 32, Background::Black, Look::Panel, 0xC0C040},
    {"tex/SSS3.bmp", 300, 200, 300, 200, Background::Black, Look::Panel, 0x406080},
    {"tex/seleback.bmp", 800, 600, 800, 600, Background::Filled, Look::Panel, 0x304050},
    {"tex/seleparts.bmp", 400, 190, 400, 95, Background::Filled, Look::Cells, 0x806040},
    {"tex/ctg01.bmp", 512, 512, 512, 512, Background::Filled, Look::Panel, 0x2050C0},
    {"tex/ctg02.bmp", 512, 512, 512, 512, Background::Filled, Look::Panel, 0xC02050},
    {"tex/ctg03.bmp", 512, 512, 512, 512, Background::Filled, Look::Panel, 0x20A040},
    // The ending and the game over.
    {"tex/ending.bmp", 800, 600, 800, 600, Background::Filled, Look::Panel, 0x604020},
    {"tex/wo.bmp", 512, 512, 128, 128, Background::Filled, Look::Cells, 0x8060C0},
    {"tex/gameover.bmp", 800, 600, 800, 600, Background::Black, Look::Panel, 0x801010},
};

// Sheets whose rows hold cells of different sizes: the player's pictures
// (flight cells 64x96 in two rows, hit and game-over cells 64x64, the cut-in
// portrait 96x128 at the bottom).
struct Band {
    // Top of the band in pixels from the top of the sheet; h is its height, which becomes the cell
    // height.
    int y;
    int h;
    // Must be above zero, because Draw steps across the band by this width until a cell no longer
    // fits.
    int cellW;
};
struct BandedSheet {
    const char* file;
    // All six entries have to be filled in, as Draw visits every one; an omitted entry would have
    // a zero cell width.
    Band bands[6];
};
// Names must match kPictures exactly, as Draw pairs the tables by string comparison. A match
// replaces the cell size given there, so the 64x32 of these three sheets is not used. The bands
// cover the full 512 rows: the last starts at 384 and is 128 high.
const BandedSheet kBandedSheets[] = {
    {"tex2/Mychar1.bmp", {{0, 96, 64}, {96, 96, 64}, {192, 64, 64}, {256, 64, 64}, {320, 64, 64}, {384, 128, 96}}},
    {"tex2/Mychar2.bmp", {{0, 96, 64}, {96, 96, 64}, {192, 64, 64}, {256, 64, 64}, {320, 64, 64}, {384, 128, 96}}},
    {"tex2/Mychar3.bmp", {{0, 96, 64}, {96, 96, 64}, {192, 64, 64}, {256, 64, 64}, {320, 64, 64}, {384, 128, 96}}},
};

// The field of the frame picture, black so that the play shows through.
constexpr int kFieldLeft = 290;
// Right and bottom are the last pixels inside the field, so its size is 790 - 290 + 1 = 501 by 590
// - 10 + 1 = 581.
constexpr int kFieldRight = 790;
constexpr int kFieldTop = 10;
constexpr int kFieldBottom = 590;

class Canvas {
public:
    // The width is widened before the multiplication, so the pixel count is computed as size_t.
    Canvas(int w, int h, std::uint32_t fill) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, fill) {}
    // Clips to the canvas. Fill, Frame and DrawText all end here, so shapes and labels may run
    // over an edge without harm to memory.
    void Set(int x, int y, std::uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) {
            px_[static_cast<std::size_t>(y) * w_ + x] = rgb & 0xFFFFFF;
        }
    }
    void Fill(int x0, int y0, int w, int h, std::uint32_t rgb) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                Set(x, y, rgb);
            }
        }
    }
    // The border lies inside the rectangle, with the four strips overlapping at the corners. To
    // surround an area, the caller has to enlarge the rectangle by the thickness on each side.
    void Frame(int x0, int y0, int w, int h, int thick, std::uint32_t rgb) {
        Fill(x0, y0, w, thick, rgb);
        Fill(x0, y0 + h - thick, w, thick, rgb);
        Fill(x0, y0, thick, h, rgb);
        Fill(x0 + w - thick, y0, thick, h, rgb);
    }
    int W() const { return w_; }
    int H() const { return h_; }
    // A reference into the canvas, valid only while the canvas lives.
    const std::vector<std::uint32_t>& Pixels() const { return px_; }

private:
    int w_;
    int h_;
    // Row by row from the top: pixel (x, y) is at y * w_ + x. Bmp24 relies on this order.
    std::vector<std::uint32_t> px_;
};

// A 5x7 pixel font for labels and cell numbers.
const std::uint8_t* Glyph(char c) {
    static const std::uint8_t kDigits[10][7] = {
        {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},    {14, 17, 1, 2, 4, 8, 31},
        {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2},   {31, 16, 30, 1, 1, 17, 14},
        {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},     {14, 17, 17, 14, 17, 17, 14},
        {14, 17, 17, 15, 1, 2, 12},
    };
    static const std::uint8_t kLetters[26][7] = {
        {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
        {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
        {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
        {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
        {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
        {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
        {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
        {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
        {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31},
    };
    static const std::uint8_t kDot[7] = {0, 0, 0, 0, 0, 12, 12};
    static const std::uint8_t kDash[7] = {0, 0, 0, 31, 0, 0, 0};
    static const std::uint8_t kSlash[7] = {1, 1, 2, 4, 8, 16, 16};
    static const std::uint8_t kBlank[7] = {0, 0, 0, 0, 0, 0, 0};
    if (c >= '0' && c <= '9') {
        return kDigits[c - '0'];
    }
    // Lower case shares the capital shapes, so this folding must come before the A to Z test.
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    if (c >= 'A' && c <= 'Z') {
        return kLetters[c - 'A'];
    }
    switch (c) {
        case '.':
            return kDot;
        case '-':
        case '_':
            return kDash;
        case '/':
            return kSlash;
        // Unknown characters are blank yet still take up a character cell. Text is handled byte by
        // byte, so a multi-byte UTF-8 character would leave several blanks.
        default:
            return kBlank;
    }
}

// A character advances 6 * scale, five columns and a gap, and the gap after the last one is taken
// off: two characters at scale 3 are 2 * 18 - 3 = 33 wide.
int TextWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 6 * scale - scale; }

void DrawText(Canvas* c, int x, int y, const std::string& text, int scale, std::uint32_t rgb) {
    for (char ch : text) {
        const std::uint8_t* rows = Glyph(ch);
        for (int r = 0; r < 7; ++r) {
            for (int b = 0; b < 5; ++b) {
                // Column b counts from the left while bits count from the right, hence 4 - b.
                if ((rows[r] >> (4 - b)) & 1) {
                    c->Fill(x + b * scale, y + r * scale, scale, scale, rgb);
                }
            }
        }
        x += 6 * scale;
    }
}

// Largest scale at which text fits in w x h (at least 1).
int FitScale(const std::string& text, int w, int h) {
    int scale = 1;
    // Tries the next scale up and keeps 4 pixels free in each direction, with 8 as the ceiling. In
    // a 32x32 cell a single digit gets scale 4, as 7 * 4 = 28 just fits; three digits get 1, as
    // scale 2 would need 34 of the 28 available.
    while (TextWidth(text, scale + 1) <= w - 4 && 7 * (scale + 1) <= h - 4 && scale < 8) {
        ++scale;
    }
    return scale;
}

void DrawCentred(Canvas* c, int x, int y, int w, int h, const std::string& text, std::uint32_t rgb) {
    const int scale = FitScale(text, w, h);
    // Text too wide even at scale 1 gives a negative offset, so it spills evenly over both sides.
    DrawText(c, x + (w - TextWidth(text, scale)) / 2, y + (h - 7 * scale) / 2, text, scale, rgb);
}

// Never pure black or pure white, so no colour key eats a visible texel.
std::uint32_t Safe(std::uint32_t rgb) {
    // The top byte is ignored in the tests and dropped from the result, so the returned colour is
    // always 24 bits.
    if ((rgb & 0xFFFFFF) == 0) {
        return 0x010101;
    }
    if ((rgb & 0xFFFFFF) == 0xFFFFFF) {
        return 0xFEFEFE;
    }
    return rgb & 0xFFFFFF;
}

// Brightens or darkens each channel separately, cutting off fractions: 0x303C60 at 1.3 becomes
// 0x3E4E7C.
std::uint32_t Scale(std::uint32_t rgb, double f) {
    auto ch = [&](int shift) {
        const double v = static_cast<double>((rgb >> shift) & 0xFF) * f;
        // The clamp comes before the shift, because a channel above 255 would spill into its
        // neighbour.
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// Hue wheel so neighbouring cells differ.
std::uint32_t CellColour(int index, std::uint32_t tint) {
    static const double kFactors[] = {1.0, 0.75, 0.9, 0.6, 0.85, 0.7};
    // Rotates the three channels by the index: 0xRRGGBB stays, becomes 0xGGBBRR, or becomes
    // 0xBBRRGG. A grey tint looks the same in all three, so there only the brightness factor tells
    // cells apart.
    const std::uint32_t rotated = index % 3 == 0   ? tint
                                  : index % 3 == 1 ? ((tint << 8) | (tint >> 16)) & 0xFFFFFF
                                                   : ((tint >> 8) | (tint << 16)) & 0xFFFFFF;
    // The OR gives every channel at least 0x20, so a pure tint does not leave channels at zero.
    // With tint 0xFF4040 and index 1, the rotation gives 0x4040FF, the OR 0x6060FF and the factor
    // 0.75 the result 0x4848BF. The sequence repeats every six cells.
    return Safe(Scale(rotated | 0x202020, kFactors[index % 6]));
}

std::string BaseName(const char* file) {
    std::string name = file;
    // The folder goes first, so that a dot in a folder name cannot be taken for the extension.
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Calls paint(x, y, d) for every pixel of the cell at (x0, y0), d being the
// distance of the pixel's centre from the cell's centre.
template <class Paint>
void ForEachPixelOfCell(const Picture& p, int x0, int y0, Paint paint) {
    const double cx = x0 + p.cellW / 2.0;
    const double cy = y0 + p.cellH / 2.0;
    for (int y = y0; y < y0 + p.cellH; ++y) {
        for (int x = x0; x < x0 + p.cellW; ++x) {
            // Adding 0.5 measures from the pixel's centre, which keeps discs and rings symmetric
            // in cells of even size.
            paint(x, y, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
        }
    }
}

// Paints one cell with its top left corner at (x0, y0). The size comes from p, so for banded
// sheets Draw passes a copy of the picture with the band's size in it.
void DrawCell(Canvas* c, const Picture& p, int x0, int y0, int index) {
    const std::uint32_t colour = CellColour(index, p.tint);
    const std::string number = std::to_string(index);
    switch (p.look) {
        case Look::Disc: {
            // A little under half the shorter side, so the background shows around the disc: a
            // 64-pixel cell gets a radius of 29.44.
            const double r = std::min(p.cellW, p.cellH) * 0.46;
            ForEachPixelOfCell(p, x0, y0, [&](int x, int y, double d) {
                if (d <= r) {
                    // Shades from full colour at the centre to 0.6 of it at the rim.
                    c->Set(x, y, Safe(Scale(colour, 1.0 - 0.4 * d / r)));
                }
            });
            DrawCentred(c, x0, y0, p.cellW, p.cellH, number, 0xFEFEFE);
            break;
        }
        case Look::Ring: {
            const double r = std::min(p.cellW, p.cellH) * 0.47;
            ForEachPixelOfCell(p, x0, y0, [&](int x, int y, double d) {
                // Keeps the outer 30 percent of the radius. Brightness then runs from 0.6 at the
                // inner edge to 1.0 at the outer one.
                if (d <= r && d >= r * 0.7) {
                    c->Set(x, y, Safe(Scale(colour, 0.6 + 0.4 * (d - r * 0.7) / (r * 0.3))));
                }
            });
            // A mark at the top shows the ring's turn.
            const double cx = x0 + p.cellW / 2.0;
            // Six pixels wide, centred on the cell, and starting 2 pixels below its top. In a
            // 512-pixel cell r is 240.64, so the mark is 72 pixels high and crosses most of the
            // band. No index is drawn on rings.
            c->Fill(static_cast<int>(cx) - 3, y0 + 2, 6, static_cast<int>(r * 0.3), 0xFEFEFE);
            break;
        }
        case Look::Cells:
        default: {
            const bool white = p.background == Background::White;
            // The one-pixel inset leaves a line of background around each cell, so the cell
            // borders can be seen. On white the fill is lightened and the number below turns dark
            // to stay readable.
            c->Fill(x0 + 1, y0 + 1, p.cellW - 2, p.cellH - 2, white ? Safe(Scale(colour, 1.3)) : colour);
            c->Frame(x0 + 1, y0 + 1, p.cellW - 2, p.cellH - 2, 1, Safe(Scale(colour, 0.5)));
            DrawCentred(c, x0, y0, p.cellW, p.cellH, number, white ? 0x202020 : 0xFEFEFE);
            break;
        }
    }
}

// One picture or a strip of rows: a framed panel with the picture's name and
// the row number.
void DrawPanel(Canvas* c, const Picture& p, int x0, int y0, int index, int count) {
    for (int y = 0; y < p.cellH; ++y) {
        // A vertical gradient from 0.55 at the top row to 1.0 at the bottom. The max guards the
        // division when a panel is a single row high.
        const double f = 0.55 + 0.45 * y / std::max(1, p.cellH - 1);
        c->Fill(x0, y0 + y, p.cellW, 1, Safe(Scale(CellColour(index, p.tint), f)));
    }
    // The border grows with the shorter side: 25 pixels on an 800x600 picture, and never less than
    // 1.
    c->Frame(x0, y0, p.cellW, p.cellH, std::max(1, std::min(p.cellW, p.cellH) / 24), 0xE0E0F0);
    std::string label = BaseName(p.file);
    // A lone panel carries just its name; the eight rows of tex/gage.bmp read "gage 0" to "gage
    // 7".
    if (count > 1) {
        label += " " + std::to_string(index);
    }
    // Full-screen pictures carry their name in the upper part, clear of the
    // title's prompt and the select screen's panels.
    const int labelH = p.cellH >= 400 ? p.cellH / 3 : p.cellH;
    DrawCentred(c, x0, y0, p.cellW, labelH, label, 0xFEFEFE);
}

void DrawFrame(Canvas* c, const Picture& p) {
    // The order matters: the base fill, then the stripes, then the field cut out of both, then the
    // border and the texts.
    c->Fill(0, 0, p.width, p.height, p.tint);
    for (int y = 0; y < p.height; y += 8) {
        // A lighter line on every eighth row, drawn only left of the field.
        c->Fill(0, y, kFieldLeft, 1, Scale(p.tint, 1.3));
    }
    // Pure black on purpose and not passed through Safe, since this area has to match the colour
    // key.
    c->Fill(kFieldLeft, kFieldTop, kFieldRight - kFieldLeft + 1, kFieldBottom - kFieldTop + 1, 0);
    // Starts 3 pixels outside the field and is 6 larger than it each way, 507 by 587, so the
    // 3-pixel border surrounds the field without covering any of it.
    c->Frame(kFieldLeft - 3, kFieldTop - 3, kFieldRight - kFieldLeft + 7, kFieldBottom - kFieldTop + 7, 3, 0x80A0FF);
    DrawText(c, 24, 24, "STG", 6, 0xFEFEFE);
    DrawText(c, 24, 110, "TIME", 2, 0xC0D0FF);
    DrawText(c, 24, 192, "SCORE", 2, 0xC0D0FF);
    DrawText(c, 24, 560, "PLACEHOLDER", 2, 0x8090C0);
}

void DrawFade(Canvas* c, const Picture& p) {
    c->Fill(0, 0, p.width, p.height, p.tint);
    // Picks an ink that contrasts with the fill, judging brightness by the blue channel alone.
    // That is enough for the tints in the table, which are greys or nearly black.
    const std::uint32_t ink = (p.tint & 0xFF) > 0x80 ? 0x606060 : 0x909090;
    // At scale 2 the text is 14 pixels high, so starting 24 above the bottom leaves 10 below it.
    DrawText(c, 8, p.height - 24, BaseName(p.file), 2, ink);
}

Canvas Draw(const Picture& p) {
    // The initial fill is what remains wherever the painters leave pixels alone, such as around
    // discs and between cells.
    Canvas c(p.width, p.height, p.background == Background::White ? 0xFFFFFF : 0x000000);
    if (p.look == Look::Frame) {
        DrawFrame(&c, p);
        return c;
    }
    if (p.look == Look::Fade) {
        DrawFade(&c, p);
        return c;
    }
    // Has to come before the even grid, because these sheets also have a cell size in kPictures
    // that would otherwise be used.
    for (const BandedSheet& sheet : kBandedSheets) {
        if (std::strcmp(sheet.file, p.file) == 0) {
            // The index runs on through the bands. On a 512-pixel sheet the five bands of 64-pixel
            // cells take 0 to 39, and the 96-pixel portraits take 40 to 44.
            int index = 0;
            for (const Band& band : sheet.bands) {
                Picture cell = p;
                cell.cellW = band.cellW;
                cell.cellH = band.h;
                // Only whole cells are drawn: five portraits use 480 pixels, and the last 32 stay
                // background.
                for (int x = 0; x + band.cellW <= p.width; x += band.cellW) {
                    DrawCell(&c, cell, x, band.y, index++);
                }
            }
            return c;
        }
    }
    const int columns = p.width / p.cellW;
    const int rows = p.height / p.cellH;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            // Numbers run left to right, then down. A 1024x512 sheet of 32-pixel cells has 32
            // columns and 16 rows, so its last cell is 511.
            const int index = row * columns + col;
            if (p.look == Look::Panel) {
                DrawPanel(&c, p, col * p.cellW, row * p.cellH, index, rows * columns);
            } else {
                DrawCell(&c, p, col * p.cellW, row * p.cellH, index);
            }
        }
    }
    return c;
}

using Assets::Put16;
using Assets::Put32;

// A bottom-up 24-bit BI_RGB bitmap.
std::vector<std::uint8_t> Bmp24(const Canvas& c) {
    // Bitmap rows are padded to a multiple of four bytes: 450 pixels need 1350 bytes and take
    // 1352.
    const std::size_t rowBytes = (static_cast<std::size_t>(c.W()) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * c.H());
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // File size: a 14-byte file header and a 40-byte info header, 54 in all, before the pixels.
    // The same 54 is written below as the offset of the pixel data.
    Put32(&out, 54 + pixelBytes);
    Put32(&out, 0);
    Put32(&out, 54);
    Put32(&out, 40);
    Put32(&out, static_cast<std::uint32_t>(c.W()));
    // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
    // the last canvas row.
    Put32(&out, static_cast<std::uint32_t>(c.H()));
    Put16(&out, 1);
    Put16(&out, 24);
    Put32(&out, 0);
    Put32(&out, pixelBytes);
    Put32(&out, 2835);
    Put32(&out, 2835);
    Put32(&out, 0);
    Put32(&out, 0);
    for (int y = c.H() - 1; y >= 0; --y) {
        std::size_t written = 0;
        for (int x = 0; x < c.W(); ++x) {
            const std::uint32_t p = c.Pixels()[static_cast<std::size_t>(y) * c.W() + x];
            // The format wants blue, green, red, which is the 0x00RRGGBB value from its low byte
            // upwards.
            out.push_back(static_cast<std::uint8_t>(p));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p >> 16));
            written += 3;
        }
        // Fills the row up to rowBytes; without this each following row would be read from the
        // wrong offset.
        for (; written < rowBytes; ++written) {
            out.push_back(0);
        }
    }
    return out;
}

}  // namespace

namespace Assets {

// Each picture is drawn, encoded and written before the next one starts. A failed write ends the
// run with the earlier files left on disk, and main then skips the effects and music as well.
bool WritePictures(const std::string& folder) {
    for (const Picture& p : kPictures) {
        if (!WriteFile(folder + "/" + p.file, Bmp24(Draw(p)))) {
            return false;
        }
    }
    return true;
}

}  // namespace Assets
