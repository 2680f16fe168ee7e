#include "ControlSurfaceBridgeClient.h"

#include "BridgeMarshal.h"

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <zorcore/Executor.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <typeinfo>
#include <utility>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zorcontrolsurfacehost {

namespace {

using bridge::Op;
using Client = ControlSurfaceBridgeClient;

constexpr const char* kBridgeProgramName = "zorsurfacebridge";

using SurfaceTable = MIRVASDK_ControlSurfaceSuite1;
using bridge::IsTick;
using bridge::kTickOps;

// The bridge and tick kind this thread is in: what the plug-in asks of the host inside a tick
// comes before that tick's answer, and does not undo an 'Idle' it gives (the other kind's it does).
struct InTick {
    const ControlSurfaceBridgeClient* client = nullptr;
    std::size_t kind = 0;
};
thread_local InTick tInTick;

// The host's way of carrying references: plug-in references are host-side stand-ins that
// name the bridge and the plug-in's value; host references from the plug-in are accepted only
// when the host handed them out to it.
struct HostPolicy {
    using Context = Client;
    using Holder = std::shared_ptr<Client>;
    struct Target {
        BridgeChannel* channel = nullptr;
        std::uint64_t value = 0;
        Context* context = nullptr;
    };
    template <typename Ref>
    static bool Resolve(Ref self, Target& target, Holder& keep)
    {
        const auto* remote = reinterpret_cast<const Client::RemoteRef*>(self);
        if (!remote)
            return false;
        keep = remote->client.lock();
        if (!keep)
            return false;
        target = {&keep->Channel(), remote->value, keep.get()};
        return true;
    }
    template <typename Ref>
    static Ref Unwrap(std::uint64_t value, Context* context)
    {
        return static_cast<Ref>(context->Wrap(value));
    }
    template <typename Ref>
    static Ref Decode(std::uint64_t value, Context* context, bool& known)
    {
        known = context->IsAllowedHostRef(typeid(Ref).hash_code(), value);
        return reinterpret_cast<Ref>(value);
    }
    template <typename Ref>
    static std::uint64_t Encode(Ref ref, Context* context)
    {
        const auto value = reinterpret_cast<std::uint64_t>(ref);
        context->AllowHostRef(typeid(Ref).hash_code(), value);
        return value;
    }
    // Every call waits for its answer, the update ticks and reports too: the caller gets the
    // plug-in's own result and out-values, and what the plug-in asks of the host in the course
    // of the call runs on the calling thread inside it, as in process.
    // A suite call not answered within kAnswerWithinMs gives up and the device is not called
    // again until it answers: one stalled device costs the caller (the main thread, mostly)
    // this once, not the whole limit, and the other devices keep their rhythm.
    // Every call but a tick may give the plug-in's ticks work again.
    static bool Exchange(const Target& target, std::uint32_t op, const WireWriter& args,
                         std::vector<std::uint8_t>& reply)
    {
        if (IsTick(op))
            return target.context->ExchangeTick(op, args, reply);
        target.context->Wake();
        return target.channel->Call(op, args, reply, Client::kCallTimeoutMs, Client::kAnswerWithinMs);
    }
};

// Stand-ins and masked tables may still be held by the application's wrappers after their
// bridge is gone (as a module's tables outlive its unload): they are kept for the process's
// life, reachable from here.
std::mutex gKeptMutex;
std::vector<Client::RemoteRef*>* gKeptRefs = new std::vector<Client::RemoteRef*>;
std::map<std::pair<std::uint32_t, std::uint64_t>, const void*>* gKeptTables =
    new std::map<std::pair<std::uint32_t, std::uint64_t>, const void*>;

template <typename Table>
const Table* InternTable(std::uint32_t suite, const Table& proxies, std::uint64_t mask)
{
    std::lock_guard lock(gKeptMutex);
    const void*& slot = (*gKeptTables)[{suite, mask}];
    if (!slot)
        slot = new Table(bridge::MaskedTable(proxies, mask));
    return static_cast<const Table*>(slot);
}

// A host suite as the application published it. Published tables never change, so one found
// is kept; one not published yet is looked for again on the next call.
template <typename Table>
const Table* HostTable(const char* name)
{
    static std::atomic<const Table*> kept{nullptr};
    if (const Table* table = kept.load(std::memory_order_acquire))
        return table;
    const PKSuitesSuite2* suites = GetSuitesSuite();
    const void* table = nullptr;
    if (!suites || suites->AcquireSuite(nullptr, name, 1, 1, &table) != PK_Success || !table)
        return nullptr;
    const Table* expected = nullptr;
    if (!kept.compare_exchange_strong(expected, static_cast<const Table*>(table)))
        (void)suites->ReleaseSuite(nullptr, name, 1, 1);
    return kept.load(std::memory_order_acquire);
}

zorcore::UString TextOf(const MIRVASDK_String* handle)
{
    zorcore::ImmutableString text;
    if (!handle || !StringSuite::Find(*handle, text))
        return {};
    return zorcore::UTF8to16(std::string(text.c_str(), text.size()));
}

std::shared_ptr<Client> ClientOf(const void* ref)
{
    const auto* remote = static_cast<const Client::RemoteRef*>(ref);
    return remote ? remote->client.lock() : nullptr;
}

// The command suite's binding entries, noting what the host gave and read, so that a
// restarted device gets its bindings back.
using CommandTable = MIRVASDK_ControlSurfaceCommandSuite1;

MIRVASDK_Result NotedSetUserButtonCommand(MIRVASDK_ControlSurfaceCommand* command, const MIRVASDK_String* buttonID,
                                          const MIRVASDK_String* commandData, const MIRVASDK_String* commandID)
{
    using Plain = bridge::Proxy<HostPolicy, Op(bridge::kCommandSuite, ZOR_ENTRY_INDEX(CommandTable, SetUserButtonCommand)),
                                decltype(CommandTable::SetUserButtonCommand)>;
    const MIRVASDK_Result result = Plain::Call(command, buttonID, commandData, commandID);
    if (result == MIRVASDK_Success)
        if (const auto client = ClientOf(command))
            client->NoteBinding(TextOf(buttonID), TextOf(commandData), TextOf(commandID));
    return result;
}

MIRVASDK_Result NotedGetUserButtonCommand(MIRVASDK_ControlSurfaceCommand* command, const MIRVASDK_String* buttonID,
                                          MIRVASDK_String* outData, MIRVASDK_String* outCommandID)
{
    using Plain = bridge::Proxy<HostPolicy, Op(bridge::kCommandSuite, ZOR_ENTRY_INDEX(CommandTable, GetUserButtonCommand)),
                                decltype(CommandTable::GetUserButtonCommand)>;
    const MIRVASDK_Result result = Plain::Call(command, buttonID, outData, outCommandID);
    if (result == MIRVASDK_Success && outData && outCommandID)
        if (const auto client = ClientOf(command))
            client->NoteBinding(TextOf(buttonID), TextOf(outData), TextOf(outCommandID));
    return result;
}

const CommandTable& NotedCommandProxies()
{
    static const CommandTable table = [] {
        CommandTable noted = bridge::CommandProxies<HostPolicy>();
        noted.SetUserButtonCommand = &NotedSetUserButtonCommand;
        noted.GetUserButtonCommand = &NotedGetUserButtonCommand;
        return noted;
    }();
    return table;
}

// The surface suite's ticks, answered 'Idle' here while the plug-in's last answer holds.
template <std::size_t Kind>
MIRVASDK_Result SkippableTick(MIRVASDK_ControlSurface* surface)
{
    using Plain = bridge::Proxy<HostPolicy, kTickOps[Kind], MIRVASDK_Result (*)(MIRVASDK_ControlSurface*)>;
    const auto client = ClientOf(surface);
    if (!client)
        return Plain::Call(surface);
    return client->Tick(Kind, [&] { return Plain::Call(surface); });
}

const SurfaceTable& SkippingSurfaceProxies()
{
    static const SurfaceTable table = [] {
        SurfaceTable skipping = bridge::SurfaceProxies<HostPolicy>();
        skipping.OnUpdateTimer = &SkippableTick<0>;
        skipping.OnControlSurfaceUpdateTimer = &SkippableTick<1>;
        return skipping;
    }();
    return table;
}

bool IsExecutable(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The bridge program: installed in the library's own folder beside the plug-ins', or in the
// build tree's bin/.
std::string FindBridgeProgram()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&FindBridgeProgram), &info) || !info.dli_fname)
        return {};
    std::string folder = info.dli_fname;
    const auto slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    for (const std::string& candidate :
         {folder + "/zorcontrolsurfacehost/" + kBridgeProgramName, folder + "/../bin/" + kBridgeProgramName}) {
        if (IsExecutable(candidate))
            return candidate;
    }
    return {};
}

