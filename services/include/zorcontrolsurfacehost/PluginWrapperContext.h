#pragma once

namespace zorcontrolsurfacehost {

// What every plug-in channel wrapper holds: the plug-in's object reference and the suite
// that serves it, both the plug-in's, neither owned. A wrapper whose reference is null is
// empty and calls nothing. Copyable; SetContext replaces both (nulls empty the wrapper, as
// the application must before the plug-in is unloaded).
//
// Threads of every wrapper: the application calls from the thread it picks (the plug-in
// suites' notes say which the plug-in expects), and the plug-in's entry runs there, inside
// the call; SetContext belongs to the same thread as the calls. A call blocks as long as the
// plug-in takes, a bridged one at most 100 ms, after which the device is held stalled and its
// later calls fail at once until it answers. Hold no lock the host suite overrides take: the
// plug-in may call back into the host in the course of the call, on this same thread.
template <typename ObjectRef, typename Suite>
class PluginWrapperContext {
public:
    PluginWrapperContext() = default;
    PluginWrapperContext(ObjectRef* objectRef, const Suite* suite) : objectRef_(objectRef), suite_(suite) {}

    void SetContext(ObjectRef* objectRef, const Suite* suite)
    {
        objectRef_ = objectRef;
        suite_ = suite;
    }

protected:
    ~PluginWrapperContext() = default;

    ObjectRef* objectRef_ = nullptr;
    const Suite* suite_ = nullptr;
};

} // namespace zorcontrolsurfacehost
