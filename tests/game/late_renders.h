#pragma once
// What each Render of the record trace shows, by the sprite rules: the quad
// last flushed into that sprite, if any. The screens draw one frame late, so
// this is what the player sees, not what was queued.
#include <cstddef>
#include <map>
#include <vector>

#include "platform/record/record.h"

struct Shown {
    std::size_t at;
    PlatHandle sprite;
    bool any;
    std::vector<double> quad;
};

// The Renders from trace index `from` on.
inline std::vector<Shown> Renders(std::size_t from = 0) {
    const std::vector<Record::TraceEntry>& trace = Record::Trace();
    std::map<PlatHandle, std::vector<double>> queued;
    std::map<PlatHandle, std::vector<double>> flushed;
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const Record::TraceEntry& e = trace[i];
        if (e.op == "PlatSprite::ClearQueue") {
            queued.erase(e.handle);
        } else if (e.op.rfind("PlatSprite::QueueQuad", 0) == 0) {
            queued[e.handle] = e.args;
        } else if (e.op == "PlatSprite::FlushQueue") {
            if (queued.count(e.handle) != 0) {
                flushed[e.handle] = queued[e.handle];
            } else {
                flushed.erase(e.handle);
            }
        } else if (e.op == "PlatSprite::Render" && i >= from) {
            const bool any = flushed.count(e.handle) != 0;
            shown.push_back({i, e.handle, any, any ? flushed[e.handle] : std::vector<double>{}});
        }
    }
    return shown;
}
