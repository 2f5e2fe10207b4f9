// Sprites: a texture and a queue of one quad. ClearQueue empties the queue,
// Queue* puts the quad, FlushQueue makes it the shown quad, Render draws the
// shown quad, as often as it is called, until the next flush.
// The screens that render before they queue depend on exactly this.
#include <cmath>

#include "platform/core/core_internal.h"
#include "platform/core/quad_corners.h"

using namespace CoreInternal;

namespace {

constexpr double kTurn = 65536.0;
constexpr double kTwoPi = 6.283185307179586;
// The alpha test: while alpha blending is on nothing with an alpha of 8 or
// less is drawn, so a quad whose own alpha is that low draws nothing at all.
constexpr std::uint32_t kAlphaTestLimit = 8;

// Offsets of the corners from the destination's centre, in the order of
// PlaceTexels.
inline void CornerOffsets(PlatRect dst, double dx[4], double dy[4]) {
    const double hw = dst.w / 2.0;
    const double hh = dst.h / 2.0;
    const double ox[4] = {-hw, hw, hw, -hw};
    const double oy[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) {
        dx[i] = ox[i];
        dy[i] = oy[i];
    }
}

double Radians(std::int32_t angle) { return static_cast<double>(angle) * kTwoPi / kTurn; }

// Cosine and sine of a turn. Records keep their angles from frame to frame,
// so the values last worked out for each angle are kept. The game's angles
// step by 100, 500, 1000 or 5000 units, which land on few slots of any
// power of two, so an angle's slot comes from a multiplicative hash of all
// its bits: 4096 slots hold the angles of a full stage frame with few
// collisions. Every slot starts as the turn 0, whose slot is 0.
struct Turn {
    std::int32_t angle = 0;
    double c = 1.0;
    double s = 0.0;
};

constexpr int kTurnSlotBits = 12;
Turn gTurns[1 << kTurnSlotBits];

// Out of line: a frame works out only a handful of new turns.
[[gnu::noinline, gnu::cold]] void WorkOut(Turn& turn, std::int32_t angle) {
    turn.angle = angle;
    turn.c = std::cos(Radians(angle));
    turn.s = std::sin(Radians(angle));
}

inline const Turn& TurnOf(std::int32_t angle) {
    Turn& turn = gTurns[(static_cast<std::uint32_t>(angle) * 0x9E3779B1u) >> (32 - kTurnSlotBits)];
    if (turn.angle != angle) [[unlikely]] {
        WorkOut(turn, angle);
    }
    return turn;
}

// The buffer a quad queued on sprite goes to (never the one a flush left
// shown), or nullptr when there is no such sprite.
inline Quad* QueueBuffer(PlatHandle sprite) {
    Sprite* sp = S().sprites.Find(sprite);
    if (sp == nullptr) {
        return nullptr;
    }
    if (sp->flushed && sp->queueBuffer == sp->shownBuffer) {
        sp->queueBuffer ^= 1;
    }
    sp->queued = true;
    return &sp->buffers[sp->queueBuffer];
}

double D(float v) { return static_cast<double>(v); }

// Puts the corners at the offsets (x, y) from dst's centre, turned by turn.
void PlaceTurned(Quad* quad, PlatRect dst, const double x[4], const double y[4], const Turn& turn) {
    const double cx = D(dst.x) + D(dst.w) / 2.0;
    const double cy = D(dst.y) + D(dst.h) / 2.0;
    for (int i = 0; i < 4; ++i) {
        quad->corners[i].x = static_cast<float>(cx + x[i] * turn.c - y[i] * turn.s);
        quad->corners[i].y = static_cast<float>(cy + x[i] * turn.s + y[i] * turn.c);
    }
}

}  // namespace

namespace CoreInternal {

std::vector<std::string> ShutdownSprites() {
    State& s = S();
    std::vector<std::string> freed;
    for (PlatHandle h : s.sprites.Live()) {
        freed.push_back("sprite " + std::to_string(h));
        s.sprites.Remove(h);
    }
    return freed;
}

}  // namespace CoreInternal

namespace Core {

int LiveSprites() { return S().sprites.LiveCount(); }

}  // namespace Core

