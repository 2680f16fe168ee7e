/*
 * Turns OSC messages into bytes for feeding in and turns outgoing bytes back into readable text,
 * so a test can compare plain strings in both directions. Packet serialises a path and typed
 * arguments through liblo, and Describe does the reverse for what the sink is sent. The host
 * answers queries from a small fixed model plus public fields that a test can preset, and logs its
 * actions as text lines. Sink and host each guard their records with their own mutex, and their
 * Take calls hand over what has gathered and leave the record empty, so successive checks see just
 * what is new.
 */
#pragma once

// Test doubles for the OSC protocol core: a host that records what it is asked to do and a
// sink that decodes what the core sends.

#include "OscFeedbackSink.h"
#include "OscHostTypes.h"

#include <lo/lo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zorosc::testing {

// A message as bytes: types "i", "f", "s" take the matching value from the list in order.
struct Arg {
    char type;
    std::int32_t i = 0;
    float f = 0;
    std::string s;
    static Arg I(std::int32_t v) { return {'i', v, 0, {}}; }
    static Arg F(float v) { return {'f', 0, v, {}}; }
    static Arg S(std::string v) { return {'s', 0, 0, std::move(v)}; }
    static Arg T() { return {'T', 0, 0, {}}; }
    // The value is kept in the float member and widened again by Packet, so the packet carries
    // float precision in a 64-bit field: 0.5 survives exactly, while 0.1 arrives as about
    // 0.1000000015.
    static Arg D(double v) { return {'d', 0, static_cast<float>(v), {}}; }
};

inline std::vector<std::uint8_t> Packet(const std::string& path, const std::vector<Arg>& args = {})
{
    lo_message m = lo_message_new();
    for (const Arg& a : args) {
        switch (a.type) {
        case 'i': lo_message_add_int32(m, a.i); break;
        case 'f': lo_message_add_float(m, a.f); break;
        case 's': lo_message_add_string(m, a.s.c_str()); break;
        case 'T': lo_message_add_true(m); break;
        case 'd': lo_message_add_double(m, a.f); break;
        }
    }
    std::size_t size = 0;
    // With a null target liblo allocates the buffer itself and reports its length in size. The
    // caller owns that buffer, hence the copy into the vector followed by std::free.
    void* bytes = lo_message_serialise(m, path.c_str(), nullptr, &size);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + size);
    std::free(bytes);
    lo_message_free(m);
    return out;
}

// "path types arg arg ..." with floats at three decimals; "<undecodable>" otherwise.
inline std::string Describe(const void* data, std::size_t size)
{
    // liblo takes a non-const pointer here, while the data handed in is const, so the work is done
    // on a private copy.
    std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    int result = 0;
    lo_message m = lo_message_deserialise(copy.data(), copy.size(), &result);
    if (!m)
        return "<undecodable>";
    // An OSC packet begins with its null-terminated path, so the start of the buffer can be read
    // as a C string once the decode has succeeded.
    std::string text(reinterpret_cast<const char*>(copy.data()));
    const char* types = lo_message_get_types(m);
    lo_arg** argv = lo_message_get_argv(m);
    // Arguments are only 4-byte aligned inside the packet: copy them out.
    auto i32 = [&](int i) {
        std::int32_t v;
        std::memcpy(&v, argv[i], sizeof v);
        return v;
    };
    auto f32 = [&](int i) {
        float v;
        std::memcpy(&v, argv[i], sizeof v);
        return v;
    };
    text += " ";
    text += types;
    for (int i = 0; types[i]; ++i) {
        // snprintf cuts to this size: a string argument shows at most 62 characters after its
        // leading space. Compare longer strings some other way.
        char buf[64];
        if (types[i] == 'i')
            std::snprintf(buf, sizeof buf, " %d", i32(i));
        else if (types[i] == 'f')
            std::snprintf(buf, sizeof buf, " %.3f", f32(i));
        else if (types[i] == 's')
            std::snprintf(buf, sizeof buf, " %s", reinterpret_cast<const char*>(argv[i]));
        else if (types[i] == 'h') {
            std::int64_t v;
            std::memcpy(&v, argv[i], sizeof v);
            std::snprintf(buf, sizeof buf, " %lld", static_cast<long long>(v));
        }
        else
            std::snprintf(buf, sizeof buf, " ?");
        // Types without a branch above, such as T or d, add " ?", so each type letter still has
        // one entry in the text and later arguments keep their place.
        text += buf;
    }
    lo_message_free(m);
    return text;
}

