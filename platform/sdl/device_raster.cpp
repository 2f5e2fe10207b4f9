// Quads drawn into the device's own picture of the frame: every quad is one
// affine span walk with the blend written out and the alpha test per texel,
// so each renderer SDL may pick shows the same pixels, and no renderer's
// slow paths (turned quads, quad alpha, multiply) are ever taken.
// Below them, the finished picture scaled for an output of another size.
#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/sdl/sdl_internal.h"

namespace {

constexpr int kAlphaTestLimit = 8;
constexpr float kMaxPosition = 1e6f;
constexpr float kMaxTexel = 16384.0f;

// One row of a quad: texel coordinates in 16.16 fixed point.
struct Span {
    std::uint32_t* dst;
    int count;
    std::int32_t u;
    std::int32_t v;
    std::int32_t dudx;
    std::int32_t dvdx;
};

struct Source {
    const std::uint32_t* texels;
    int width;
    int height;
    std::uint32_t colour;  // 0xAARRGGBB of the quad
};

// x / 255 for 0 <= x <= 65025 without a division.
inline std::uint32_t Div255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

template <bool Clamp>
inline std::uint32_t Fetch(const Source& src, std::int32_t u, std::int32_t v) {
    int iu = u >> 16;
    int iv = v >> 16;
    if (Clamp) {
        iu = iu < 0 ? 0 : (iu >= src.width ? src.width - 1 : iu);
        iv = iv < 0 ? 0 : (iv >= src.height ? src.height - 1 : iv);
    }
    return src.texels[static_cast<std::size_t>(iv) * src.width + iu];
}

inline std::uint32_t Modulate(std::uint32_t texel, std::uint32_t colour) {
    std::uint32_t r = Div255(((texel >> 16) & 0xFF) * ((colour >> 16) & 0xFF));
    std::uint32_t g = Div255(((texel >> 8) & 0xFF) * ((colour >> 8) & 0xFF));
    std::uint32_t b = Div255((texel & 0xFF) * (colour & 0xFF));
    return (r << 16) | (g << 8) | b;
}

inline std::uint32_t Mix(std::uint32_t src, std::uint32_t dst, std::uint32_t a) {
    std::uint32_t inv = 255 - a;
    std::uint32_t r = Div255(((src >> 16) & 0xFF) * a + ((dst >> 16) & 0xFF) * inv);
    std::uint32_t g = Div255(((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * inv);
    std::uint32_t b = Div255((src & 0xFF) * a + (dst & 0xFF) * inv);
    return (r << 16) | (g << 8) | b;
}

// Per-channel saturating add of two 0x00RRGGBB values.
inline std::uint32_t AddSaturated(std::uint32_t s, std::uint32_t d) {
    std::uint32_t low = (s & 0x7F7F7Fu) + (d & 0x7F7F7Fu);
    std::uint32_t high = (s ^ d) & 0x808080u;
    std::uint32_t overflow = ((s & d) | (low & high)) & 0x808080u;
    return ((low ^ high) | ((overflow >> 7) * 0xFFu)) & 0xFFFFFFu;
}

inline std::uint32_t Scale(std::uint32_t c, std::uint32_t a) {
    return (Div255(((c >> 16) & 0xFF) * a) << 16) | (Div255(((c >> 8) & 0xFF) * a) << 8) | Div255((c & 0xFF) * a);
}

inline std::uint32_t Multiply(std::uint32_t src, std::uint32_t dst) {
    std::uint32_t r = Div255(((src >> 16) & 0xFF) * ((dst >> 16) & 0xFF));
    std::uint32_t g = Div255(((src >> 8) & 0xFF) * ((dst >> 8) & 0xFF));
    std::uint32_t b = Div255((src & 0xFF) * (dst & 0xFF));
    return (r << 16) | (g << 8) | b;
}

// Mode 0 copies, 1 alpha, 2 additive, 3 multiply; with blending on, a texel
// whose final alpha is 8 or less leaves the target alone.
// True when every texel of the span lies inside the texture: u and v move
// linearly, so both ends inside means all inside.
inline bool SpanInside(const Source& src, const Span& s) {
    std::int64_t lastU = s.u + static_cast<std::int64_t>(s.dudx) * (s.count - 1);
    std::int64_t lastV = s.v + static_cast<std::int64_t>(s.dvdx) * (s.count - 1);
    std::int64_t w = static_cast<std::int64_t>(src.width) << 16;
    std::int64_t h = static_cast<std::int64_t>(src.height) << 16;
    return s.u >= 0 && s.v >= 0 && lastU >= 0 && lastV >= 0 && s.u < w && lastU < w && s.v < h && lastV < h;
}

// One texel onto its pixel by the blend mode; the alpha test drops texels
// of kAlphaTestLimit or less.
template <int Mode, bool White, bool Opaque>
inline void PutTexel(std::uint32_t texel, std::uint32_t quadColour, std::uint32_t& d) {
    std::uint32_t colour = White ? (texel & 0xFFFFFF) : Modulate(texel, quadColour);
    if (Mode == 0) {
        d = colour;
        return;
    }
    std::uint32_t a = Opaque ? (texel >> 24) : Div255((texel >> 24) * (quadColour >> 24));
    if (a <= kAlphaTestLimit) {
        return;
    }
    if (Mode == 1) {
        d = (a == 255) ? colour : Mix(colour, d, a);
    } else if (Mode == 2) {
        d = AddSaturated(a == 255 ? colour : Scale(colour, a), d);
    } else {
        d = Multiply(colour, d);
    }
}

template <int Mode, bool White, bool Opaque, bool Clamp>
void DrawSpanFetching(const Source& src, Span s) {
    for (int i = 0; i < s.count; ++i, s.u += s.dudx, s.v += s.dvdx) {
        PutTexel<Mode, White, Opaque>(Fetch<Clamp>(src, s.u, s.v), src.colour, s.dst[i]);
    }
}

template <int Mode, bool White, bool Opaque>
void DrawSpan(const Source& src, Span s) {
    if (SpanInside(src, s)) {
        DrawSpanFetching<Mode, White, Opaque, false>(src, s);
    } else {
        DrawSpanFetching<Mode, White, Opaque, true>(src, s);
    }
}

// The same for a row drawn at the texture's own scale and upright, the
// common case: the texels are read in a straight line without clamping.
#ifdef __SSE2__
// Four texels at a time for plain alpha and additive rows at full quad
// alpha: a group whose texels are all fully opaque or fully keyed is a
// masked copy or a saturating add; any other group is left to the scalar
// loop. Returns the number of pixels done.
template <int Mode>
int DrawRowWide(const std::uint32_t* texels, std::uint32_t* dst, int count) {
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    const __m128i limit = _mm_set1_epi32(kAlphaTestLimit);
    const __m128i full = _mm_set1_epi32(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
        __m128i alpha = _mm_srli_epi32(t, 24);
        __m128i drawn = _mm_cmpgt_epi32(alpha, limit);
        __m128i opaque = _mm_cmpeq_epi32(alpha, full);
        // A texel that passes the test but is not opaque needs a real blend.
        if (_mm_movemask_epi8(_mm_andnot_si128(opaque, drawn)) != 0) {
            break;
        }
        if (_mm_movemask_epi8(drawn) == 0) {
            continue;
        }
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        __m128i d = _mm_loadu_si128(out);
        __m128i colour = _mm_and_si128(t, rgb);
        if (Mode == 1) {
            d = _mm_or_si128(_mm_and_si128(drawn, colour), _mm_andnot_si128(drawn, d));
        } else {
            d = _mm_adds_epu8(d, _mm_and_si128(drawn, colour));
        }
        _mm_storeu_si128(out, d);
    }
    return i;
}
#endif

template <int Mode, bool White, bool Opaque>
void DrawRow(const Source& src, Span s) {
    const std::uint32_t* texels =
        src.texels + static_cast<std::size_t>(s.v >> 16) * src.width + (s.u >> 16);
    int start = 0;
#ifdef __SSE2__
    if ((Mode == 1 || Mode == 2) && White && Opaque) {
        start = DrawRowWide<Mode>(texels, s.dst, s.count);
    }
#endif
    for (int i = start; i < s.count; ++i) {
        PutTexel<Mode, White, Opaque>(texels[i], src.colour, s.dst[i]);
    }
}

inline int CeilToInt(float x) {
    int i = static_cast<int>(x);
    return (static_cast<float>(i) < x) ? i + 1 : i;
}

// Narrows the pixel columns [*from, *to) to those whose centres satisfy
// 0 <= base + step * x < 1; inverse is 1 / step.
inline void Clip01(float base, float step, float inverse, int* from, int* to) {
    if (step == 0.0f) {
        if (!(base >= 0.0f && base < 1.0f)) {
            *to = *from;
        }
        return;
    }
    float a = -base * inverse;
    float b = (1.0f - base) * inverse;
    float lo = step > 0.0f ? a : b;
    float hi = step > 0.0f ? b : a;
    if (lo > -1e6f && hi < 1e6f) {
        *from = std::max(*from, CeilToInt(lo - 0.5f));
        *to = std::min(*to, CeilToInt(hi - 0.5f));
    } else if (!(lo < hi)) {
        *to = *from;
    }
}

std::int32_t Fixed(float value) {
    float scaled = value * 65536.0f;
    return static_cast<std::int32_t>(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
}

// What a quad's rows need: s runs along corner 0 -> 1 and t along 0 -> 3,
// both affine in x and y; texel coordinates follow from them.
struct Quad {
    Source src;
    std::uint8_t* pixels;
    int pitch;
    const Device::Vertex* c;
    int x0, x1, y0, y1;  // the quad's box within the picture
    int bandTop, bandBottom;  // the rows this call draws
    float dsdx, dsdy, dtdx, dtdy;
    float invDsdx, invDtdx;
    float du1, dv1, du2, dv2;
    std::int32_t dudx, dvdx;
};

template <int Mode, bool White, bool Opaque>
inline void DrawAnyRow(const Source& src, const Span& row) {
    // Upright at scale 1 and inside the texture: a straight read.
    bool straight = row.dudx == 65536 && row.dvdx == 0 && row.u >= 0 && row.v >= 0 &&
                    (row.u >> 16) + row.count <= src.width && (row.v >> 16) < src.height;
    if (straight) {
        DrawRow<Mode, White, Opaque>(src, row);
    } else {
        DrawSpan<Mode, White, Opaque>(src, row);
    }
}

inline std::uint32_t* RowStart(const Quad& q, int y, int x) {
    return reinterpret_cast<std::uint32_t*>(q.pixels + static_cast<std::size_t>(y) * q.pitch) + x;
}

// An upright quad (plain or mirrored): s depends on x alone and t on y
// alone, so the columns are clipped once and the rows only move.
template <int Mode, bool White, bool Opaque>
void DrawUpright(const Quad& q) {
    const Device::Vertex* c = q.c;
    int from = q.x0;
    int to = q.x1;
    Clip01(-c[0].x * q.dsdx, q.dsdx, q.invDsdx, &from, &to);
    int top = q.y0;
    int bottom = q.y1;
    Clip01(-c[0].y * q.dtdy, q.dtdy, q.dtdy != 0.0f ? 1.0f / q.dtdy : 0.0f, &top, &bottom);
    if (from >= to || top >= bottom) {
        return;
    }
    float s = (static_cast<float>(from) + 0.5f - c[0].x) * q.dsdx;
    float t = (static_cast<float>(top) + 0.5f - c[0].y) * q.dtdy;
    // Rows above the band are summed all the same, so that each row gets the
    // value it gets when the whole quad is drawn at once.
    const int first = std::max(top, q.bandTop);
    for (int y = top; y < first; ++y) {
        t += q.dtdy;
    }
    const int last = std::min(bottom, q.bandBottom);
    for (int y = first; y < last; ++y, t += q.dtdy) {
        Span row{RowStart(q, y, from), to - from, Fixed(c[0].u + s * q.du1 + t * q.du2),
                 Fixed(c[0].v + s * q.dv1 + t * q.dv2), q.dudx, q.dvdx};
        DrawAnyRow<Mode, White, Opaque>(q.src, row);
    }
}

// Any other quad: each row is clipped to the parallelogram on its own.
template <int Mode, bool White, bool Opaque>
void DrawTurned(const Quad& q) {
    const Device::Vertex* c = q.c;
    float py = static_cast<float>(q.y0) + 0.5f - c[0].y;
    float sRow = (-c[0].x) * q.dsdx + py * q.dsdy;
    float tRow = (-c[0].x) * q.dtdx + py * q.dtdy;
    const int first = std::max(q.y0, q.bandTop);
    for (int y = q.y0; y < first; ++y) {
        sRow += q.dsdy;
        tRow += q.dtdy;
    }
    const int last = std::min(q.y1, q.bandBottom);
    for (int y = first; y < last; ++y, sRow += q.dsdy, tRow += q.dtdy) {
        int from = q.x0;
        int to = q.x1;
        Clip01(sRow, q.dsdx, q.invDsdx, &from, &to);
        Clip01(tRow, q.dtdx, q.invDtdx, &from, &to);
        if (from >= to) {
            continue;
        }
        float cx = static_cast<float>(from) + 0.5f;
        float s = sRow + cx * q.dsdx;
        float t = tRow + cx * q.dtdx;
        Span row{RowStart(q, y, from), to - from, Fixed(c[0].u + s * q.du1 + t * q.du2),
                 Fixed(c[0].v + s * q.dv1 + t * q.dv2), q.dudx, q.dvdx};
        DrawAnyRow<Mode, White, Opaque>(q.src, row);
    }
}

template <int Mode, bool White, bool Opaque>
void DrawRows(const Quad& q) {
    if (q.c[1].y == q.c[0].y && q.c[3].x == q.c[0].x) {
        DrawUpright<Mode, White, Opaque>(q);
    } else {
        DrawTurned<Mode, White, Opaque>(q);
    }
}

using QuadFn = void (*)(const Quad&);

template <int Mode>
QuadFn PickRows(bool white, bool opaque) {
    if (white) {
        return opaque ? DrawRows<Mode, true, true> : DrawRows<Mode, true, false>;
    }
    return opaque ? DrawRows<Mode, false, true> : DrawRows<Mode, false, false>;
}

QuadFn PickQuad(int mode, bool white, bool opaque) {
    switch (mode) {
    case 0: return PickRows<0>(white, opaque);
    case 2: return PickRows<2>(white, opaque);
    case 3: return PickRows<3>(white, opaque);
    default: return PickRows<1>(white, opaque);
    }
}

}  // namespace

namespace SdlInternal {

void RasterQuad(const PictureRows& target, const std::uint32_t* texels, int width, int height,
                const Device::Vertex c[4], int mode) {
    std::uint32_t colour = c[0].argb;
    for (int i = 0; i < 4; ++i) {
        // Not a number, far-off corners and texel coordinates beyond the
        // fixed-point range have no sensible picture: nothing is drawn.
        if (!(std::fabs(c[i].x) <= kMaxPosition && std::fabs(c[i].y) <= kMaxPosition &&
              std::fabs(c[i].u) <= kMaxTexel && std::fabs(c[i].v) <= kMaxTexel)) {
            return;
        }
    }
    // The core's quads are parallelograms (turned, mirrored or projected
    // rectangles): corner 2 is corner 1 plus corner 3 minus corner 0, so
    // corners 0, 1 and 3 place the whole quad.
    float e1x = c[1].x - c[0].x;
    float e1y = c[1].y - c[0].y;
    float e2x = c[3].x - c[0].x;
    float e2y = c[3].y - c[0].y;
    float det = e1x * e2y - e1y * e2x;
    if (std::fabs(det) < 1e-6f) {
        return;  // no area: nothing to draw
    }
    float dsdx = e2y / det;
    float dtdx = -e1y / det;
    float du1 = c[1].u - c[0].u;
    float dv1 = c[1].v - c[0].v;
    float du2 = c[3].u - c[0].u;
    float dv2 = c[3].v - c[0].v;
    float texelsPerPixelU = dsdx * du1 + dtdx * du2;
    float texelsPerPixelV = dsdx * dv1 + dtdx * dv2;
    if (!(std::fabs(texelsPerPixelU) <= kMaxTexel && std::fabs(texelsPerPixelV) <= kMaxTexel)) {
        return;  // a whole texture squeezed below a pixel
    }
    float minX = std::fmin(std::fmin(c[0].x, c[1].x), std::fmin(c[2].x, c[3].x));
    float maxX = std::fmax(std::fmax(c[0].x, c[1].x), std::fmax(c[2].x, c[3].x));
    float minY = std::fmin(std::fmin(c[0].y, c[1].y), std::fmin(c[2].y, c[3].y));
    float maxY = std::fmax(std::fmax(c[0].y, c[1].y), std::fmax(c[2].y, c[3].y));
    Quad q;
    q.src = Source{texels, width, height, colour};
    q.pixels = reinterpret_cast<std::uint8_t*>(target.pixels);
    q.pitch = target.width * 4;
    q.c = c;
    q.x0 = std::max(0, static_cast<int>(std::floor(minX)));
    q.x1 = std::min(target.width, static_cast<int>(std::ceil(maxX)) + 1);
    q.y0 = std::max(0, static_cast<int>(std::floor(minY)));
    q.y1 = std::min(target.height, static_cast<int>(std::ceil(maxY)) + 1);
    q.bandTop = target.top;
    q.bandBottom = target.bottom;
    if (q.x0 >= q.x1 || std::max(q.y0, q.bandTop) >= std::min(q.y1, q.bandBottom)) {
        return;
    }
    q.dsdx = dsdx;
    q.dsdy = -e2x / det;
    q.dtdx = dtdx;
    q.dtdy = e1x / det;
    q.invDsdx = dsdx != 0.0f ? 1.0f / dsdx : 0.0f;
    q.invDtdx = dtdx != 0.0f ? 1.0f / dtdx : 0.0f;
    q.du1 = du1;
    q.dv1 = dv1;
    q.du2 = du2;
    q.dv2 = dv2;
    q.dudx = Fixed(texelsPerPixelU);
    q.dvdx = Fixed(texelsPerPixelV);
    PickQuad(mode, (colour & 0xFFFFFF) == 0xFFFFFF, (colour >> 24) == 255)(q);
}

}  // namespace SdlInternal

namespace {

struct Scaling {
    const std::uint32_t* src;
    int srcW;
    int srcH;
    std::uint8_t* dst;
    int pitch;
    int dstW;
    int dstH;
    bool smooth;
    const int* column;              // source column of each output column
    const std::uint32_t* columnMix;  // its weight toward the next column, 0..256
    const struct ColumnWeights* columnWeights;
};

// A column's weights as 16-bit lanes: 256 - mix four times, mix four times.
struct ColumnWeights {
#ifdef __SSE2__
    __m128i lanes;
#endif
};

// Two XRGB pixels mixed with weight w (0..256) toward b, two channels at once.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    std::uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    std::uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return rb | g;
}

// Where output position i of n falls on a source of m: the pixel before it
// and the weight toward the next, sampling at pixel centres.
inline void SourceOf(int i, int n, int m, int* at, std::uint32_t* mix) {
    std::int64_t pos = ((2 * static_cast<std::int64_t>(i) + 1) * m * 256) / (2 * static_cast<std::int64_t>(n)) - 128;
    pos = std::clamp<std::int64_t>(pos, 0, static_cast<std::int64_t>(m - 1) * 256);
    *at = static_cast<int>(pos >> 8);
    *mix = *at + 1 < m ? static_cast<std::uint32_t>(pos & 0xFF) : 0;
}

// A source row scaled across to the output's width.
void ScaleAcross(const Scaling& s, int sourceRow, std::uint32_t* out) {
    const std::uint32_t* row = s.src + static_cast<std::size_t>(sourceRow) * s.srcW;
    int x = 0;
#ifdef __SSE2__
    // Two output pixels at a time, each from its pair of source pixels.
    const __m128i zero = _mm_setzero_si128();
    for (; x + 2 <= s.dstW; x += 2) {
        const std::uint32_t* a = row + s.column[x];
        const std::uint32_t* b = row + s.column[x + 1];
        __m128i pairs = _mm_set_epi32(static_cast<int>(b[1]), static_cast<int>(b[0]), static_cast<int>(a[1]),
                                      static_cast<int>(a[0]));
        __m128i first = _mm_mullo_epi16(_mm_unpacklo_epi8(pairs, zero), s.columnWeights[x].lanes);
        __m128i second = _mm_mullo_epi16(_mm_unpackhi_epi8(pairs, zero), s.columnWeights[x + 1].lanes);
        __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
        __m128i mixed = _mm_srli_epi16(sums, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(mixed, mixed));
    }
#endif
    for (; x < s.dstW; ++x) {
        int sx = s.column[x];
        out[x] = s.columnMix[x] != 0 ? Lerp(row[sx], row[sx + 1], s.columnMix[x]) : row[sx];
    }
}

// Two rows mixed with weight w (0..256) toward the second.
void MixRows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t w, std::uint32_t* out, int n) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i toLower = _mm_set1_epi16(static_cast<short>(w));
    const __m128i toUpper = _mm_set1_epi16(static_cast<short>(256 - w));
    for (; x + 4 <= n; x += 4) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
        // Products stay below 65536, so 16-bit lanes hold them.
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(u, zero), toUpper),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(l, zero), toLower));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(u, zero), toUpper),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(l, zero), toLower));
        __m128i mixed = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), mixed);
    }
