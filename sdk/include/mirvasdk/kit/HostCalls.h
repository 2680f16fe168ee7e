/*
 * Forwards a surface's requests to the function tables the host publishes, turning result codes
 * into bool and string handles into std::string. A call fetches its table through one of four
 * lookups, which give null until both the table and the channel reference are there, and then
 * passes that reference as the first argument. Texts come back as handles that are copied and
 * disposed on the spot; texts sent out stay registered just for the call. No host value is cached:
 * the object holds only its references and the application's numbers. Until the references are
 * set, calls fail or do nothing.
 */
#pragma once

// Authoring kit: the host's channels as plain C++ calls, the one implementation of
// SurfaceHost, for a surface's own threads and the host's alike. Each call answers false (or
// does nothing) while its suite, its entry or its channel reference is missing, so a surface
// never has to check first; texts are UTF-8. Header-only.

#include <mirvasdk/kit/HostServices.h>
#include <mirvasdk/kit/SurfaceHost.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace mirvasdk::kit {

// The getters share one contract: the out argument has a meaning only when the result is true.
// Some let the host write straight into it, others fill a local first and leave the caller's value
// untouched on failure. The setters return nothing, so a refused or undeliverable request goes
// unnoticed by the caller.
class HostCalls final : public SurfaceHost {
public:
    // Where the calls go: the module's host suites and the channel references of the host
    // object the surface is connected to (ControlSurfacePluginBase::HostTransport() etc.).
    struct Refs {
        // Borrowed, like the four references below, so it must outlive their use here. Only the
        // channel tables are read through it; string handles go through the module's own
        // Services().
        const HostServices* services = nullptr;
        MIRVASDK_ControlSurfaceHostTransport* transport = nullptr;
        MIRVASDK_ControlSurfaceHostMixer* mixer = nullptr;
        MIRVASDK_ControlSurfaceHostCommand* command = nullptr;
        MIRVASDK_ControlSurfaceHostMarker* marker = nullptr;
    };

    // The application's numbers behind the calls that name none (from its profile), and the
    // longest name or display text the surface can use.
    struct Conventions {
        // Passed to the host as the length limit with every request for a marker, channel,
        // component or parameter text. Time displays don't use it; they ask for length 0.
        std::uint32_t maxNameLength = 64;
        std::uint32_t channelNavigation = 0; // the Navigate kind that moves the selection
        std::uint32_t secondsDisplay = 0;    // the time display kind that reads as seconds
        std::uint32_t channelComponent = 0;  // the component behind a channel's own parameters
    };

    // With this constructor the defaults of Conventions apply: a length limit of 64, and 0 for
    // both kinds and for the component. There is no setter, so other numbers need the constructor
    // below.
    HostCalls() = default;
    explicit HostCalls(const Conventions& conventions) : conventions_(conventions) {}

    // Not synchronised: set them (on connect, and empty on disconnect) while no other thread
    // of the surface calls.
    void SetRefs(const Refs& refs) noexcept { refs_ = refs; }
    // Refers to the live member, not a copy: a later SetRefs changes what the caller sees through
    // it.
    const Refs& GetRefs() const noexcept { return refs_; }

    // Each suite, or null while it or its channel reference is missing.
    const MIRVASDK_ControlSurfaceHostTransportSuite1* TransportSuite() const noexcept
    {
        // The table is read anew on each call, so one published after SetRefs is picked up without
        // setting the references again. Callers keep the result in a local and test that, so the
        // test and the use see the same pointer.
        return refs_.services && refs_.transport ? refs_.services->transport.get() : nullptr;
    }
    const MIRVASDK_ControlSurfaceHostMixerSuite1* MixerSuite() const noexcept
    {
        return refs_.services && refs_.mixer ? refs_.services->mixer.get() : nullptr;
    }
    const MIRVASDK_ControlSurfaceHostCommandSuite1* CommandSuite() const noexcept
    {
        return refs_.services && refs_.command ? refs_.services->command.get() : nullptr;
    }
    const MIRVASDK_ControlSurfaceHostMarkerSuite1* MarkerSuite() const noexcept
    {
        return refs_.services && refs_.marker ? refs_.services->marker.get() : nullptr;
    }

    // --- transport