class RecordingSink : public OscFeedbackSink {
public:
    void Send(const OscPeer& to, const void* data, std::size_t size) override
    {
        std::lock_guard lock(mutex);
        // peers and sent run in parallel: entry i of one belongs to entry i of the other. Both are
        // changed under the same lock, and any new code that adds or removes entries must change
        // both.
        peers.push_back(to);
        sent.push_back(Describe(data, size));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        out.swap(sent);
        peers.clear();
        return out;
    }
    // What went to one destination, taken out of the record.
    std::vector<std::string> TakeFor(const OscPeer& to)
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out, keptSent;
        std::vector<OscPeer> keptPeers;
        // Entries for other destinations are rebuilt into the kept lists in their original order,
        // so a test can drain one peer and later check the rest. With peers A, B, A, taking A
        // returns the first and third messages and leaves B's.
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (peers[i] == to) {
                out.push_back(sent[i]);
            } else {
                keptSent.push_back(sent[i]);
                keptPeers.push_back(peers[i]);
            }
        }
        sent.swap(keptSent);
        peers.swap(keptPeers);
        return out;
    }
    std::mutex mutex;
    std::vector<std::string> sent;
    std::vector<OscPeer> peers;
};

// Twenty channels (IDs 1000 + index) and a master 999; every call is logged.
class RecordingHost : public mirvasdk::kit::SurfaceHost {
public:
    static constexpr std::uint32_t kChannels = 20;

