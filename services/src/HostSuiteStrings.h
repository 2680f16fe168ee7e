#pragma once

#include <zorcontrolsurfacehost/StringSuite.h>

#include <mirvasdk/MIRVASDK_Types.h>
#include <zorcore/ImmutableString.h>
#include <zorcore/UString.h>

#include <array>
#include <cstddef>
#include <new>

// Shared by the host suite entries that hand text back to a plug-in.
namespace zorcontrolsurfacehost::detail {

// Registers the texts and writes the handles only when all of them could be registered:
// on out of memory the ones already made are disposed again and nothing is written, since
// an exception must not unwind into a plug-in's C frames.
template <std::size_t N>
MIRVASDK_Result RegisterForPlugin(const std::array<const zorcore::UString*, N>& texts,
                                  const std::array<MIRVASDK_String*, N>& outHandles)
{
    std::array<MIRVASDK_String, N> made{};
    std::size_t count = 0;
    try {
        for (; count < N; ++count)
            StringSuite::Allocate(zorcore::ImmutableString::CreateDynamic(*texts[count]), made[count]);
    } catch (const std::bad_alloc&) {
        for (std::size_t i = 0; i < count; ++i)
            StringSuite::Deallocate(made[i]);
        return MIRVASDK_OutOfMemory;
    }
    for (std::size_t i = 0; i < N; ++i)
        *outHandles[i] = made[i];
    return MIRVASDK_Success;
}

// The adapter behind every (string) entry: null out handle is refused before the method
// runs; the text is registered only when the method answered 0; its result is returned.
template <typename Method>
MIRVASDK_Result ReturnString(MIRVASDK_String* outHandle, Method&& method)
{
    if (!outHandle)
        return MIRVASDK_BadParameter;
    zorcore::UString text;
    const MIRVASDK_Result result = method(text);
    if (result != MIRVASDK_Success)
        return result;
    const MIRVASDK_Result registered = RegisterForPlugin<1>({&text}, {outHandle});
    return registered == MIRVASDK_Success ? result : registered;
}

} // namespace zorcontrolsurfacehost::detail
