#pragma once

#include "MidiTransport.h"
#include "UdpEndpoint.h"

#include <mutex>
#include <thread>

namespace zormidi {

// Raw MIDI bytes in UDP datagrams between two loopback addresses: the surface listens on
// the local one and sends to the remote one; datagrams from any other sender are dropped.
// Its thread sleeps in poll() on the socket and a wake-up descriptor.
class UdpMidiTransport : public MidiTransport {
public:
    static constexpr std::size_t kMaxDatagram = 65536;

    UdpMidiTransport(const UdpEndpoint& local, const UdpEndpoint& remote);
    ~UdpMidiTransport() override;
    UdpMidiTransport(const UdpMidiTransport&) = delete;
    UdpMidiTransport& operator=(const UdpMidiTransport&) = delete;

    bool Open(ReceiveHandler handler, std::string& reason) override;
    void Close() override;
    bool StillThere() override { return true; }
    void Send(const std::uint8_t* data, std::size_t size) override;
    std::string Describe() const override;

private:
    void Run(int fd, int wake, ReceiveHandler handler);

    const UdpEndpoint local_;
    const UdpEndpoint remote_;
    std::mutex mutex_;
    int fd_ = -1;
    int wake_ = -1;
    std::thread thread_;
};

} // namespace zormidi
