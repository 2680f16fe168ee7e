#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <zorcore/HighPrecisionTime.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace zorcontrolsurfacehost {

namespace {

constexpr std::uint32_t kMinimumTimerDelayMs = 5;

std::int64_t NowNanos()
{
    return zorcore::HighPrecisionTime::ConvertToNanos(zorcore::HighPrecisionTime::GetTickCount());
}

double NowMs()
{
    return static_cast<double>(NowNanos()) / 1000000.0;
}

// The tick count on the executors' clock (both read CLOCK_MONOTONIC).
std::chrono::steady_clock::time_point Now()
{
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(NowNanos()));
}

std::uint32_t ElapsedMs(double startMs, double endMs)
{
    if (!(endMs > startMs))
        return 0;
    const double elapsed = endMs - startMs;
    if (elapsed >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(elapsed);
}

} // namespace

ControlSurfaceHostBase::ControlSurfaceHostBase(bool useUpdateTimer)
    : executor_(zorcore::AdaptCurrentEventLoopAsExecutor(true)), useUpdateTimer_(useUpdateTimer),
      updateTimerExecutor_(zorcore::CreateSubExecutor(executor_, 1))
{
}

ControlSurfaceHostBase::ControlSurfaceHostBase(const ControlSurfaceHostBase& other)
    : RefCountedInterface(), RefCountedObject(other), executor_(other.executor_),
      updateInterval_(other.updateInterval_), useUpdateTimer_(other.useUpdateTimer_),
      updateTimerExecutor_(zorcore::CreateSubExecutor(executor_, 1))
{
    // The copy has no ticks; its timer executors are its own, so that stopping one object's
    // timers never discards the other's ticks.
    const std::lock_guard<std::mutex> lock(other.timerMutex_);
    timersRunning_ = other.timersRunning_.load();
    timerChain_ = other.timerChain_.load();
}

ControlSurfaceHostBase::~ControlSurfaceHostBase() = default;

MIRVASDK_ControlSurfaceHost* ControlSurfaceHostBase::GetControlSurfaceHostRef()
{
    return reinterpret_cast<MIRVASDK_ControlSurfaceHost*>(this);
}

MIRVASDK_Result ControlSurfaceHostBase::GetCommandRef(MIRVASDK_ControlSurfaceHostCommand**)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostBase::GetMarkerRef(MIRVASDK_ControlSurfaceHostMarker**)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostBase::GetMixerRef(MIRVASDK_ControlSurfaceHostMixer**)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostBase::GetTransportRef(MIRVASDK_ControlSurfaceHostTransport**)
{
    return MIRVASDK_Unimplemented;
}

void ControlSurfaceHostBase::OnControlSurfaceUpdateTimer() {}

void ControlSurfaceHostBase::OnUpdateTimer() {}

std::uint32_t ControlSurfaceHostBase::NextTimerDelay(std::uint32_t elapsedMs, std::uint32_t interval) noexcept
{
    if (elapsedMs < interval)
        return std::max(interval - elapsedMs, kMinimumTimerDelayMs);
    return kMinimumTimerDelayMs;
}

std::chrono::steady_clock::time_point ControlSurfaceHostBase::NextTimerDue(std::chrono::steady_clock::time_point due,
                                                                          std::chrono::steady_clock::time_point end,
                                                                          std::uint32_t interval) noexcept
{
    const std::chrono::milliseconds period(interval);
    const auto earliest = end + std::chrono::milliseconds(std::min(kMinimumTimerDelayMs, interval));
    const auto latest = end + period;
    return std::clamp(due + period, earliest, latest);
}

void ControlSurfaceHostBase::StartUpdateTimers()
{
    std::uint32_t chain = 0;
    {
        const std::lock_guard<std::mutex> lock(timerMutex_);
        if (timersRunning_)
            return;
        chain = ++timerChain_;
        timersRunning_ = true;
    }
    if (useUpdateTimer_)
        StartTimer(updateInterval_, chain);
    StartControlSurfaceUpdateTimer(Now() + std::chrono::milliseconds(updateInterval_), chain);
}

void ControlSurfaceHostBase::StopUpdateTimers()
{
    // Discarding queued ticks may drop the last counted pointer to this object.
    const HostPtr self(this);
    zorcore::ExecutorPtr worker;
    {
        const std::lock_guard<std::mutex> lock(timerMutex_);
        if (!timersRunning_)
            return;
        timersRunning_ = false;
        worker = controlSurfaceExecutor_;
    }
    // Only the timers' own queues: the discarded ticks are released here, on the owning
    // thread, and work posted through GetExecutor stays.
    if (worker) {
        worker->Close();
        worker->DiscardQueued();
    }
    updateTimerExecutor_->DiscardQueued();
}

bool ControlSurfaceHostBase::UpdateTimersRunning() const
{
    return timersRunning_;
}

