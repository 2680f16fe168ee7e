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
    PluginWrapperContext(ObjectRef* objectRef_, const Suite* suite_) : objectRef(objectRef_), suite(suite_) {}

    void SetContext(ObjectRef* objectRef_, const Suite* suite_)
    {
        objectRef = objectRef_;
        suite = suite_;
    }

protected:
    ~PluginWrapperContext() = default;

    ObjectRef* objectRef = nullptr;
    const Suite* suite = nullptr;
};

} // namespace zorcontrolsurfacehost
