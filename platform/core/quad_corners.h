#pragma once
// The corners of a quad as the core hands them to the device: texels and
// colour, and the places of a quad turned about its centre. The
// benchmarks' floor works them out with the same code.
#include <cstdint>

#include "platform/core/device.h"
#include "platform/platform.h"

namespace CoreInternal {

// Corners in the order top-left, top-right, bottom-right, bottom-left of the
// source rectangle, every one with the quad's colour.
inline void PlaceTexels(Device::Vertex corners[4], PlatRect src, std::uint32_t colour) {
    const float u[4] = {src.x, src.x + src.w, src.x + src.w, src.x};
    const float v[4] = {src.y, src.y, src.y + src.h, src.y + src.h};
    for (int i = 0; i < 4; ++i) {
        corners[i].u = u[i];
        corners[i].v = v[i];
        corners[i].argb = colour;
    }
}

// A box of half sizes hw, hh centred on (cx, cy), turned by the angle whose
// cosine and sine are c and s (clockwise on screen, as y grows downwards).
// Corner i is cx + ox c - oy s, cy + ox s + oy c for the
// offsets (ox, oy) = (-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh). The four
// products are worked out once; -hw times c is exactly -(hw c), so every
// corner is bit for bit that sum.
inline void PlaceTurnedCorners(Device::Vertex corners[4], double cx, double cy, double hw, double hh, double c,
                               double s) {
    const double wc = hw * c;
    const double ws = hw * s;
    const double hc = hh * c;
    const double hs = hh * s;
    corners[0].x = static_cast<float>(cx - wc + hs);
    corners[0].y = static_cast<float>(cy - ws - hc);
    corners[1].x = static_cast<float>(cx + wc + hs);
    corners[1].y = static_cast<float>(cy + ws - hc);
    corners[2].x = static_cast<float>(cx + wc - hs);
    corners[2].y = static_cast<float>(cy + ws + hc);
    corners[3].x = static_cast<float>(cx - wc - hs);
    corners[3].y = static_cast<float>(cy - ws + hc);
}

}  // namespace CoreInternal
