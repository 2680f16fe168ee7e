// Untrusted bytes from Mackie Control units: the input is cut into reads for four units
// (each read's first byte picks the unit and the length), with update ticks in between.

#include "FakeMackieHost.h"

#include "MackieSurfaceCore.h"

#include <cstddef>
#include <cstdint>

namespace {

class NullSink : public zormackie::MackieFeedbackSink {
public:
    void Send(std::size_t, const std::uint8_t*, std::size_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zormackietest::FakeMackieHost host(20);
    NullSink sink;
    zormackie::MackieSurfaceCore core(host, sink);
    host.core = &core;
    core.ApplySettings("order=main,ext1,ext2,ext3;rate=3125;button.f1.command=x");
    std::uint64_t now = 1000;
    for (std::size_t u = 0; u < 4; ++u)
        core.UnitConnected(u, now);
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t control = data[pos++];
        const std::size_t length = std::min<std::size_t>(size - pos, control >> 2);
        core.HandleInput(control & 3, data + pos, length, now);
        pos += length;
        now += control & 0x1F;
        if (control & 0x80)
            core.Tick(now);
    }
    core.Tick(now + 10);
    for (const auto& channel : host.channels)
        if (!(channel.fader >= 0.f && channel.fader <= 1.f))
            __builtin_trap();
    return 0;
}
