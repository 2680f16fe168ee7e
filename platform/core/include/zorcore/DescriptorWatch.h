#pragma once

#include <zorcore/Export.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace zorcore {

class LoopQueue;

// Calls a function on the calling thread's event loop each time a file descriptor has data
// to read, for as long as the watch lives: a connection to a display server, a socket, a
// pipe. The loop (and a modal run pumping it) wakes for the descriptor without polling. The
// descriptor stays the caller's; it is never read or closed here. Create and destroy the
// watch on the loop's thread.
class ZORCORE_API DescriptorWatch {
public:
    // onReadable runs once per readiness and should read what is there; it may destroy the
    // watch. A watch made after the thread's loop has ended never calls.
    DescriptorWatch(int fd, std::function<void()> onReadable);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    bool IsWatching() const { return id_ != 0; }

private:
    std::weak_ptr<LoopQueue> queue_;
    std::uint64_t id_ = 0;
};

} // namespace zorcore
