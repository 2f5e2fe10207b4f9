#pragma once
// The links the stage constructor makes for a record pool: the global table
// points at each record and each knows its slot; kinds that see their own
// pool get every peer.
#include <cstddef>
#include <cstdint>

template <class Record, std::size_t N>
void LinkPool(Record (&pool)[N], Record* (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        table[i] = &pool[i];
        pool[i].slot = static_cast<std::int32_t>(i);
    }
}

template <class Record, std::size_t N>
void LinkPeers(Record (&pool)[N]) {
    for (Record& r : pool) {
        for (std::size_t i = 0; i < N; ++i) {
            r.peers[i] = &pool[i];
        }
    }
}