std::string DescribeStatus(int status)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::sigabbrev_np(signal);
        return "its process was ended by signal " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : "");
    }
    if (WIFEXITED(status))
        return "its process exited with code " + std::to_string(WEXITSTATUS(status));
    return "its process ended";
}

} // namespace

ControlSurfaceBridgeClient::ControlSurfaceBridgeClient(pid_t pid, int fd, StopHandler onStop,
                                                       std::shared_ptr<BridgedDeviceMemory> memory)
    : pid_(pid), onStop_(std::move(onStop)), memory_(std::move(memory))
{
    channel_ = std::make_unique<BridgeChannel>(
        fd, [this](std::uint32_t op, WireReader& in, WireWriter& out) { ServeHostCall(op, in, out); },
        [this](const std::string& why) { OnClosed(why); });
}

std::shared_ptr<ControlSurfaceBridgeClient> ControlSurfaceBridgeClient::Start(const std::string& modulePath,
                                                                              unsigned long hostID, StopHandler onStop,
                                                                              std::shared_ptr<BridgedDeviceMemory> memory,
                                                                              std::string& error)
{
    const std::string program = FindBridgeProgram();
    if (program.empty()) {
        error = std::string("the bridge program ") + kBridgeProgramName + " was not found";
        return nullptr;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("no channel to a bridge process: ") + std::strerror(errno);
        return nullptr;
    }
    // Well above 3, so that the child's dup2 onto 3 always makes a fresh descriptor.
    const int childEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, 3);
    // Nothing else of the host (its sockets, its settings lock) goes to the plug-in's process.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    std::string fdArg = "3";
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--fd"), fdArg.data(),
                               const_cast<char*>(modulePath.c_str()), nullptr};
    // A group of its own: Ctrl-C or a closed terminal reaches the host, which saves and then
    // ends its devices in order, not the devices first (their settings would be lost).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(childEnd);
    if (spawned != 0) {
        ::close(ends[0]);
        error = "the bridge program could not be started: " + std::string(std::strerror(spawned));
        return nullptr;
    }
    // The last reference may go on one of the channel's own threads (a plug-in's call into the
    // host whose handler calls the plug-in while the host unloads it): the channel cannot end
    // its threads from there, so that deletion moves to a thread of its own.
    std::shared_ptr<Client> client(new Client(pid, ends[0], nullptr, std::move(memory)), [](Client* doomed) {
        if (doomed->channel_ && doomed->channel_->IsChannelThread())
            std::thread([doomed] { delete doomed; }).detach();
        else
            delete doomed;
    });
    client->channel_->Start();
    if (!client->Load(modulePath, hostID, error)) {
        client->Shutdown();
        return nullptr;
    }
    StopHandler tellNow;
    {
        std::lock_guard lock(client->mutex_);
        client->onStop_ = std::move(onStop);
        // Ended between the load and now: nobody was told yet.
        if (!client->running_ && !client->intentional_)
            tellNow = client->onStop_;
    }
    if (tellNow)
        tellNow();
    return client;
}