    // One of the transport's key entries: Play, Stop, Record, BeginRewind, GotoStart, ...
    using TransportKey = MIRVASDK_Result (*MIRVASDK_ControlSurfaceHostTransportSuite1::*)(
        MIRVASDK_ControlSurfaceHostTransport*);
    // The key is a pointer to a table member, so one function serves the entries that take just
    // the transport reference. Both the table and the chosen entry are tested, and the host's
    // result is dropped.
    void Press(TransportKey key) const
    {
        const auto* suite = TransportSuite();
        if (suite && suite->*key)
            (suite->*key)(refs_.transport);
    }
    void Transport(TransportAction action) override
    {
        using S = MIRVASDK_ControlSurfaceHostTransportSuite1;
        // In TransportAction's order.
        static constexpr TransportKey kKeys[] = {
            &S::Play,      &S::Stop,      &S::Record,      &S::BeginForward, &S::EndForward,
            &S::BeginRewind, &S::EndRewind, &S::GotoStart,  &S::ToggleCycle,  &S::GotoNext,
            &S::GotoPrevious, &S::Pause,  &S::ShuttleLeft, &S::ShuttleStop,  &S::ShuttleRight,
        };
        // Ties the table's length to the last enumerator: with 15 entries ShuttleRight must be 14.
        // An action added after it without moving this check, or two entries swapped, would still
        // compile, so keep the order by hand.
        static_assert(std::size(kKeys) == static_cast<std::size_t>(TransportAction::ShuttleRight) + 1);
        // The action is used directly as an index, so 0 gives Play and 5 gives BeginRewind. A
        // value outside the enumeration fails the bound below and is ignored; a negative one wraps
        // to a huge index and fails it too.
        const auto index = static_cast<std::size_t>(action);
        if (index < std::size(kKeys))
            Press(kKeys[index]);
    }
    // One of the transport's state entries: GetPlayState, GetStopState, GetRecordState.
    using TransportFlag = MIRVASDK_Result (*MIRVASDK_ControlSurfaceHostTransportSuite1::*)(
        MIRVASDK_ControlSurfaceHostTransport*, MIRVASDK_U8*);
    // Reads into a local byte first, so value changes only when the host reported success. Any
    // nonzero byte counts as true.
    bool GetFlag(TransportFlag entry, bool& value) const
    {
        const auto* suite = TransportSuite();
        MIRVASDK_U8 raw = 0;
        if (!suite || !(suite->*entry) || (suite->*entry)(refs_.transport, &raw) != MIRVASDK_Success)
            return false;
        value = raw != 0;
        return true;
    }
    bool GetTransportState(bool& play, bool& stop, bool& record) override
    {
        using S = MIRVASDK_ControlSurfaceHostTransportSuite1;
        // Stops at the first entry that fails. On false, play or play and stop may already hold
        // new values, so use the three only when the result is true.
        return GetFlag(&S::GetPlayState, play) && GetFlag(&S::GetStopState, stop) &&
               GetFlag(&S::GetRecordState, record);
    }
    void Jog(float frames) override
    {
        if (const auto* suite = TransportSuite())
            suite->JogDial(refs_.transport, frames, 0.f, 0);
    }
    // The time display of the given kind, the application's default length.
    bool GetTimeDisplay(std::uint32_t kind, std::string& text) override
    {
        const auto* suite = TransportSuite();
        // The entry takes the kind by pointer, so it gets a local copy. Whatever the host writes
        // back there is not passed on to the caller.
        MIRVASDK_U32 ioKind = kind;
        MIRVASDK_String handle{};
        if (!suite || suite->GetTimeDisplayString(refs_.transport, &ioKind, 0, &handle) != MIRVASDK_Success)
            return false;
        // Reached only on success, because the host registers a string only with result 0. The
        // handle is then this side's to dispose, which TakeString does after copying the text;
        // without that the string would stay registered.
        text = TakeString(handle);
        return true;
    }
    // Gets the position by parsing the time display whose kind the conventions name as seconds. It
    // therefore fails when that display is written in any form other than a single number.
    bool GetPositionSeconds(double& seconds) override
    {
        std::string text;
        if (!GetTimeDisplay(conventions_.secondsDisplay, text))
            return false;
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The whole text must be one finite number: "12.5" gives 12.5, while "00:01:02" stops at
        // the first colon and is rejected. Empty text needs its own test, since strtod then leaves
        // end at the start, which is also the end of the text. The last test turns away "inf" and
        // "nan", which strtod accepts.
        if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
            return false;
        seconds = value;
        return true;
    }

    // --- command

    void Navigate(std::uint32_t kind, int direction) override
    {
        // The entry takes the kind as one byte, so only the low 8 bits of kind arrive: 259 would
        // be sent as 3.
        if (const auto* suite = CommandSuite())
            suite->Navigate(refs_.command, static_cast<MIRVASDK_U8>(kind), direction, 0, 0);
    }
    void MoveSelection(int direction) override { Navigate(conventions_.channelNavigation, direction); }
    void ExecuteCommand(const std::string& commandData, const std::string& commandID) override
    {
        const auto* suite = CommandSuite();
        if (!suite)
            return;
        // Both handles must live until ExecuteCommand returns, so they are named locals whose
        // destructors dispose them at the end of the function.
        const InString data(commandData);
        const InString id(commandID);
        // Without a registered id nothing is executed. The data handle is not a condition: if its
        // registration failed, the entry receives null for it.
        if (id.get())
            suite->ExecuteCommand(refs_.command, data.get(), id.get());
    }

