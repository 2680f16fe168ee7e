#pragma once

#include <zorcontrolsurfacehost/StringSuite.h>

#include <mirvasdk/MIRVASDK_Types.h>
#include <zorcore/ImmutableString.h>
#include <zorcore/UString.h>

// Shared by the wrappers that pass text into a plug-in or take text back from it.
namespace zorcontrolsurfacehost::detail {

// A handle the host registers for the length of one plug-in call. Disposed when the scope
// ends, whatever the plug-in answered; scopes end in reverse order of registration.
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

// The text of a handle a plug-in returned with result 0; the handle is disposed in the same
// step. A handle that names nothing (the plug-in wrote none) reads as empty.
inline zorcore::UString TakePluginString(const MIRVASDK_String& handle)
{
    zorcore::ImmutableString text;
    if (!StringSuite::FindAndDeallocate(handle, text))
        return {};
    return text.ToString();
}

inline MIRVASDK_Boolean ToBoolean(bool value) noexcept
{
    return value ? MIRVASDK_True : MIRVASDK_False;
}

} // namespace zorcontrolsurfacehost::detail
