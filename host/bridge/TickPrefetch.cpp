#include "TickPrefetch.h"

#include "BridgeMarshal.h"
#include "HostCallBatcher.h"

#include <atomic>
#include <chrono>
#include <string_view>

namespace zorcontrolsurfacehost {

namespace {

// Calls of the plug-in that change something, on any of its threads: one made during a tick
// may change what the host would answer, so what came with the tick is no longer used.
std::atomic<std::uint64_t> gChanges{0};

thread_local TickPrefetch* tCurrent = nullptr;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t kGapNs = std::int64_t{HostCallBatcher::kRunGapMicros} * 1000;

} // namespace

TickPrefetch::TickPrefetch(WireReader in) : changesAtStart_(gChanges.load(std::memory_order_acquire)), outer_(tCurrent)
{
    tCurrent = this;
    lastCallNs_ = NowNs();
    const std::uint32_t count = in.U32();
    if (!in.Ok() || count == 0 || count > HostCallBatcher::kMaxRun)
        return;
    prefetched_.resize(count);
    for (Query& query : prefetched_) {
        query.op = in.U32();
        const std::string args = in.Text();
        query.args.assign(args.begin(), args.end());
    }
    if (in.U32() != count) {
        prefetched_.clear();
        return;
    }
    for (Query& query : prefetched_) {
        const std::string answer = in.Text();
        query.answer.assign(answer.begin(), answer.end());
    }
    if (!in.Ok()) {
        prefetched_.clear();
        return;
    }
    usable_ = true;
}

TickPrefetch::~TickPrefetch()
{
    tCurrent = outer_;
}

bool TickPrefetch::Answer(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply)
{
    const bool query = bridge::IsHostQuery(op);
    if (!query)
        gChanges.fetch_add(1, std::memory_order_acq_rel);
    TickPrefetch* const current = tCurrent;
    if (!current)
        return false;
    const bool taken = query && current->Take(op, args, reply);
    current->Note(op, args, taken);
    return taken;
}

bool TickPrefetch::Take(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply)
{
    const bool inTime = NowNs() - lastCallNs_ <= kGapNs;
    if (!usable_ || next_ >= prefetched_.size())
        return false;
    Query& query = prefetched_[next_];
    if (!inTime || query.op != op || query.args != args.Bytes() ||
        gChanges.load(std::memory_order_acquire) != changesAtStart_) {
        usable_ = false;
        return false;
    }
    reply = std::move(query.answer);
    ++next_;
    return true;
}

void TickPrefetch::Note(std::uint32_t op, const WireWriter& args, bool taken)
{
    lastCallNs_ = NowNs();
    if (!bridge::IsHostQuery(op)) {
        // What the host answers after this may differ from what it would have answered before.
        usable_ = false;
        runEnded_ = true;
        return;
    }
    if (runEnded_ || runCount_ >= HostCallBatcher::kMaxRun) {
        runEnded_ = true;
        return;
    }
    run_.U32(op);
    run_.Text(std::string_view(reinterpret_cast<const char*>(args.Bytes().data()), args.Bytes().size()));
    ++runCount_;
    asPrefetched_ = asPrefetched_ && taken;
}

void TickPrefetch::AppendRun(WireWriter& out) const
{
    if (asPrefetched_ && runCount_ == prefetched_.size()) {
        out.U8(0);
        return;
    }
    out.U8(1);
    out.U32(runCount_);
    out.Raw(run_.Bytes().data(), run_.Bytes().size());
}

} // namespace zorcontrolsurfacehost