    // --- markers

    bool GetMarkerCount(std::uint32_t& count) override
    {
        const auto* suite = MarkerSuite();
        return suite && suite->GetMarkerCount(refs_.marker, &count) == MIRVASDK_Success;
    }
    bool GetMarkerName(std::uint32_t index, std::string& name) override
    {
        const auto* suite = MarkerSuite();
        MIRVASDK_String handle{};
        if (!suite || suite->GetMarkerName(refs_.marker, index, conventions_.maxNameLength, &handle) !=
                          MIRVASDK_Success)
            return false;
        // As with the time display, the handle is taken only after a success and disposed exactly
        // once, here.
        name = TakeString(handle);
        return true;
    }
    void GotoMarker(std::uint32_t index) override
    {
        if (const auto* suite = MarkerSuite())
            suite->GotoMarker(refs_.marker, index);
    }

    // --- mixer: channels

    bool GetChannelCount(std::uint32_t& count) override
    {
        const auto* suite = MixerSuite();
        // The host writes directly into count, so on false its content is not defined by this
        // class.
        return suite && suite->GetChannelCount(refs_.mixer, &count) == MIRVASDK_Success;
    }
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) override
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetChannelIDForIndex(refs_.mixer, index, &channelID) == MIRVASDK_Success;
    }
    bool GetMasterChannelID(std::uint32_t& channelID) override
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetMasterChannelID(refs_.mixer, &channelID) == MIRVASDK_Success;
    }
    void AddChannelOffset(int delta) override
    {
        if (const auto* suite = MixerSuite())
            suite->AddChannelOffset(refs_.mixer, delta);
    }
    void SelectChannel(std::uint32_t channelID) override
    {
        if (const auto* suite = MixerSuite())
            suite->SetSelectedChannelID(refs_.mixer, channelID);
    }
    bool GetSelectedChannel(std::uint32_t& channelID) override
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetSelectedChannelID(refs_.mixer, &channelID) == MIRVASDK_Success;
    }
    bool GetChannelName(std::uint32_t channelID, std::string& name) override
    {
        const auto* suite = MixerSuite();
        MIRVASDK_String handle{};
        if (!suite || suite->GetChannelName(refs_.mixer, channelID, conventions_.maxNameLength, &handle) !=
                          MIRVASDK_Success)
            return false;
        name = TakeString(handle);
        return true;
    }
    bool GetChannelFlags(std::uint32_t channelID, std::uint32_t& flags) override
    {
        const auto* suite = MixerSuite();
        // This entry is tested as well as the table, so a table without it answers false, which
        // callers can't tell from a failed query.
        return suite && suite->GetChannelFlags &&
               suite->GetChannelFlags(refs_.mixer, channelID, &flags) == MIRVASDK_Success;
    }
    void SetFader(std::uint32_t channelID, float value) override
    {
        if (const auto* suite = MixerSuite())
            suite->SetChannelFader(refs_.mixer, channelID, value);
    }
    bool GetFader(std::uint32_t channelID, float& value) override
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetChannelFader(refs_.mixer, channelID, &value) == MIRVASDK_Success;
    }
    using SurfaceHost::GetChannelState;
    using SurfaceHost::SetChannelState;
    // Declaring this name hides the base class's overloads of it; the using declarations above
    // keep those callable on a HostCalls object.
    void SetChannelState(std::uint32_t channelID, std::uint32_t state, bool value) override
    {
        if (const auto* suite = MixerSuite())
            suite->SetChannelState(refs_.mixer, channelID, state, value ? 1 : 0);
    }
    bool GetChannelState(std::uint32_t channelID, std::uint32_t state, bool& value) override
    {
        const auto* suite = MixerSuite();
        MIRVASDK_U8 raw = 0;
        if (!suite || suite->GetChannelState(refs_.mixer, channelID, state, &raw) != MIRVASDK_Success)
            return false;
        value = raw != 0;
        return true;
    }
    bool GetPanType(std::uint32_t channelID, std::uint32_t& panType) override
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetChannelPanType(refs_.mixer, channelID, &panType) == MIRVASDK_Success;
    }
    // One bar for a strip: the loudest of the channel's meters (of its first kMaxMeters).
    static constexpr MIRVASDK_U32 kMaxMeters = 8;
    bool GetMeter(std::uint32_t channelID, float& value) override
    {
        const auto* suite = MixerSuite();
        MIRVASDK_U32 channels = 0;
        if (!suite || suite->GetChannelNumChannels(refs_.mixer, channelID, &channels) != MIRVASDK_Success)
            return false;
        // The upper limit keeps the count within the array below, since the host is told to fill
        // that many values. The lower one still asks for one meter when the host reports none: 0
        // becomes 1, 2 stays 2 and 12 becomes 8.
        channels = std::clamp<MIRVASDK_U32>(channels, 1, kMaxMeters);
        MIRVASDK_F32 values[kMaxMeters] = {};
        if (suite->GetChannelMeterValues(refs_.mixer, channelID, channels, values) != MIRVASDK_Success)
            return false;
        // Looks only at the values asked for: with two channels reading 0.2 and 0.7 the bar shows
        // 0.7.
        value = *std::max_element(values, values + channels);
        return true;
    }

    // --- mixer: components and their parameters

    bool HasComponent(std::uint32_t channelID, std::uint32_t component, bool& has) override
    {
        const auto* suite = MixerSuite();
        MIRVASDK_U8 raw = 0;
        if (!suite || !suite->HasComponent ||
            suite->HasComponent(refs_.mixer, channelID, component, &raw) != MIRVASDK_Success)
            return false;
        has = raw != 0;
        return true;
    }
    bool GetComponentName(std::uint32_t channelID, std::uint32_t component, std::string& name) override
    {
        const auto* suite = MixerSuite();
        MIRVASDK_String handle{};
        if (!suite || !suite->GetComponentName ||
            suite->GetComponentName(refs_.mixer, channelID, component, conventions_.maxNameLength, &handle) !=
                MIRVASDK_Success)
            return false;
        // Find compares this text exactly with names such as "Pan" or "Send 1", so it is passed on
        // unaltered.
        name = TakeString(handle);
        return true;
    }
    bool GetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool& bypass) override
    {
        const auto* suite = MixerSuite();
        MIRVASDK_U8 raw = 0;
        if (!suite || suite->GetComponentBypass(refs_.mixer, channelID, component, &raw) != MIRVASDK_Success)
            return false;
        bypass = raw != 0;
        return true;
    }
    void SetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool bypass) override
    {
        if (const auto* suite = MixerSuite())
            suite->SetComponentBypass(refs_.mixer, channelID, component, bypass ? 1 : 0);
    }
    bool GetParameterCount(std::uint32_t channelID, std::uint32_t component, std::uint32_t& count) override
    {
        const auto* suite = MixerSuite();
        return suite &&
               suite->GetComponentParameterCount(refs_.mixer, channelID, component, &count) == MIRVASDK_Success;
    }
    bool GetParameterName(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                          std::string& name) override
    {
        const auto* suite = MixerSuite();
        MIRVASDK_String handle{};
        if (!suite || suite->GetComponentParameterName(refs_.mixer, channelID, component, parameter,
                                                       conventions_.maxNameLength, &handle) != MIRVASDK_Success)
            return false;
        name = TakeString(handle);
        return true;
    }
    bool GetParameterDisplay(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                             std::string& text) override
    {
        const auto* suite = MixerSuite();
        MIRVASDK_String handle{};
        if (!suite || suite->GetComponentParameterDisplay(refs_.mixer, channelID, component, parameter,
                                                          conventions_.maxNameLength, &handle) != MIRVASDK_Success)
            return false;
        text = TakeString(handle);
        return true;
    }
    bool GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                           float& value) override
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetComponentParameterValue(refs_.mixer, channelID, component, parameter, &value) ==
                            MIRVASDK_Success;
    }
    void SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                           float value) override
    {
        if (const auto* suite = MixerSuite())
            suite->SetComponentParameterValue(refs_.mixer, channelID, component, parameter, value);
    }
    // Sends a relative change in one call, with no read of the current value here, so nothing can
    // alter the parameter between a read and a write on this side.
    void SpinParameter(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                       float delta) override
    {
        if (const auto* suite = MixerSuite())
            suite->SpinComponentParameterValue(refs_.mixer, channelID, component, parameter, delta);
    }
    // The short form for a channel's own parameters; only the argument count separates it from the
    // one above. With the default component 0, asking for channel 7, parameter 3 becomes channel
    // 7, component 0, parameter 3.
    bool GetParameterValue(std::uint32_t channelID, std::uint32_t parameter, float& value) override
    {
        return GetParameterValue(channelID, conventions_.channelComponent, parameter, value);
    }
    void SetParameterValue(std::uint32_t channelID, std::uint32_t parameter, float value) override
    {
        SetParameterValue(channelID, conventions_.channelComponent, parameter, value);
    }

private:
    Conventions conventions_;
    // Plain pointers read without a lock by every lookup, which is why SetRefs must not overlap
    // with other calls. Empty references make all four lookups return null.
    Refs refs_;
};

} // namespace mirvasdk::kit