#endif
    for (; x < n; ++x) {
        out[x] = Lerp(upper[x], lower[x], w);
    }
}

// Linear scaling scales each source row across once, keeping the two rows
// the output row lies between, then mixes them down.
void ScaleBand(void* context, int top, int bottom) {
    const Scaling& s = *static_cast<const Scaling*>(context);
    thread_local std::vector<std::uint32_t> across[2];
    int held[2] = {-1, -1};
    for (std::vector<std::uint32_t>& row : across) {
        row.resize(static_cast<std::size_t>(s.dstW));
    }
    for (int y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(s.dst + static_cast<std::size_t>(y) * s.pitch);
        if (!s.smooth) {
            const std::uint32_t* row = s.src + static_cast<std::size_t>(y * s.srcH / s.dstH) * s.srcW;
            for (int x = 0; x < s.dstW; ++x) {
                out[x] = row[s.column[x]];
            }
            continue;
        }
        int sy = 0;
        std::uint32_t wy = 0;
        SourceOf(y, s.dstH, s.srcH, &sy, &wy);
        // Moving down, the lower row of the last output row is often the
        // upper one of this.
        if (held[0] != sy && held[1] == sy) {
            std::swap(across[0], across[1]);
            std::swap(held[0], held[1]);
        }
        if (held[0] != sy) {
            ScaleAcross(s, sy, across[0].data());
            held[0] = sy;
        }
        if (wy == 0) {
            std::copy(across[0].begin(), across[0].end(), out);
            continue;
        }
        if (held[1] != sy + 1) {
            ScaleAcross(s, sy + 1, across[1].data());
            held[1] = sy + 1;
        }
        MixRows(across[0].data(), across[1].data(), wy, out, s.dstW);
    }
}

}  // namespace

