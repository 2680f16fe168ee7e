#pragma once

#include "BridgeWire.h"

#include <cstdint>
#include <vector>

namespace zorcontrolsurfacehost {

// The plug-in's side of a tick that came with answers. The host sends, with each tick, its
// answers to the queries the plug-in asked in its last tick of that kind, taken as it sent the
// tick. While the tick runs, the plug-in's queries on the serving thread are answered from them
// as long as they ask the same entries with the same arguments in the same order, each within
// HostCallBatcher::kRunGapMicros of the last; the first that differs, any call that changes
// something (on any thread of the plug-in) and every call after it cross as they would have.
// The queries the tick asked up to its first other call are its run, sent back with its answer
// when it differs from what came, for the host to answer with the next tick.
// One object per tick served, on the serving thread; the answers go with it.
class TickPrefetch {
public:
    // in: the tick's message past the surface reference (count, queries, answers; count 0:
    // none). A malformed part is ignored: every query then crosses.
    explicit TickPrefetch(WireReader in);
    ~TickPrefetch();
    TickPrefetch(const TickPrefetch&) = delete;
    TickPrefetch& operator=(const TickPrefetch&) = delete;

    // Appends to the tick's answer 0 when the run asked was what came, else 1 and the run.
    void AppendRun(WireWriter& out) const;

    // A host call of the plug-in (any thread): true when answered from the current tick's
    // answers, into reply; else it is noted and crosses.
    static bool Answer(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply);

private:
    struct Query {
        std::uint32_t op;
        std::vector<std::uint8_t> args;
        std::vector<std::uint8_t> answer;
    };
    bool Take(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply);
    void Note(std::uint32_t op, const WireWriter& args, bool taken);

    std::vector<Query> prefetched_;
    std::size_t next_ = 0;
    bool usable_ = false;
    std::uint64_t changesAtStart_ = 0;
    std::int64_t lastCallNs_ = 0;
    // The run this tick asked so far, as the host's batch message lists it.
    WireWriter run_;
    std::uint32_t runCount_ = 0;
    bool runEnded_ = false;
    bool asPrefetched_ = true; // every query of the run so far was answered from what came
    TickPrefetch* outer_ = nullptr;
};

} // namespace zorcontrolsurfacehost