ControlSurfaceBridgeClient::~ControlSurfaceBridgeClient()
{
    Shutdown();
    channel_.reset();
}

bool ControlSurfaceBridgeClient::Load(const std::string& modulePath, unsigned long hostID, std::string& error)
{
    (void)modulePath;
    WireWriter args;
    args.U32(static_cast<std::uint32_t>(hostID));
    std::vector<std::uint8_t> reply;
    if (!CallModule(bridge::kLoad, args, reply, kStartTimeoutMs)) {
        const std::string why = StopReason().empty() ? channel_->CloseReason() : StopReason();
        error = "its bridge process failed while loading it: " + (why.empty() ? std::string("no answer") : why);
        return false;
    }
    WireReader in(reply);
    (void)in.U8();
    const bool loaded = in.U8() == 1;
    const std::string loadError = in.Text();
    id_ = zorcore::UTF8to16(in.Text());
    displayName_ = zorcore::UTF8to16(in.Text());
    std::uint64_t masks[5];
    for (std::uint64_t& mask : masks)
        mask = in.U64();
    const std::uint8_t present = in.U8();
    if (!in.Ok()) {
        error = "its bridge process gave a malformed answer";
        return false;
    }
    if (!loaded) {
        error = loadError;
        return false;
    }
    using namespace bridge;
    if (present & 1)
        surfaceSuite_ = InternTable(kSurfaceSuite, SkippingSurfaceProxies(), masks[0]);
    if (present & 2)
        transportSuite_ = InternTable(kTransportSuite, TransportProxies<HostPolicy>(), masks[1]);
    if (present & 4)
        mixerSuite_ = InternTable(kMixerSuite, MixerProxies<HostPolicy>(), masks[2]);
    if (present & 8)
        markerSuite_ = InternTable(kMarkerSuite, MarkerProxies<HostPolicy>(), masks[3]);
    if (present & 16)
        commandSuite_ = InternTable(kCommandSuite, NotedCommandProxies(), masks[4]);
    return true;
}

