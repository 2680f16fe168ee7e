#include "HostCallBatcher.h"

#include "BridgeMarshal.h"

#include <chrono>
#include <string_view>

namespace zorcontrolsurfacehost {

namespace {

struct Query {
    std::uint32_t op = 0;
    std::vector<std::uint8_t> args;
    bool operator==(const Query& other) const { return op == other.op && args == other.args; }
};

struct RunState {
    const BridgeChannel* channel = nullptr;
    std::vector<Query> learned;   // the last run of queries
    std::vector<Query> recording; // this run so far
    bool recordingEnded = false;  // a call that changes something ended what is learned of this run
    std::vector<std::vector<std::uint8_t>> answers; // for the learned run, fetched at its start
    std::size_t next = 0;
    std::chrono::steady_clock::time_point lastCall{};
};

thread_local RunState tRun;

std::string_view Bytes(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The learned run in one message; true with every answer in place.
bool FetchRun(BridgeChannel& channel, RunState& run)
{
    WireWriter batch;
    batch.U32(static_cast<std::uint32_t>(run.learned.size()));
    for (const Query& query : run.learned) {
        batch.U32(query.op);
        batch.Text(Bytes(query.args));
    }
    std::vector<std::uint8_t> all;
    if (!channel.Call(bridge::kHostBatchOp, batch, all, 0))
        return false;
    WireReader in(all);
    if (in.U8() != 1 || in.U32() != run.learned.size())
        return false;
    run.answers.clear();
    for (std::size_t i = 0; i < run.learned.size(); ++i) {
        const std::string answer = in.Text();
        run.answers.emplace_back(answer.begin(), answer.end());
    }
    if (!in.Ok()) {
        run.answers.clear();
        return false;
    }
    return true;
}

} // namespace

bool HostCallBatcher::Exchange(BridgeChannel& channel, std::uint32_t op, const WireWriter& args,
                               std::vector<std::uint8_t>& reply)
{
    RunState& run = tRun;
    if (run.channel != &channel)
        run = RunState{&channel};
    const auto now = std::chrono::steady_clock::now();
    const bool runBegins = now - run.lastCall > std::chrono::microseconds(kRunGapMicros);
    if (runBegins) {
        if (!run.recording.empty())
            run.learned = std::move(run.recording);
        run.recording.clear();
        run.recordingEnded = false;
        run.answers.clear();
        run.next = 0;
    }
    const auto call = [&] {
        const bool ok = channel.Call(op, args, reply, 0);
        run.lastCall = std::chrono::steady_clock::now();
        return ok;
    };
    if (!bridge::IsHostQuery(op)) {
        // It may change what the queries after it answer: they are asked afresh.
        run.answers.clear();
        run.recordingEnded = true;
        return call();
    }
    Query query{op, args.Bytes()};
    if (!run.recordingEnded && run.recording.size() < kMaxRun)
        run.recording.push_back(query);
    else
        run.recordingEnded = true;
    if (run.next < run.answers.size()) {
        if (run.learned[run.next] == query) {
            reply = std::move(run.answers[run.next++]);
            run.lastCall = std::chrono::steady_clock::now();
            return true;
        }
        run.answers.clear(); // the run went another way
    } else if (runBegins && run.learned.size() > 1 && run.learned.front() == query && FetchRun(channel, run)) {
        reply = std::move(run.answers.front());
        run.next = 1;
        run.lastCall = std::chrono::steady_clock::now();
        return true;
    }
    return call();
}

} // namespace zorcontrolsurfacehost
