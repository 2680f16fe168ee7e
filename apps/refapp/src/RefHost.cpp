#include "RefHost.h"

#include <zorcontrolsurfacehost/PluginLimits.h>

#include <algorithm>
#include <unordered_set>

namespace zorrefapp {

using zorcontrolsurfacehost::ControlSurfacePluginPtr;

namespace {

unsigned Bit(ProjectModel::Change change)
{
    return 1u << static_cast<unsigned>(change);
}

} // namespace

RefHost::RefHost(std::uint32_t channelCount)
    : model_(nullptr, channelCount), transport_(model_), mixer_(model_), commands_(model_), markers_(model_)
{
    // An adaptor of its own: stopping the timers discards the timers' work, not these notices.
    mainExecutor_ = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    model_.SetChangeHandler([this](ProjectModel::Change change) { OnModelChange(change); });
}

RefHost::~RefHost() = default;

MIRVASDK_Result RefHost::GetCommandRef(MIRVASDK_ControlSurfaceHostCommand** outCommand)
{
    if (!outCommand)
        return MIRVASDK_BadParameter;
    *outCommand = commands_.GetControlSurfaceHostCommandRef();
    return MIRVASDK_Success;
}

MIRVASDK_Result RefHost::GetMarkerRef(MIRVASDK_ControlSurfaceHostMarker** outMarker)
{
    if (!outMarker)
        return MIRVASDK_BadParameter;
    *outMarker = markers_.GetControlSurfaceHostMarkerRef();
    return MIRVASDK_Success;
}

MIRVASDK_Result RefHost::GetMixerRef(MIRVASDK_ControlSurfaceHostMixer** outMixer)
{
    if (!outMixer)
        return MIRVASDK_BadParameter;
    *outMixer = mixer_.GetControlSurfaceHostMixerRef();
    return MIRVASDK_Success;
}

MIRVASDK_Result RefHost::GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** outTransport)
{
    if (!outTransport)
        return MIRVASDK_BadParameter;
    *outTransport = transport_.GetControlSurfaceHostTransportRef();
    return MIRVASDK_Success;
}

RefHost::Connection RefHost::Connect(const ControlSurfacePluginPtr& plugin)
{
    Connection connection;
    connection.plugin = plugin;
    connection.surface = plugin->Connect(GetControlSurfaceHostRef());
    connection.surfaceSuite = plugin->GetControlSurfaceSuite();
    if (!connection.surface || !connection.surfaceSuite)
        return connection;
    MIRVASDK_ControlSurface* surface = connection.surface;
    const MIRVASDK_ControlSurfaceSuite1* suite = connection.surfaceSuite;
    // The surface's channel objects come from entries 1 to 3 and 6 of its surface suite; a
    // channel without both an object and a suite stays an empty wrapper.
    if (MIRVASDK_ControlSurfaceTransport* ref = nullptr;
        suite->GetTransportRef && suite->GetTransportRef(surface, &ref) == MIRVASDK_Success && ref &&
        plugin->GetControlSurfaceTransportSuite())
        connection.transport.SetContext(ref, plugin->GetControlSurfaceTransportSuite());
    if (MIRVASDK_ControlSurfaceMixer* ref = nullptr;
        suite->GetMixerRef && suite->GetMixerRef(surface, &ref) == MIRVASDK_Success && ref &&
        plugin->GetControlSurfaceMixerSuite())
        connection.mixer.SetContext(ref, plugin->GetControlSurfaceMixerSuite());
    if (MIRVASDK_ControlSurfaceMarker* ref = nullptr;
        suite->GetMarkerRef && suite->GetMarkerRef(surface, &ref) == MIRVASDK_Success && ref &&
        plugin->GetControlSurfaceMarkerSuite())
        connection.marker.SetContext(ref, plugin->GetControlSurfaceMarkerSuite());
    if (MIRVASDK_ControlSurfaceCommand* ref = nullptr;
        suite->GetCommandRef && suite->GetCommandRef(surface, &ref) == MIRVASDK_Success && ref &&
        plugin->GetControlSurfaceCommandSuite())
        connection.command.SetContext(ref, plugin->GetControlSurfaceCommandSuite());
    return connection;
}

