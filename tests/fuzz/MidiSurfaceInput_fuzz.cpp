// Untrusted input to the generic MIDI surface: the first part of the input is a map file, the
// rest the controller's bytes, cut into reads (each read's first byte gives its length), with
// update ticks in between. A map that parses must give bindings that format and parse again
// the same; no input may move a value out of range.

#include "FakeMidiHost.h"

#include "MidiMapFile.h"
#include "MidiSurfaceCore.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t split = size > 0 ? std::min<std::size_t>(size, data[0] * 16u) : 0;
    const std::string document(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                               split > 0 ? split - 1 : 0);
    zormidisurface::MidiMapFile map;
    std::string why;
    if (zormidisurface::MidiMapFile::ParseText(document, map, why)) {
        for (const zormidisurface::MidiBinding& binding : map.bindings) {
            zormidisurface::MidiBinding again;
            if (!zormidisurface::MidiBinding::Parse(binding.Format(), again, why) || !(again == binding))
                __builtin_trap();
        }
    }

    zormiditest::FakeMidiHost host(12);
    zormiditest::RecordingSink sink;
    zormidisurface::MidiSurfaceCore core(host, sink, zormidisurface::MidiMapLibrary("", ""));
    core.ApplySettings("rate=3125;bank=4;add=cc14:1:0 strip.1.fader pickup=yes;add=nrpn:1:3 strip.2.fader;"
                       "add=pb:1 selected.fader;add=cc:1:16 strip.1.fader encoding=rel2c;add=cc:1:17 strip.2.eq1 "
                       "encoding=relsm;add=cc:1:18 transport.jog encoding=rel64;add=note:1:0 strip.1.mute;"
                       "add=note:1:1 shift;add=note:1:0 strip.4.fader layer=shift;add=cc:1:100 bank.right;"
                       "add=cc:1:101 bank.left;learn=strip.3.solo");
    for (const zormidisurface::MidiBinding& binding : map.bindings)
        core.ApplySettings("add=" + binding.Format());
    std::uint64_t now = 1000;
    core.Connected(now);
    std::size_t pos = split;
    while (pos < size) {
        const std::uint8_t control = data[pos++];
        const std::size_t length = std::min<std::size_t>(size - pos, control >> 2);
        core.HandleInput(data + pos, length, now);
        pos += length;
        now += control & 0x1F;
        if (control & 0x80)
            core.Tick(now);
        sink.Take();
    }
    core.Tick(now + 10);
    for (const auto& channel : host.channels)
        if (!(channel.fader >= 0.f && channel.fader <= 1.f) || !(channel.eq[0] >= 0.f && channel.eq[0] <= 1.f))
            __builtin_trap();
    return 0;
}
