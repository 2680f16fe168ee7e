#pragma once

#include <cstddef>
#include <cstdint>

namespace zormidisurface {

// Where the core's feedback bytes go: the controller's transport.
class MidiFeedbackSink {
public:
    virtual ~MidiFeedbackSink() = default;
    virtual void Send(const std::uint8_t* data, std::size_t size) = 0;
};

} // namespace zormidisurface