void RefHost::UpdateConnections(const PluginList& active)
{
    auto isActive = [&](const ControlSurfacePluginPtr& plugin) {
        return std::find(active.begin(), active.end(), plugin) != active.end();
    };

    std::vector<Connection> leaving;
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (isActive(it->plugin)) {
            ++it;
        } else {
            leaving.push_back(std::move(*it));
            it = connections_.erase(it);
        }
    }
    if (!leaving.empty()) {
        // A worker tick may still be calling a leaving surface: wait it out first.
        PublishWorkerTargets(true);
        for (Connection& connection : leaving)
            connection.plugin->Disconnect();
        leaving.clear();
    }

    bool added = false;
    for (const ControlSurfacePluginPtr& plugin : active) {
        if (std::any_of(connections_.begin(), connections_.end(),
                        [&](const Connection& c) { return c.plugin == plugin; }))
            continue;
        Connection connection = Connect(plugin);
        if (const MIRVASDK_U32 reported = connection.command.GetReportedUserButtonCount();
            reported > zorcontrolsurfacehost::kMaxUserButtons && notice_)
            notice_("device " + zorcore::UTF16to8(plugin->GetPluginID()) + " reports " + std::to_string(reported) +
                    " user buttons, more than the " + std::to_string(zorcontrolsurfacehost::kMaxUserButtons) +
                    " allowed: its buttons are not used");
        // A new surface starts from the project's current state.
        SendTransport(connection, model_.GetTransport());
        connection.transport.SetTimeDisplay(RefTransport::kTimecode,
                                            zorcore::UTF8to16(RefTransport::TimeDisplay(model_, RefTransport::kTimecode)));
        connection.mixer.SetChannelCount(model_.ChannelCount());
        SendMixer(connection);
        connection.mixer.SelectionChanged();
        connection.marker.RebuildMarkers();
        connections_.push_back(std::move(connection));
        added = true;
    }
    if (added)
        PublishWorkerTargets(false);

    if (ConnectionCount() > 0)
        StartUpdateTimers();
}

std::size_t RefHost::ConnectionCount() const
{
    return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                  [](const Connection& c) { return c.surface != nullptr; }));
}

std::size_t RefHost::AssignButton(const zorcore::UString& buttonID, const zorcore::UString& commandID)
{
    std::size_t assigned = 0;
    for (Connection& connection : connections_) {
        const MIRVASDK_U32 count = connection.command.GetUserButtonCount();
        for (MIRVASDK_U32 i = 0; i < count; ++i) {
            if (connection.command.GetUserButtonIDAtIndex(i) == buttonID) {
                connection.command.SetUserButtonCommand(buttonID, zorcore::UString(), commandID);
                ++assigned;
                break;
            }
        }
    }
    return assigned;
}

