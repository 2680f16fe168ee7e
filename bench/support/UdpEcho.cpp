#include "UdpEcho.h"

#include <chrono>

namespace zorbench {

UdpEcho::UdpEcho(std::uint16_t replyPort)
{
    thread_ = std::thread([this, replyPort] {
        while (!stop_) {
            const std::vector<std::uint8_t> bytes = socket_.Receive(std::chrono::milliseconds(20));
            if (!bytes.empty())
                socket_.SendTo(replyPort, bytes);
        }
    });
}

UdpEcho::~UdpEcho()
{
    stop_ = true;
    thread_.join();
}

} // namespace zorbench
