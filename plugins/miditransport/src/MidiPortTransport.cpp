#include "MidiPortTransport.h"

#include "AlsaSeqMidiTransport.h"
#include "JackMidiTransport.h"
#include "MidiPortChoice.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>

namespace zormidi {

MidiPortTransport::MidiPortTransport(std::string inPort, std::string outPort, std::string clientName)
    : names_{std::move(inPort), std::move(outPort), std::move(clientName)}
{
}

MidiPortTransport::~MidiPortTransport()
{
    Close();
}

bool MidiPortTransport::Open(ReceiveHandler handler, std::string& reason)
{
    Close();
    std::vector<std::string> reasons;
    std::unique_ptr<MidiTransport> candidates[2] = {
        std::make_unique<AlsaSeqMidiTransport>(names_.in, names_.out, names_.client),
        std::make_unique<JackMidiTransport>(names_.in, names_.out, names_.client),
    };
    for (std::unique_ptr<MidiTransport>& candidate : candidates) {
        std::string why;
        if (candidate->Open(handler, why)) {
            std::lock_guard lock(mutex_);
            open_ = std::move(candidate);
            return true;
        }
        reasons.push_back(why);
    }
    // The system that has MIDI says why first; one without it only adds that it is missing.
    const bool alsaMissing = !AlsaSeqMidiTransport::Available();
    reason = alsaMissing ? reasons[1] + " (" + reasons[0] + ")" : reasons[0] + "; on JACK: " + reasons[1];
    return false;
}

void MidiPortTransport::Close()
{
    std::unique_ptr<MidiTransport> open;
    {
        std::lock_guard lock(mutex_);
        open = std::move(open_);
    }
    // Outside the lock: closing waits for the receiving thread, which may be on its way to Send.
    if (open)
        open->Close();
}

bool MidiPortTransport::StillThere()
{
    std::lock_guard lock(mutex_);
    return open_ && open_->StillThere();
}

void MidiPortTransport::Send(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(mutex_);
    if (open_)
        open_->Send(data, size);
}

std::string MidiPortTransport::Describe() const
{
    std::lock_guard lock(mutex_);
    if (open_)
        return open_->Describe();
    return names_.Wanted();
}

std::uint32_t MidiPortTransport::CableBytesPerSecond() const
{
    std::lock_guard lock(mutex_);
    return open_ ? open_->CableBytesPerSecond() : 0;
}

std::vector<std::string> MidiPortTransport::AvailablePorts(std::string& reason)
{
    std::vector<std::string> names;
    const auto add = [&](const std::vector<MidiPortInfo>& ports) {
        for (const MidiPortInfo& port : ports) {
            const std::string name = port.name + (port.hardware ? " (hardware)" : "");
            if (!port.ours && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    };
    std::string missing;
    if (snd_seq_t* seq = nullptr; AlsaSeqMidiTransport::Available() && snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) >= 0) {
        add(AlsaSeqMidiTransport::Ports(seq, true));
        add(AlsaSeqMidiTransport::Ports(seq, false));
        snd_seq_close(seq);
    } else {
        missing = "no ALSA sequencer, /dev/snd/seq";
    }
    if (JackMidiTransport::ServerRuns()) {
        if (jack_client_t* client = jack_client_open((std::string(kOwnClientPrefix) + " ports").c_str(), JackNoStartServer, nullptr)) {
            add(JackMidiTransport::Ports(client, true));
            add(JackMidiTransport::Ports(client, false));
            jack_client_close(client);
        }
    } else {
        missing += "; no JACK server";
    }
    if (names.empty())
        reason = missing;
    return names;
}

} // namespace zormidi
