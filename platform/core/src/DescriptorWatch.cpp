#include <zorcore/DescriptorWatch.h>

#include "EventLoopImpl.h"

namespace zorcore {

DescriptorWatch::DescriptorWatch(int fd, std::function<void()> onReadable)
{
    std::shared_ptr<LoopQueue> queue = EventLoop::Current().GetImpl().queue;
    id_ = queue->Watch(fd, std::move(onReadable));
    if (id_ != 0)
        queue_ = queue;
}

DescriptorWatch::~DescriptorWatch()
{
    if (std::shared_ptr<LoopQueue> queue = queue_.lock())
        queue->Unwatch(id_);
}

} // namespace zorcore
