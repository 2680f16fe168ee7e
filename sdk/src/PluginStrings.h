#pragma once

#include <zorcontrolsurfacehost/StringSuite.h>

#include <mirvasdk/MIRVASDK_Types.h>
#include <zorcore/ImmutableString.h>
#include <zorcore/UString.h>

// The host's one way of moving text across a plug-in call, by the ownership rules of the
// string handle: what the host hands in lives for the call only; what the plug-in hands back
// with result 0 is taken and disposed in one step. Used by the wrappers, the plug-in module
// and the configuration dialog alike.
namespace zorcontrolsurfacehost::detail {

// A handle the host registers for the length of one plug-in call. Disposed when the scope
// ends, whatever the plug-in answered, also when a later registration of the same call
// throws; several of them in one scope are disposed in reverse order of registration.
class CallScopedString {
public:
    explicit CallScopedString(const zorcore::UString& text)
    {
        StringSuite::Allocate(zorcore::ImmutableString::CreateDynamic(text), handle_);
    }
    ~CallScopedString() { StringSuite::Deallocate(handle_); }
    CallScopedString(const CallScopedString&) = delete;
    CallScopedString& operator=(const CallScopedString&) = delete;

    const MIRVASDK_String* get() const noexcept { return &handle_; }

private:
    MIRVASDK_String handle_{};
};

// Takes the text of a handle a plug-in returned with result 0 and disposes the handle in the
// same step. False, with text untouched, when the handle names nothing (the plug-in wrote
// none, or it was disposed already).
inline bool TakePluginString(const MIRVASDK_String& handle, zorcore::UString& text)
{
    zorcore::ImmutableString taken;
    if (!StringSuite::FindAndDeallocate(handle, taken))
        return false;
    text = taken.ToString();
    return true;
}

// The same, for callers to whom a handle that names nothing reads as an empty text.
inline zorcore::UString TakePluginString(const MIRVASDK_String& handle)
{
    zorcore::UString text;
    TakePluginString(handle, text);
    return text;
}

inline MIRVASDK_Boolean ToBoolean(bool value) noexcept
{
    return value ? MIRVASDK_True : MIRVASDK_False;
}

} // namespace zorcontrolsurfacehost::detail