zorcore::ExecutorPtr ControlSurfaceHostBase::GetExecutor() const
{
    return executor_;
}

void ControlSurfaceHostBase::StartTimer(std::uint32_t delayMs, std::uint32_t chain)
{
    updateTimerExecutor_->PostDelayed(
        [host = HostPtr(this), chain]() mutable { StaticUpdateTimer(std::move(host), chain); }, delayMs);
}

void ControlSurfaceHostBase::StaticUpdateTimer(HostPtr host, std::uint32_t chain)
{
    // host is dropped on the way out, also when the hook throws.
    host->UpdateTimer(chain);
}

void ControlSurfaceHostBase::UpdateTimer(std::uint32_t chain)
{
    if (!timersRunning_ || timerChain_ != chain)
        return;
    const double start = NowMs();
    OnUpdateTimer();
    const double end = NowMs();
    // The hook may have stopped, or stopped and restarted, the timers.
    if (!timersRunning_ || timerChain_ != chain)
        return;
    StartTimer(NextTimerDelay(ElapsedMs(start, end), updateInterval_), chain);
}

void ControlSurfaceHostBase::StartControlSurfaceUpdateTimer(TimePoint due, std::uint32_t chain)
{
    // Checking the flag and posting under the lock keeps a stop from slipping in between,
    // which would leave a tick queued after the stop discarded the strand's queue.
    const std::lock_guard<std::mutex> lock(timerMutex_);
    if (!timersRunning_ || timerChain_ != chain)
        return;
    if (!controlSurfaceExecutor_)
        controlSurfaceExecutor_ = zorcore::CreateSubExecutor(zorcore::CreateCPUBoundExecutor(), 1);
    controlSurfaceExecutor_->PostAt(
        [host = HostPtr(this), due, chain]() mutable { StaticControlSurfaceUpdateTimer(std::move(host), due, chain); },
        due);
}

void ControlSurfaceHostBase::StaticControlSurfaceUpdateTimer(HostPtr host, TimePoint due, std::uint32_t chain)
{
    // Also when the hook throws.
    struct DropOff {
        HostPtr& host;
        ~DropOff()
        {
            ControlSurfaceHostBase* const object = host.get();
            object->DropOffOwningThread(std::move(host));
        }
    } const dropOff{host};
    host->ControlSurfaceUpdateTimer(due, chain);
}

void ControlSurfaceHostBase::DropOffOwningThread(HostPtr host)
{
    ControlSurfaceHostBase* const object = host.detach();
    if (object->DropReferenceUnlessLast())
        return;
    // The stopped object's last reference: its destructor belongs on the owning thread. Should
    // that thread's loop be gone, the refused post releases it here.
    const zorcore::ExecutorPtr owner = object->updateTimerExecutor_;
    owner->Post([last = HostPtr(object, false)] {});
}

void ControlSurfaceHostBase::ControlSurfaceUpdateTimer(TimePoint due, std::uint32_t chain)
{
    // The hook runs even when the timers were stopped meanwhile; only re-arming is withheld.
    OnControlSurfaceUpdateTimer();
    const TimePoint end = Now();
    if (!timersRunning_)
        return;
    StartControlSurfaceUpdateTimer(NextTimerDue(due, end, updateInterval_), chain);
}

namespace {

ControlSurfaceHostBase* Object(MIRVASDK_ControlSurfaceHost* ref)
{
    return reinterpret_cast<ControlSurfaceHostBase*>(ref);
}

MIRVASDK_Result GetCommandRefEntry(MIRVASDK_ControlSurfaceHost* ref, MIRVASDK_ControlSurfaceHostCommand** outCommand)
{
    return Object(ref)->GetCommandRef(outCommand);
}

MIRVASDK_Result GetMarkerRefEntry(MIRVASDK_ControlSurfaceHost* ref, MIRVASDK_ControlSurfaceHostMarker** outMarker)
{
    return Object(ref)->GetMarkerRef(outMarker);
}

MIRVASDK_Result GetMixerRefEntry(MIRVASDK_ControlSurfaceHost* ref, MIRVASDK_ControlSurfaceHostMixer** outMixer)
{
    return Object(ref)->GetMixerRef(outMixer);
}

MIRVASDK_Result GetTransportRefEntry(MIRVASDK_ControlSurfaceHost* ref,
                                     MIRVASDK_ControlSurfaceHostTransport** outTransport)
{
    return Object(ref)->GetTransportRef(outTransport);
}

const MIRVASDK_ControlSurfaceHostSuite1 kSuite = {
    .GetCommandRef = GetCommandRefEntry,
    .GetMarkerRef = GetMarkerRefEntry,
    .GetMixerRef = GetMixerRefEntry,
    .GetTransportRef = GetTransportRefEntry,
};

} // namespace

void ControlSurfaceHostBase::RegisterSuite()
{
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostSuite, &kSuite);
}

} // namespace zorcontrolsurfacehost