namespace SdlInternal {

void ScalePicture(const std::uint32_t* src, int srcW, int srcH, std::uint8_t* dst, int pitch, int dstW, int dstH,
                  bool smooth) {
    // Mixing needs two pixels across and down.
    smooth = smooth && srcW > 1 && srcH > 1;
    thread_local std::vector<int> column;
    thread_local std::vector<std::uint32_t> columnMix;
    column.resize(dstW);
    columnMix.resize(dstW);
    for (int x = 0; x < dstW; ++x) {
        if (smooth) {
            SourceOf(x, dstW, srcW, &column[x], &columnMix[x]);
            // The last column is all of the pixel after the one before it,
            // so no column reads past the row's end.
            if (column[x] == srcW - 1 && srcW > 1) {
                column[x] = srcW - 2;
                columnMix[x] = 256;
            }
        } else {
            column[x] = x * srcW / dstW;
            columnMix[x] = 0;
        }
    }
    thread_local std::vector<ColumnWeights> columnWeights;
    columnWeights.resize(dstW);
#ifdef __SSE2__
    for (int x = 0; x < dstW; ++x) {
        auto w = static_cast<short>(columnMix[x]);
        auto rest = static_cast<short>(256 - columnMix[x]);
        columnWeights[x].lanes = _mm_set_epi16(w, w, w, w, rest, rest, rest, rest);
    }
#endif
    Scaling s{src, srcW, srcH, dst, pitch, dstW, dstH, smooth, column.data(),
              columnMix.data(), columnWeights.data()};
    RunInBands(dstH, ScaleBand, &s);
}

}  // namespace SdlInternal
