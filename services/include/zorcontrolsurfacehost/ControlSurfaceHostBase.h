#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceHostSuites.h>
#include <zorcore/Executor.h>
#include <zorcore/RefCounted.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zorcontrolsurfacehost {

// The object a plug-in is connected to. The application derives its host class from it,
// answers the four reference requests, and gets two periodic ticks while the timers run:
// OnUpdateTimer on the event loop of the thread that built the object, and
// OnControlSurfaceUpdateTimer on a worker thread, always on the object's one strand. Both aim
// at 10 ms and keep at least 5 ms between the end of one tick and the start of the next; the
// worker tick keeps its rhythm against its due times, so its lateness is not carried on.
// Create on the heap and share through RefPtr; queued ticks hold the object alive, and once
// the timers are stopped the object's last release happens on its owning thread.
//
// Threads of the overrides a plug-in reaches, here and in the four channel bases
// (ControlSurfaceHost...Base): any thread, also concurrently and each with itself. An
// in-process plug-in calls from its own threads (a device thread, a tick, a call the
// application made into it); a bridged one from the thread that called into it when the call
// comes in the course of that call, else from a host library thread standing for the
// plug-in's thread. The plug-in waits inside the call (a bridged one without a limit): return
// soon, and never wait for the owning thread or the worker tick, either of which may be inside
// a call into the same plug-in, waiting for it. Queries (the const methods, and the four
// reference getters) only read: a bridged plug-in may have a run of them answered a moment
// before it asks, in one message, so they must change nothing.
class ZORCSH_API ControlSurfaceHostBase : public zorcore::RefCountedObject {
public:
    explicit ControlSurfaceHostBase(bool useUpdateTimer = true);
    // Copies every field, the running flag too; the copy shares the owning thread's executor
    // and gets timer executors of its own (it has no ticks).
    ControlSurfaceHostBase(const ControlSurfaceHostBase& other);
    ControlSurfaceHostBase& operator=(const ControlSurfaceHostBase&) = delete;
    // Does not stop the timers: while ticks are queued the object is not destroyed.
    ~ControlSurfaceHostBase() override;

    MIRVASDK_ControlSurfaceHost* GetControlSurfaceHostRef();

    // Write the channel object's reference and return 0 for each channel the application
    // offers; the base versions write nothing and answer MIRVASDK_Unimplemented. Any thread
    // (above), from the plug-in's Connect on: answer from what the object holds.
    virtual MIRVASDK_Result GetCommandRef(MIRVASDK_ControlSurfaceHostCommand** outCommand);
    virtual MIRVASDK_Result GetMarkerRef(MIRVASDK_ControlSurfaceHostMarker** outMarker);
    virtual MIRVASDK_Result GetMixerRef(MIRVASDK_ControlSurfaceHostMixer** outMixer);
    virtual MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** outTransport);

    // Publishes "MIRVASDK ControlSurfaceHost Suite" (versions 1 and 1).
    static void RegisterSuite();

    // The wait before a timer's next tick, given how long its hook took: the rest of the
    // interval, but never less than 5 ms.
    static std::uint32_t NextTimerDelay(std::uint32_t elapsedMs, std::uint32_t updateInterval) noexcept;
    // The worker tick's next due time, given the last one and when its hook ended: one
    // interval on, so that neither the hook's time nor the tick's lateness is carried on, but
    // 5 to 10 ms after the end as above. A tick late by more than that skips ahead: no burst.
    static std::chrono::steady_clock::time_point NextTimerDue(std::chrono::steady_clock::time_point due,
                                                              std::chrono::steady_clock::time_point end,
                                                              std::uint32_t updateInterval) noexcept;

protected:
    // Called on the owning thread. Stopping discards the timers' queued ticks only; a worker
    // tick already running finishes, and a restart's first worker tick waits for it.
    void StartUpdateTimers();
    void StopUpdateTimers();
    bool UpdateTimersRunning() const;
    // The owning thread's executor, for the subclass's own work (stopping the timers leaves
    // it alone).
    zorcore::ExecutorPtr GetExecutor() const;

    // The worker-thread tick; never runs concurrently with itself, across restarts too, but
    // may run while OnUpdateTimer does. It must not wait for the owning thread, which may be
    // waiting for the tick to end before it disconnects a plug-in the tick calls. Base: nothing.
    virtual void OnControlSurfaceUpdateTimer();
    // The owning thread's tick, on its event loop: while it runs the loop serves nothing else
    // (no window, no descriptor), so keep it short; the plug-ins it calls answer inside the
    // call, a bridged one within its call limit. Base: nothing.
    virtual void OnUpdateTimer();

private:
    using HostPtr = zorcore::RefPtr<ControlSurfaceHostBase>;
    using TimePoint = std::chrono::steady_clock::time_point;

    // chain names the start a tick belongs to: a tick of an earlier start never re-arms,
    // even one that was already running when the timers were stopped and started again.
    void StartTimer(std::uint32_t delayMs, std::uint32_t chain);
    void StartControlSurfaceUpdateTimer(TimePoint due, std::uint32_t chain);
    void UpdateTimer(std::uint32_t chain);
    void ControlSurfaceUpdateTimer(TimePoint due, std::uint32_t chain);
    static void StaticUpdateTimer(HostPtr host, std::uint32_t chain);
    static void StaticControlSurfaceUpdateTimer(HostPtr host, TimePoint due, std::uint32_t chain);
    // A worker's counted pointer: dropped there unless it is the last, else handed to the
    // owning thread.
    void DropOffOwningThread(HostPtr host);

    zorcore::ExecutorPtr executor_;
    // The object's one strand for the worker ticks, made at the first start and kept, so
    // that a tick of a restarted chain queues behind one still running. Set under timerMutex_.
    zorcore::ExecutorPtr controlSurfaceExecutor_;
    std::uint32_t updateInterval_ = 10;
    std::atomic<bool> timersRunning_{false};
    bool useUpdateTimer_ = true;

    // An adaptor of its own over the owning thread's loop for the update ticks (and the
    // pointers handed back by the worker), so that stopping discards those and nothing the
    // subclass posted through GetExecutor.
    zorcore::ExecutorPtr updateTimerExecutor_;
    // Changed together with timersRunning_ under timerMutex_; read by the ticks.
    std::atomic<std::uint32_t> timerChain_{0};
    mutable std::mutex timerMutex_;
};

} // namespace zorcontrolsurfacehost