    void Transport(mirvasdk::kit::TransportAction action) override
    {
        // Log locks the same non-recursive mutex, so it has to finish before the lock below is
        // taken; calling it with the lock held would deadlock. The same order is used in the other
        // methods that both log and change state.
        Log("transport " + std::to_string(int(action)));
        std::lock_guard lock(mutex);
        // This tests whether the optional holds a value, not whether it is true. A host left unset
        // stays silent about its transport even after Play, while one preset to false reports
        // playing after Play.
        if (playing && (action == mirvasdk::kit::TransportAction::Play || action == mirvasdk::kit::TransportAction::Stop))
            playing = action == mirvasdk::kit::TransportAction::Play;
    }
    void Jog(float delta) override { Log("jog " + Num(delta)); }
    bool GetTransportState(bool& play, bool& stop, bool& record) override
    {
        std::lock_guard lock(mutex);
        if (!playing)
            return false; // as a host that does not say
        play = *playing;
        stop = !*playing;
        record = false;
        return true;
    }
    bool GetPositionSeconds(double& seconds) override
    {
        std::lock_guard lock(mutex);
        seconds = position;
        return true;
    }
    bool GetMarkerCount(std::uint32_t& count) override
    {
        count = 3;
        return true;
    }
    bool GetMarkerName(std::uint32_t index, std::string& name) override
    {
        static const char* const names[] = {"Intro", "Verse", "Chorus"};
        // The bound must match both the array above and the number GetMarkerCount reports.
        if (index >= 3)
            return false;
        name = names[index];
        return true;
    }
    void GotoMarker(std::uint32_t index) override { Log("marker " + std::to_string(index)); }
    bool GetChannelCount(std::uint32_t& count) override
    {
        count = kChannels;
        return true;
    }
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& id) override
    {
        // Indices 0 to 19 map to IDs 1000 to 1019. The master is not reachable by index, just
        // through GetMasterChannelID.
        if (index >= kChannels)
            return false;
        id = 1000 + index;
        return true;
    }
    bool GetMasterChannelID(std::uint32_t& id) override
    {
        id = 999;
        return true;
    }
    void SetFader(std::uint32_t id, float value) override
    {
        Log("fader " + std::to_string(id) + " " + Num(value));
        std::lock_guard lock(mutex);
        fader = value;
    }
    bool GetFader(std::uint32_t id, float& value) override
    {
        std::lock_guard lock(mutex);
        // Channels other than 1000 read a constant 0.5, so 1000 is the one to use for checking a
        // fader value that changes.
        value = id == 1000 ? fader : 0.5f;
        return true;
    }
    using SurfaceHost::GetChannelState;
    using SurfaceHost::SetChannelState;
    void SetChannelState(std::uint32_t id, std::uint32_t selector, bool value) override
    {
        const auto state = static_cast<OscChannelState>(selector);
        Log("state " + std::to_string(id) + " " + std::to_string(int(state)) + " " + std::to_string(int(value)));
        std::lock_guard lock(mutex);
        if (state == OscChannelState::Mute && id == 1000)
            mute = value;
        if (state == OscChannelState::Solo)
            soloed.erase(id);
    }
    bool GetChannelState(std::uint32_t id, std::uint32_t selector, bool& value) override
    {
        const auto state = static_cast<OscChannelState>(selector);
        // Once, after a channel's fader was read: what happens meanwhile (another thread's write).
        if (state == OscChannelState::RecordArm)
            if (std::function<void()> hook = std::exchange(duringRead, nullptr))
                hook();
        std::lock_guard lock(mutex);
        // Selectors other than Mute and Solo read false, still with a true return, as does Mute on
        // channels other than 1000.
        value = (state == OscChannelState::Mute && id == 1000 && mute) ||
                (state == OscChannelState::Solo && soloed.count(id));
        return true;
    }
    void SelectChannel(std::uint32_t id) override
    {
        Log("select " + std::to_string(id));
        std::lock_guard lock(mutex);
        selected = id;
    }
    bool GetSelectedChannel(std::uint32_t& id) override
    {
        std::lock_guard lock(mutex);
        id = selected;
        return true;
    }
    bool GetChannelName(std::uint32_t id, std::string& name) override
    {
        name = "ch" + std::to_string(id);
        return true;
    }
    bool GetMeter(std::uint32_t id, float& value) override
    {
        std::lock_guard lock(mutex);
        value = id == 1000 ? meter : 0.f;
        return true;
    }
    // Components at numbers of their own (not zorrefapp's): every channel has "Pan" at 5 (the
    // master "Balance" at 2); channel 1000 and 1001 also "Send 1" at 7 and "Send 2" at 9, with
    // a component of another name between.
    bool HasComponent(std::uint32_t id, std::uint32_t component, bool& has) override
    {
        std::string name;
        // The return value says the question was answered; whether the component exists is in has.
        has = ComponentName(id, component, name);
        std::lock_guard lock(mutex);
        // Counts calls to this method alone, so a test can tell how often the core probes for
        // components; name and parameter lookups do not add to it.
        ++componentQueries;
        return true;
    }
    bool GetComponentName(std::uint32_t id, std::uint32_t component, std::string& name) override
    {
        return ComponentName(id, component, name);
    }
    bool GetParameterValue(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float& value) override
    {
        std::string name;
        if (!ComponentName(id, component, name))
            return false;
        std::lock_guard lock(mutex);
        const auto it = parameters.find({id, component, parameter});
        // A value written earlier wins. Otherwise Pan and Balance start centred at 0.5 for any
        // parameter number, and the remaining components start at 0.
        value = it != parameters.end() ? it->second : name == "Pan" || name == "Balance" ? 0.5f : 0.f;
        return true;
    }
    void SetParameterValue(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float value) override
    {
        Log("parameter " + std::to_string(id) + " " + std::to_string(component) + " " + std::to_string(parameter) +
            " " + Num(value));
        std::lock_guard lock(mutex);
        // The log line above keeps the value as it was asked for, while the stored one is limited
        // to 0..1: writing 1.5 logs "1.500" and reads back as 1.
        parameters[{id, component, parameter}] = std::clamp(value, 0.f, 1.f);
    }
    // The single source for which components exist; the queries for presence, name and value go
    // through it. For channel 1000, component 8 gives "Channel EQ"; for 1005 it returns false and
    // leaves name untouched. It uses no members, so it needs no lock.
    static bool ComponentName(std::uint32_t id, std::uint32_t component, std::string& name)
    {
        const bool master = id == 999, sends = id == 1000 || id == 1001;
        if (component == (master ? 2u : 5u))
            name = master ? "Balance" : "Pan";
        else if (sends && component == 7)
            name = "Send 1";
        else if (sends && component == 8)
            name = "Channel EQ";
        else if (sends && component == 9)
            name = "Send 2";
        else
            return false;
        return true;
    }

    void ExecuteCommand(const std::string& data, const std::string& id) override { Log("exec " + data + "|" + id); }
    void MoveSelection(int direction) override { Log("move selection " + std::to_string(direction)); }
    bool GetTimeDisplay(std::uint32_t kind, std::string& text) override
    {
        std::lock_guard lock(mutex);
        // An empty preset counts as no answer: the call returns false and text stays as the caller
        // passed it, as for kinds not handled here.
        if (kind == ZORREFAPP_TIME_DISPLAY_MARKER && !markerAtPlayhead.empty())
            text = markerAtPlayhead;
        else if (kind == ZORREFAPP_TIME_DISPLAY_PROJECT_NAME && !projectName.empty())
            text = projectName;
        else
            return false;
        return true;
    }

    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    float fader = 0.25f; // channel 1000's
    float meter = 0.f;   // channel 1000's
    bool mute = false;   // channel 1000's
    std::set<std::uint32_t> soloed;
    // Holds written values only; a missing key means the default chosen in GetParameterValue.
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, float> parameters; // id, component, parameter
    std::uint64_t componentQueries = 0;
    std::string markerAtPlayhead; // empty: the host gives none
    std::string projectName; // empty: the host gives none
    double position = 10.0;
    std::uint32_t selected = 1001;
    // Three states: unset makes GetTransportState return false, true reads as playing and false as
    // stopped.
    std::optional<bool> playing;
    std::function<void()> duringRead; // the transport as read back; unset: the host does not say

private:
    // Three decimals, the same as Describe, so values in logged calls and in sent messages read
    // alike: 0.25 becomes "0.250".
    static std::string Num(float v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        return buf;
    }
    void Log(std::string call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
};

} // namespace zorosc::testing