std::vector<std::string> RefHost::ButtonIDs() const
{
    std::vector<std::string> ids;
    for (const Connection& connection : connections_) {
        const MIRVASDK_U32 count = connection.command.GetUserButtonCount();
        for (MIRVASDK_U32 i = 0; i < count; ++i) {
            const std::string id = zorcore::UTF16to8(connection.command.GetUserButtonIDAtIndex(i));
            if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    return ids;
}

zorcontrolsurfacehost::ControlSurfaceUserButtons RefHost::ButtonsOf(const Connection& connection)
{
    std::vector<zorcontrolsurfacehost::ControlSurfaceUserButtonAssignment> buttons;
    const MIRVASDK_U32 count = connection.command.GetUserButtonCount();
    for (MIRVASDK_U32 i = 0; i < count; ++i) {
        zorcontrolsurfacehost::ControlSurfaceUserButtonAssignment button;
        button.buttonID = connection.command.GetUserButtonIDAtIndex(i);
        if (button.buttonID.empty())
            continue;
        button.buttonName = connection.command.GetUserButtonDisplayName(button.buttonID);
        connection.command.GetUserButtonCommand(button.buttonID, button.commandData, button.commandID);
        buttons.push_back(button);
    }
    return zorcontrolsurfacehost::ControlSurfaceUserButtons(buttons);
}

bool RefHost::LoadButtonFile(const zorcore::File& file)
{
    bool loaded = false;
    for (Connection& connection : connections_) {
        zorcontrolsurfacehost::ControlSurfaceUserButtons buttons = ButtonsOf(connection);
        if (buttons.Empty() || !buttons.Load(file))
            continue;
        loaded = true;
        for (std::uint64_t i = 0; i < buttons.Size(); ++i)
            connection.command.SetUserButtonCommand(buttons[i].buttonID, buttons[i].commandData, buttons[i].commandID);
    }
    return loaded;
}

bool RefHost::CurrentButtons(const zorcontrolsurfacehost::ControlSurfaceUserButtons& kept,
                             zorcontrolsurfacehost::ControlSurfaceUserButtons& out) const
{
    // Every connected surface's buttons (a binding made on the second surface is as much the
    // user's as one on the first); an identifier two surfaces share comes from the first.
    zorcontrolsurfacehost::ControlSurfaceUserButtons all;
    std::unordered_set<zorcore::UString> present;
    for (const Connection& connection : connections_) {
        const zorcontrolsurfacehost::ControlSurfaceUserButtons buttons = ButtonsOf(connection);
        for (std::uint64_t i = 0; i < buttons.Size(); ++i)
            if (present.insert(buttons[i].buttonID).second)
                all.Append(buttons[i]);
    }
    if (all.Empty())
        return false;
    for (std::uint64_t i = 0; i < kept.Size(); ++i)
        if (present.insert(kept[i].buttonID).second)
            all.Append(kept[i]);
    out = std::move(all);
    return true;
}

void RefHost::OnModelChange(ProjectModel::Change change)
{
    if (pendingChanges_.fetch_or(Bit(change)) == 0) {
        zorcore::RefPtr<RefHost> self(this);
        mainExecutor_->Post([self] { self->FlushChanges(); });
    }
}

void RefHost::FlushChanges()
{
    const unsigned changes = pendingChanges_.exchange(0);
    const TransportSnapshot transport = model_.GetTransport();
    {
        for (Connection& connection : connections_) {
            if (changes & Bit(ProjectModel::Change::Transport))
                SendTransport(connection, transport);
            if (changes & Bit(ProjectModel::Change::Mixer))
                SendMixer(connection);
            if (changes & Bit(ProjectModel::Change::Selection))
                connection.mixer.SelectionChanged();
            if (changes & Bit(ProjectModel::Change::Markers))
                connection.marker.RebuildMarkers();
        }
    }
    // A jump of the playhead shows at once, not on the next tick.
    if (changes & Bit(ProjectModel::Change::Transport))
        SendTimeDisplay(false);
}

void RefHost::SendTransport(Connection& connection, const TransportSnapshot& transport)
{
    connection.transport.SetStopState(!transport.playing);
    connection.transport.SetPlayState(transport.playing);
    connection.transport.SetRecordState(transport.recording);
    connection.transport.SetRewindState(transport.rewinding);
    connection.transport.SetForwardState(transport.forwarding);
    connection.transport.SetCycleState(transport.cycle);
    connection.transport.SetPauseState(transport.paused);
}

void RefHost::SendMixer(Connection& connection)
{
    const std::vector<ChannelSnapshot> channels = model_.GetChannels();
    const bool known = connection.sentChannels.size() == channels.size();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const ChannelSnapshot& now = channels[i];
        const ChannelSnapshot* sent = known ? &connection.sentChannels[i] : nullptr;
        if (!sent || sent->mute != now.mute)
            connection.mixer.SetChannelState(now.id, static_cast<MIRVASDK_U32>(ChannelState::Mute), now.mute);
        if (!sent || sent->solo != now.solo)
            connection.mixer.SetChannelState(now.id, static_cast<MIRVASDK_U32>(ChannelState::Solo), now.solo);
        if (!sent || sent->recordArm != now.recordArm)
            connection.mixer.SetChannelState(now.id, static_cast<MIRVASDK_U32>(ChannelState::RecordArm),
                                             now.recordArm);
        if (!sent || sent->eqBypass != now.eqBypass)
            connection.mixer.SetComponentBypass(now.id, RefMixer::kEqComponent, now.eqBypass);
        // Faders and parameters: a new surface reads them itself; later only what moved.
        if (!sent)
            continue;
        if (sent->fader != now.fader)
            connection.mixer.ChannelConfigChanged(now.id, ZORREFAPP_CHANNEL_CHANGED_FADER);
        for (std::uint32_t component = 0; component < ZORREFAPP_COMPONENT_COUNT; ++component) {
            for (std::uint32_t parameter = 0; parameter < ProjectModel::ParameterCount(component); ++parameter) {
                float before = 0, after = 0;
                if (ProjectModel::ParameterValue(now, component, parameter, after) &&
                    ProjectModel::ParameterValue(*sent, component, parameter, before) && before != after)
                    connection.mixer.SetComponentParameter(now.id, component, parameter, after);
            }
        }
    }
    const bool rudeSolo = std::any_of(channels.begin(), channels.end(), [](const ChannelSnapshot& c) { return c.solo; });
    if (!known || connection.sentRudeSolo != rudeSolo)
        connection.mixer.SetRudeSoloState(rudeSolo);
    connection.sentRudeSolo = rudeSolo;
    connection.sentChannels = channels;
}

void RefHost::PublishWorkerTargets(bool waitOut)
{
    auto next = std::make_shared<WorkerTargets>();
    for (const Connection& connection : connections_)
        if (connection.surface && connection.surfaceSuite && connection.surfaceSuite->OnControlSurfaceUpdateTimer)
            next->push_back({connection.surface, connection.surfaceSuite->OnControlSurfaceUpdateTimer});
    std::unique_lock lock(workerMutex_);
    std::shared_ptr<const WorkerTargets> previous = std::exchange(workerTargets_, std::move(next));
    if (waitOut)
        workerDone_.wait(lock, [&] { return !previous || previous.use_count() == 1; });
    // previous goes here, under the lock, like every other copy of a snapshot.
    previous.reset();
}

void RefHost::SendTimeDisplay(bool force)
{
    const std::string text = RefTransport::TimeDisplay(model_, RefTransport::kTimecode);
    if (!force && text == lastTimeDisplay_)
        return;
    lastTimeDisplay_ = text;
    const zorcore::UString utf16 = zorcore::UTF8to16(text);
    for (Connection& connection : connections_)
        connection.transport.SetTimeDisplay(RefTransport::kTimecode, utf16);
}

void RefHost::OnUpdateTimer()
{
    SendTimeDisplay(false);
    for (Connection& connection : connections_)
        if (connection.surface && connection.surfaceSuite && connection.surfaceSuite->OnUpdateTimer)
            connection.surfaceSuite->OnUpdateTimer(connection.surface);
}

void RefHost::OnControlSurfaceUpdateTimer()
{
    // Device I/O on the worker: no lock is held while the surfaces run, so neither the main
    // thread's tick nor its notifications hold this tick up.
    struct Held {
        RefHost& host;
        std::shared_ptr<const WorkerTargets> targets;
        ~Held()
        {
            {
                std::lock_guard lock(host.workerMutex_);
                targets.reset();
            }
            host.workerDone_.notify_all();
        }
    } held{*this, nullptr};
    {
        std::lock_guard lock(workerMutex_);
        held.targets = workerTargets_;
    }
    // Results are not looked at: 'Idle' is a success too, and ticking an idle device on costs
    // next to nothing here (one in its own process is spared the round trips by the library).
    if (held.targets)
        for (const WorkerTarget& target : *held.targets)
            (void)target.tick(target.surface);
}

} // namespace zorrefapp
