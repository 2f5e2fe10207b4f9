#pragma once

// The common tail of every record's update: the velocity takes the
// acceleration and the position the velocity, y before x. The caller counts
// its own timer, since not every family counts it the same way.
template <typename Record>
inline void ApplyMotion(Record& r) {
    r.vy += r.ay;
    r.y += r.vy;
    r.vx += r.ax;
    r.x += r.vx;
}