namespace PlatSprite {

PlatHandle Create(int maxQuads, int stages, int sort) {
    Note("PlatSprite::Create", kInvalidHandle, maxQuads, stages, sort);
    const PlatHandle h = S().sprites.Add(Sprite{});
    Core::LogLine("create", "sprite " + std::to_string(h));
    return h;
}

void SetTexture(PlatHandle sprite, int stage, PlatHandle texture) {
    Note("PlatSprite::SetTexture", sprite, stage, texture);
    Sprite* sp = S().sprites.Find(sprite);
    if (sp != nullptr && stage == 0) {
        sp->texture = texture;
    }
}

void ClearQueue(PlatHandle sprite) {
    Note("PlatSprite::ClearQueue", sprite);
    Sprite* sp = S().sprites.Find(sprite);
    if (sp != nullptr) {
        sp->queued = false;
    }
}

void QueueQuad(PlatHandle sprite, const PlatRect& dst, float z, const PlatRect& src, std::uint32_t colour, int stages) {
    Note("PlatSprite::QueueQuad", sprite, dst.x, dst.y, dst.w, dst.h, z, src.x, src.y, src.w, src.h, colour, stages);
    if (Quad* quad = QueueBuffer(sprite)) {
        PlaceTexels(quad->corners, src, colour);
        const float x[4] = {dst.x, dst.x + dst.w, dst.x + dst.w, dst.x};
        const float y[4] = {dst.y, dst.y, dst.y + dst.h, dst.y + dst.h};
        for (int i = 0; i < 4; ++i) {
            quad->corners[i].x = x[i];
            quad->corners[i].y = y[i];
        }
    }
}

// Positive angles turn clockwise on screen (y grows downwards).
void QueueQuadRotated(PlatHandle sprite, const PlatRect& dst, float z, const PlatRect& src, std::uint32_t colour,
                      std::int32_t angle, int stages) {
    Note("PlatSprite::QueueQuadRotated", sprite, dst.x, dst.y, dst.w, dst.h, z, src.x, src.y, src.w, src.h, colour,
         angle, stages);
    if (Quad* quad = QueueBuffer(sprite)) {
        PlaceTexels(quad->corners, src, colour);
        const Turn& turn = TurnOf(angle);
        PlaceTurnedCorners(quad->corners, D(dst.x) + D(dst.w) / 2.0, D(dst.y) + D(dst.h) / 2.0, dst.w / 2.0,
                           dst.h / 2.0, turn.c, turn.s);
    }
}

// The quad lies in the screen plane (x right, y down, z into the screen)
// about its centre. It is turned by angleX about the x axis, then angleY about
// the y axis, then angleZ about the z axis (the same turn as
// QueueQuadRotated), and projected orthographically by dropping z: a quarter
// turn about x or y shows the quad edge-on.
void QueueQuadRotated3(PlatHandle sprite, const PlatRect& dst, float z, const PlatRect& src, std::uint32_t colour,
                       std::int32_t angleX, std::int32_t angleY, std::int32_t angleZ, int stages) {
    Note("PlatSprite::QueueQuadRotated3", sprite, dst.x, dst.y, dst.w, dst.h, z, src.x, src.y, src.w, src.h, colour,
         angleX, angleY, angleZ, stages);
    Quad* quad = QueueBuffer(sprite);
    if (quad == nullptr) {
        return;
    }
    PlaceTexels(quad->corners, src, colour);
    double dx[4];
    double dy[4];
    CornerOffsets(dst, dx, dy);
    const Turn turnX = TurnOf(angleX);
    const double cxa = turnX.c;
    const double sxa = turnX.s;
    const Turn turnY = TurnOf(angleY);
    const double cya = turnY.c;
    const double sya = turnY.s;
    double x2[4];
    double y2[4];
    for (int i = 0; i < 4; ++i) {
        // About x: y' = y cos - z sin, z' = y sin + z cos (z starts at 0).
        const double x1 = dx[i];
        const double y1 = dy[i] * cxa;
        const double z1 = dy[i] * sxa;
        // About y: x'' = x cos + z sin.
        x2[i] = x1 * cya + z1 * sya;
        y2[i] = y1;
    }
    // About z, as the flat rotation.
    PlaceTurned(quad, dst, x2, y2, TurnOf(angleZ));
}

void FlushQueue(PlatHandle sprite) {
    Note("PlatSprite::FlushQueue", sprite);
    Sprite* sp = S().sprites.Find(sprite);
    if (sp != nullptr) {
        // An empty queue flushes to an empty buffer: nothing is drawn.
        sp->flushed = sp->queued;
        sp->shownBuffer = sp->queueBuffer;
    }
}

void Render(PlatHandle sprite) {
    Note("PlatSprite::Render", sprite);
    State& s = S();
    Sprite* sp = s.sprites.Find(sprite);
    if (sp == nullptr || !sp->flushed) {
        return;
    }
    const Texture* texture = s.textures.Find(sp->texture);
    if (texture == nullptr) {
        return;
    }
    const Quad& shown = sp->buffers[sp->shownBuffer];
    if (s.alphaBlend && (shown.corners[0].argb >> 24) <= kAlphaTestLimit) {
        return;
    }
    Device::DrawQuad(texture->device, shown.corners, s.alphaBlend ? s.blendMode : 0);
}

void Release(PlatHandle sprite) {
    Note("PlatSprite::Release", sprite);
    State& s = S();
    if (s.sprites.Find(sprite) == nullptr) {
        return;
    }
    Core::LogLine("release", "sprite " + std::to_string(sprite));
    s.sprites.Remove(sprite);
}

}  // namespace PlatSprite
