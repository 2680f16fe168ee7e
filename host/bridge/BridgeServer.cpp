#include "BridgeServer.h"

#include "HostCallBatcher.h"
#include "TickPrefetch.h"

#include "BridgeMarshal.h"

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <pkbroker/PKBroker.h>
#include <pkbroker/PKSuites.h>

#include <zorui/EventQueue.h>
#ifdef ZOR_BRIDGE_HAS_X11
#include <zorui/x11/X11WindowSystem.h>
#endif

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace zorcontrolsurfacehost {

namespace {

// The plug-in's side: its references are its own pointers; host references are opaque
// values the host checks.
struct BridgePolicy {
    using Context = BridgeServer;
    struct Holder {};
    struct Target {
        BridgeChannel* channel = nullptr;
        std::uint64_t value = 0;
        Context* context = nullptr;
    };
    static BridgeServer* server;
    template <typename Ref>
    static bool Resolve(Ref self, Target& target, Holder&)
    {
        if (!server)
            return false;
        target = {&server->Channel(), reinterpret_cast<std::uint64_t>(self), server};
        return true;
    }
    template <typename Ref>
    static Ref Unwrap(std::uint64_t value, Context*)
    {
        return reinterpret_cast<Ref>(value);
    }
    template <typename Ref>
    static Ref Decode(std::uint64_t value, Context*, bool& known)
    {
        known = true;
        return reinterpret_cast<Ref>(value);
    }
    template <typename Ref>
    static std::uint64_t Encode(Ref ref, Context*)
    {
        return reinterpret_cast<std::uint64_t>(ref);
    }
    // The host answers or goes away; the plug-in waits as it would in process.
    static bool Exchange(const Target& target, std::uint32_t op, const WireWriter& args,
                         std::vector<std::uint8_t>& reply)
    {
        if (TickPrefetch::Answer(op, args, reply))
            return true;
        return HostCallBatcher::Exchange(*target.channel, op, args, reply);
    }
};

BridgeServer* BridgePolicy::server = nullptr;

} // namespace

BridgeServer::BridgeServer(int fd, std::string modulePath)
    : modulePath_(std::move(modulePath)),
      channel_(
          fd, [this](std::uint32_t op, WireReader& in, WireWriter& out) { Serve(op, in, out); },
          // The host is gone or let go: nothing is left to serve, and the plug-in's own
          // teardown might hang, so the process simply ends.
          [](const std::string&) { ::_exit(0); })
{
    BridgePolicy::server = this;
}

void BridgeServer::Run()
{
    channel_.Start();
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    for (;;)
        never.wait(lock);
}

bool BridgeServer::RunSettingsDialog()
{
    // The host's windows are in another process: the dialog opens without a parent, on the
    // host's display (inherited), through a window system of this thread's own.
#ifdef ZOR_BRIDGE_HAS_X11
    zorui::X11WindowSystem screen;
    if (screen.IsConnected())
        return plugin_->RunSettingsDialog(nullptr);
    const std::string why = screen.GetError();
#else
    const std::string why = "built without the X11 window backend";
#endif
    // Nowhere to show it: a modal dialog would wait for input that never comes, and the host
    // with it (the call has no time limit). Without input it is cancelled at once instead.
    const std::uint32_t before = zorui::EventQueue::IdleTimeouts();
    zorui::EventQueue::SetIdleTimeout(kHeadlessDialogMs);
    const bool changed = plugin_->RunSettingsDialog(nullptr);
    zorui::EventQueue::SetIdleTimeout(0);
    if (zorui::EventQueue::IdleTimeouts() != before)
        std::fprintf(stderr, "zorsurfacebridge: %s: its settings dialog cannot be shown (%s)\n", modulePath_.c_str(),
                     why.c_str());
    return changed;
}

void BridgeServer::PublishHostSuites()
{
    (void)BindSuiteBroker(PKBroker_GetBasicSuite());
    RegisterStringSuite();
    using namespace bridge;
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostSuite, &HostProxies<BridgePolicy>());
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostTransportSuite, &HostTransportProxies<BridgePolicy>());
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostMixerSuite, &HostMixerProxies<BridgePolicy>());
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostCommandSuite, &HostCommandProxies<BridgePolicy>());
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostMarkerSuite, &HostMarkerProxies<BridgePolicy>());
}

