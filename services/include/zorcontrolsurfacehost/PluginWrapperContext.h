#pragma once

namespace zorcontrolsurfacehost {

// What every plug-in channel wrapper holds: the plug-in's object reference and the suite
// that serves it, both the plug-in's, neither owned. A wrapper whose reference is null is
// empty and calls nothing. Copyable; SetContext replaces both (nulls empty the wrapper, as
// the application must before the plug-in is unloaded).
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