void ControlSurfaceBridgeClient::Shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (intentional_ && !running_)
            return;
        intentional_ = true;
    }
    if (channel_->IsOpen()) {
        std::vector<std::uint8_t> reply;
        (void)CallModule(bridge::kUnload, WireWriter(), reply, kCallTimeoutMs);
    }
    channel_->Close("it was unloaded");
    int status = 0;
    if (!Reap(status, 300)) {
        ::kill(pid_, SIGKILL);
        (void)Reap(status, -1);
    }
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool ControlSurfaceBridgeClient::Reap(int& status, int waitMs)
{
    std::lock_guard lock(reapMutex_);
    if (reaped_)
        return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status, waitMs < 0 ? 0 : WNOHANG);
        if (done == pid_ || (done < 0 && errno == ECHILD)) {
            reaped_ = true;
            return true;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (waitMs < 0 || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ControlSurfaceBridgeClient::OnClosed(const std::string& why)
{
    bool intentional;
    {
        std::lock_guard lock(mutex_);
        intentional = intentional_;
    }
    int status = 0;
    bool reaped = intentional ? false : Reap(status, 300);
    if (!reaped && !intentional) {
        // Hung, or it closed the channel and lives on: it is ended either way.
        ::kill(pid_, SIGKILL);
        reaped = Reap(status, -1);
    }
    std::string reason = why;
    if (!intentional && reaped) {
        const std::string how = DescribeStatus(status);
        reason = why.rfind("it stopped answering", 0) == 0 ? why + "; its process was ended" : how;
    }
    StopHandler handler;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        if (!intentional) {
            stopReason_ = reason;
            handler = onStop_;
        }
    }
    if (handler)
        handler();
}

bool ControlSurfaceBridgeClient::IsRunning() const
{
    std::lock_guard lock(mutex_);
    return running_ && channel_->IsOpen();
}

std::string ControlSurfaceBridgeClient::StopReason() const
{
    std::lock_guard lock(mutex_);
    return stopReason_;
}

void* ControlSurfaceBridgeClient::Wrap(std::uint64_t value)
{
    if (value == 0)
        return nullptr;
    std::lock_guard lock(mutex_);
    void*& slot = wrapped_[value];
    if (!slot) {
        auto* remote = new RemoteRef{weak_from_this(), value};
        {
            std::lock_guard keptLock(gKeptMutex);
            gKeptRefs->push_back(remote);
        }
        slot = remote;
    }
    return slot;
}

void ControlSurfaceBridgeClient::AllowHostRef(std::size_t kind, std::uint64_t value)
{
    std::lock_guard lock(mutex_);
    hostRefs_.emplace(kind, value);
}

bool ControlSurfaceBridgeClient::IsAllowedHostRef(std::size_t kind, std::uint64_t value) const
{
    std::lock_guard lock(mutex_);
    return hostRefs_.count({kind, value}) != 0;
}

bool ControlSurfaceBridgeClient::CallModule(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply,
                                            std::uint32_t timeoutMs, const std::function<void()>& pump)
{
    Wake();
    if (!channel_->Call(op, args, reply, timeoutMs, 0, pump))
        return false;
    return !reply.empty() && reply[0] == 1;
}

namespace {
// The bridges whose host calls this thread is serving, innermost last.
thread_local std::vector<const ControlSurfaceBridgeClient*> tServingHostCalls;

// A plug-in's call of a host suite entry, served from the table the application published
// under name.
template <typename Table, bool (*Entries)(const Table*, std::uint32_t, WireReader&, WireWriter&, Client*)>
bool ServeFromHost(const char* name, std::uint32_t op, WireReader& in, WireWriter& out, Client* client)
{
    return Entries(HostTable<Table>(name), op, in, out, client);
}

struct HostSuiteRow {
    std::uint32_t number;
    const char* name;
    bool (*serve)(const char* name, std::uint32_t op, WireReader& in, WireWriter& out, Client* client);
};

// One row a host suite.
const HostSuiteRow kHostSuites[] = {
    {bridge::kHostSuite, kMIRVASDK_ControlSurfaceHostSuite,
     &ServeFromHost<MIRVASDK_ControlSurfaceHostSuite1, &bridge::HostServe<HostPolicy>>},
    {bridge::kHostTransportSuite, kMIRVASDK_ControlSurfaceHostTransportSuite,
     &ServeFromHost<MIRVASDK_ControlSurfaceHostTransportSuite1, &bridge::HostTransportServe<HostPolicy>>},
    {bridge::kHostMixerSuite, kMIRVASDK_ControlSurfaceHostMixerSuite,
     &ServeFromHost<MIRVASDK_ControlSurfaceHostMixerSuite1, &bridge::HostMixerServe<HostPolicy>>},
    {bridge::kHostCommandSuite, kMIRVASDK_ControlSurfaceHostCommandSuite,
     &ServeFromHost<MIRVASDK_ControlSurfaceHostCommandSuite1, &bridge::HostCommandServe<HostPolicy>>},
    {bridge::kHostMarkerSuite, kMIRVASDK_ControlSurfaceHostMarkerSuite,
     &ServeFromHost<MIRVASDK_ControlSurfaceHostMarkerSuite1, &bridge::HostMarkerServe<HostPolicy>>},
};

} // namespace

void ControlSurfaceBridgeClient::ServeHostCall(std::uint32_t op, WireReader& in, WireWriter& out)
{
    using namespace bridge;
    if (tInTick.client == this)
        Wake(tInTick.kind);
    else
        Wake();
    {
        // Between Connect and the end of Disconnect only: after that the host object may be
        // gone, and the plug-in's calls are refused without reaching it.
        std::lock_guard lock(mutex_);
        if (!connected_)
            throw std::logic_error("not connected");
        ++hostCallsInFlight_;
    }
    tServingHostCalls.push_back(this);
    struct Done {
        Client* self;
        ~Done()
        {
            tServingHostCalls.pop_back();
            std::lock_guard lock(self->mutex_);
            --self->hostCallsInFlight_;
            self->hostCallsDone_.notify_all();
        }
    } done{this};
    ServeHostEntry(op, in, out);
}

void ControlSurfaceBridgeClient::ServeHostEntry(std::uint32_t op, WireReader& in, WireWriter& out)
{
    using namespace bridge;
    if (op == kHostBatchOp) {
        // A run of queries in one message: each answered in order, as it would have been alone.
        const std::uint32_t count = in.U32();
        if (!in.Ok() || count > kMaxBatchedCalls)
            throw std::invalid_argument("malformed batch");
        out.U32(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t subOp = in.U32();
            const std::string body = in.Text();
            if (!in.Ok() || !IsHostQuery(subOp))
                throw std::invalid_argument("malformed batch");
            WireReader subIn(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
            WireWriter answer;
            answer.U8(1);
            try {
                ServeHostEntry(subOp, subIn, answer);
            } catch (...) {
                answer = WireWriter();
                answer.U8(0);
            }
            out.Text(std::string_view(reinterpret_cast<const char*>(answer.Bytes().data()), answer.Bytes().size()));
        }
        return;
    }
    const auto row = std::find_if(std::begin(kHostSuites), std::end(kHostSuites),
                                  [&](const HostSuiteRow& r) { return r.number == op >> 8; });
    const bool served = row != std::end(kHostSuites) && row->serve(row->name, op, in, out, this);
    if (!served)
        throw std::invalid_argument("no such host suite entry");
}

void ControlSurfaceBridgeClient::Wake(std::size_t exceptKind)
{
    for (std::size_t kind = 0; kind < std::size(wakes_); ++kind)
        if (kind != exceptKind)
            wakes_[kind].fetch_add(1, std::memory_order_acq_rel);
}

MIRVASDK_Result ControlSurfaceBridgeClient::Tick(std::size_t kind, const std::function<MIRVASDK_Result()>& crossTick)
{
    IdleTick& slot = idleTicks_[kind];
    const std::uint64_t wakes = wakes_[kind].load(std::memory_order_acquire);
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(tickClock_().time_since_epoch()).count();
    // A closed channel answers as any call would: failed.
    if (slot.idleAtWake.load(std::memory_order_acquire) == wakes + 1 &&
        now < slot.recheckAtNs.load(std::memory_order_relaxed) && channel_->IsOpen())
        return MIRVASDK_Idle;
    const InTick outer = std::exchange(tInTick, InTick{this, kind});
    const MIRVASDK_Result result = crossTick();
    tInTick = outer;
    if (result == MIRVASDK_Idle) {
        slot.recheckAtNs.store(now + std::int64_t{kIdleRecheckMs} * 1000000, std::memory_order_relaxed);
        slot.idleAtWake.store(wakes + 1, std::memory_order_release);
    } else {
        slot.idleAtWake.store(0, std::memory_order_release);
    }
    return result;
}

bool ControlSurfaceBridgeClient::ExchangeTick(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply)
{
    const std::size_t kind = op == kTickOps[0] ? 0 : 1;
    WireWriter call = args;
    AppendTickAnswers(kind, call);
    if (!channel_->Call(op, call, reply, kCallTimeoutMs, kAnswerWithinMs))
        return false;
    // The tick's own answer (ok, result) and after it what the plug-in asked.
    constexpr std::size_t kTickAnswerSize = 1 + 4;
    if (reply.size() <= kTickAnswerSize || reply[0] != 1)
        return true;
    if (reply[kTickAnswerSize] == 1) {
        std::vector<std::uint8_t> run(reply.begin() + kTickAnswerSize + 1, reply.end());
        if (run.size() > kMaxTickRunBytes)
            run.clear();
        std::lock_guard lock(tickRunMutex_);
        tickRuns_[kind] = std::move(run);
    }
    reply.resize(kTickAnswerSize);
    return true;
}

void ControlSurfaceBridgeClient::AppendTickAnswers(std::size_t kind, WireWriter& call)
{
    std::vector<std::uint8_t> run;
    {
        std::lock_guard lock(tickRunMutex_);
        run = tickRuns_[kind];
    }
    if (run.empty() || !channel_->IsOpen() || channel_->IsStalled()) {
        call.U32(0);
        return;
    }
    // Answered as the plug-in's batch of the same queries would be, on this thread, now;
    // refused as one after Disconnect.
    WireReader in(run);
    WireWriter answers;
    try {
        ServeHostCall(bridge::kHostBatchOp, in, answers);
    } catch (...) {
        // Not connected, or a run the plug-in's side made up: asked afresh next time.
        std::lock_guard lock(tickRunMutex_);
        tickRuns_[kind].clear();
        call.U32(0);
        return;
    }
    call.Raw(run.data(), run.size());
    call.Raw(answers.Bytes().data(), answers.Bytes().size());
}

void ControlSurfaceBridgeClient::NoteBinding(const zorcore::UString& buttonID, const zorcore::UString& data,
                                             const zorcore::UString& commandID)
{
    if (memory_ && !buttonID.empty())
        memory_->NoteBinding(buttonID, data, commandID);
}

std::optional<std::string> ControlSurfaceBridgeClient::CallForText(std::uint32_t op)
{
    std::vector<std::uint8_t> reply;
    if (!CallModule(op, WireWriter(), reply, kCallTimeoutMs))
        return std::nullopt;
    WireReader in(reply);
    (void)in.U8();
    std::string text = in.Text();
    return in.Ok() ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

bool ControlSurfaceBridgeClient::CallForFlag(std::uint32_t op, std::uint32_t timeoutMs,
                                             const std::function<void()>& pump)
{
    std::vector<std::uint8_t> reply;
    if (!CallModule(op, WireWriter(), reply, timeoutMs, pump))
        return false;
    WireReader in(reply);
    (void)in.U8();
    return in.U8() == 1 && in.Ok();
}

zorcore::UString ControlSurfaceBridgeClient::GetSettings()
{
    const std::optional<std::string> text = CallForText(bridge::kGetSettings);
    if (!text)
        return {};
    const zorcore::UString settings = zorcore::UTF8to16(*text);
    if (memory_ && !settings.empty())
        memory_->NoteSettings(settings);
    return settings;
}

zorcore::UString ControlSurfaceBridgeClient::GetStatusText()
{
    const std::optional<std::string> text = CallForText(bridge::kGetStatusText);
    return text ? zorcore::UTF8to16(*text) : zorcore::UString();
}

void ControlSurfaceBridgeClient::SetSettings(const zorcore::UString& settings)
{
    if (memory_)
        memory_->NoteSettings(settings);
    WireWriter args;
    args.Text(zorcore::UTF16to8(settings));
    std::vector<std::uint8_t> reply;
    (void)CallModule(bridge::kSetSettings, args, reply, kCallTimeoutMs);
}

bool ControlSurfaceBridgeClient::HasSettingsDialog()
{
    return CallForFlag(bridge::kHasSettingsDialog, kCallTimeoutMs);
}

bool ControlSurfaceBridgeClient::RunSettingsDialog()
{
    // A dialog stays open as long as the user likes: no time limit, only the process's end.
    // Meanwhile this thread runs its event loop, as a modal dialog in process would: the
    // host's ticks and windows go on (calls into this device fail at once until it closes).
    const auto keep = shared_from_this();
    const auto pump = [] { (void)zorcore::EventLoop::Current().RunOneFor(std::chrono::milliseconds(5)); };
    return CallForFlag(bridge::kRunSettingsDialog, 0, pump);
}

void ControlSurfaceBridgeClient::Suspend()
{
    std::vector<std::uint8_t> reply;
    (void)CallModule(bridge::kSuspend, WireWriter(), reply, kCallTimeoutMs);
}

void ControlSurfaceBridgeClient::Resume()
{
    std::vector<std::uint8_t> reply;
    (void)CallModule(bridge::kResume, WireWriter(), reply, kCallTimeoutMs);
}

MIRVASDK_ControlSurface* ControlSurfaceBridgeClient::Connect(MIRVASDK_ControlSurfaceHost* host)
{
    const auto hostValue = reinterpret_cast<std::uint64_t>(host);
    AllowHostRef(typeid(MIRVASDK_ControlSurfaceHost*).hash_code(), hostValue);
    {
        std::lock_guard lock(mutex_);
        connected_ = true;
    }
    WireWriter args;
    args.U64(hostValue);
    std::vector<std::uint8_t> reply;
    if (!CallModule(bridge::kConnect, args, reply, kConnectTimeoutMs))
        return nullptr;
    WireReader in(reply);
    (void)in.U8();
    const std::uint64_t surface = in.U64();
    return in.Ok() ? static_cast<MIRVASDK_ControlSurface*>(Wrap(surface)) : nullptr;
}

void ControlSurfaceBridgeClient::Disconnect()
{
    std::vector<std::uint8_t> reply;
    (void)CallModule(bridge::kDisconnect, WireWriter(), reply, kCallTimeoutMs);
    // From here no call of the plug-in reaches the host: later ones are refused, and those
    // its other threads started are waited for (not those this thread is inside of).
    const auto own = static_cast<std::size_t>(
        std::count(tServingHostCalls.begin(), tServingHostCalls.end(), static_cast<const Client*>(this)));
    std::unique_lock lock(mutex_);
    connected_ = false;
    hostRefs_.clear();
    hostCallsDone_.wait(lock, [&] { return hostCallsInFlight_ <= own; });
}

} // namespace zorcontrolsurfacehost