void BridgeServer::Serve(std::uint32_t op, WireReader& in, WireWriter& out)
{
    using namespace bridge;
    if ((op >> 8) == kModuleOps) {
        ServeModuleCall(op, in, out);
        return;
    }
    if (!plugin_ || !plugin_->IsLoaded())
        throw std::logic_error("no plug-in loaded");
    bool served = false;
    switch (op >> 8) {
    case kSurfaceSuite:
        if (IsTick(op)) {
            ServeTick(op, in, out);
            return;
        }
        served = SurfaceServe<BridgePolicy>(plugin_->GetControlSurfaceSuite(), op, in, out, this);
        break;
    case kTransportSuite:
        served = TransportServe<BridgePolicy>(plugin_->GetControlSurfaceTransportSuite(), op, in, out, this);
        break;
    case kMixerSuite:
        served = MixerServe<BridgePolicy>(plugin_->GetControlSurfaceMixerSuite(), op, in, out, this);
        break;
    case kMarkerSuite:
        served = MarkerServe<BridgePolicy>(plugin_->GetControlSurfaceMarkerSuite(), op, in, out, this);
        break;
    case kCommandSuite:
        served = CommandServe<BridgePolicy>(plugin_->GetControlSurfaceCommandSuite(), op, in, out, this);
        break;
    default:
        break;
    }
    if (!served)
        throw std::invalid_argument("no such plug-in suite entry");
}

void BridgeServer::ServeTick(std::uint32_t op, WireReader& in, WireWriter& out)
{
    // The host's answers follow the surface reference; they stay for this tick only.
    WireReader answers = in;
    (void)answers.U64();
    const TickPrefetch prefetch(answers);
    if (!bridge::SurfaceServe<BridgePolicy>(plugin_->GetControlSurfaceSuite(), op, in, out, this))
        throw std::invalid_argument("no such plug-in suite entry");
    prefetch.AppendRun(out);
}

void BridgeServer::ServeModuleCall(std::uint32_t op, WireReader& in, WireWriter& out)
{
    using namespace bridge;
    if (op == kLoad) {
        const std::uint32_t hostID = in.U32();
        if (!plugin_) {
            PublishHostSuites();
            plugin_ = ControlSurfacePluginPtr(new ControlSurfacePlugin(zorcore::UTF8to16(modulePath_)));
        }
        const bool loaded = plugin_->IsLoaded() || plugin_->Load(hostID);
        out.U8(loaded ? 1 : 0);
        out.Text(plugin_->GetLoadError());
        out.Text(zorcore::UTF16to8(plugin_->GetPluginID()));
        out.Text(zorcore::UTF16to8(plugin_->GetPluginDisplayString()));
        out.U64(PresentEntries(plugin_->GetControlSurfaceSuite()));
        out.U64(PresentEntries(plugin_->GetControlSurfaceTransportSuite()));
        out.U64(PresentEntries(plugin_->GetControlSurfaceMixerSuite()));
        out.U64(PresentEntries(plugin_->GetControlSurfaceMarkerSuite()));
        out.U64(PresentEntries(plugin_->GetControlSurfaceCommandSuite()));
        out.U8(static_cast<std::uint8_t>((plugin_->GetControlSurfaceSuite() ? 1 : 0) |
                                         (plugin_->GetControlSurfaceTransportSuite() ? 2 : 0) |
                                         (plugin_->GetControlSurfaceMixerSuite() ? 4 : 0) |
                                         (plugin_->GetControlSurfaceMarkerSuite() ? 8 : 0) |
                                         (plugin_->GetControlSurfaceCommandSuite() ? 16 : 0)));
        return;
    }
    if (!plugin_)
        throw std::logic_error("no plug-in loaded");
    switch (op) {
    case kGetSettings:
        out.Text(zorcore::UTF16to8(plugin_->GetSettings()));
        return;
    case kSetSettings: {
        const std::string text = in.Text();
        if (!in.Ok())
            throw std::invalid_argument("malformed call");
        plugin_->SetSettings(zorcore::UTF8to16(text));
        return;
    }
    case kHasSettingsDialog:
        out.U8(plugin_->HasSettingsDialog() ? 1 : 0);
        return;
    case kRunSettingsDialog:
        out.U8(RunSettingsDialog() ? 1 : 0);
        return;
    case kSuspend:
        plugin_->Suspend();
        return;
    case kResume:
        plugin_->Resume();
        return;
    case kConnect: {
        const std::uint64_t host = in.U64();
        if (!in.Ok())
            throw std::invalid_argument("malformed call");
        out.U64(reinterpret_cast<std::uint64_t>(plugin_->Connect(reinterpret_cast<MIRVASDK_ControlSurfaceHost*>(host))));
        return;
    }
    case kDisconnect:
        plugin_->Disconnect();
        return;
    case kUnload:
        plugin_->Unload();
        return;
    case kGetPluginID:
        out.Text(zorcore::UTF16to8(plugin_->GetPluginID()));
        return;
    case kGetPluginDisplayString:
        out.Text(zorcore::UTF16to8(plugin_->GetPluginDisplayString()));
        return;
    case kGetStatusText:
        out.Text(zorcore::UTF16to8(plugin_->GetStatusText()));
        return;
    default:
        throw std::invalid_argument("no such call");
    }
}

} // namespace zorcontrolsurfacehost
