#pragma once

// Authoring kit: what a plug-in module gets from the host, and the string rules.
// Header-only; a plug-in links nothing of the host.

#include <mirvasdk/MIRVASDK.h>
#include <pkbroker/PKSuites.h>

#include <atomic>
#include <string>

namespace mirvasdk::kit {

// A host suite table that a device thread and the host thread may both look up: published
// once, by whichever thread gets there first, and read with the ordering that makes the
// table's contents visible. Reads like a plain pointer.
template <typename Table>
class HeldSuite {
public:
    HeldSuite() = default;
    HeldSuite(const HeldSuite&) = delete;
    HeldSuite& operator=(const HeldSuite&) = delete;

    const Table* get() const noexcept { return table_.load(std::memory_order_acquire); }
    const Table* operator->() const noexcept { return get(); }
    operator const Table*() const noexcept { return get(); }

    // Keeps the first table published; later ones are ignored.
    void Publish(const Table* table) noexcept
    {
        const Table* expected = nullptr;
        table_.compare_exchange_strong(expected, table, std::memory_order_acq_rel, std::memory_order_acquire);
    }

private:
    std::atomic<const Table*> table_{nullptr};
};

// The broker and the host suites as this module sees them. One per module (each module
// has its own copy of these inline variables: plug-ins are built with hidden visibility).
struct HostServices {
    const PKBasicSuite* basicSuite = nullptr;
    const PKSuitesSuite2* suitesSuite = nullptr;
    PKSuiteList* suiteList = nullptr; // this module's own list, holding its six suites
    MIRVASDK_U32 hostID = 0;

    HeldSuite<MIRVASDK_StringSuite1> strings;
    HeldSuite<MIRVASDK_ControlSurfaceHostSuite1> host;
    HeldSuite<MIRVASDK_ControlSurfaceHostTransportSuite1> transport;
    HeldSuite<MIRVASDK_ControlSurfaceHostMixerSuite1> mixer;
    HeldSuite<MIRVASDK_ControlSurfaceHostCommandSuite1> command;
    HeldSuite<MIRVASDK_ControlSurfaceHostMarkerSuite1> marker;

    // Acquires from the broker's global list whatever host suite is not held yet. The host
    // publishes its object suites after loading the library, so this is retried on use.
    void AcquireHostSuites()
    {
        if (!suitesSuite)
            return;
        Acquire(kMIRVASDK_StringSuite, strings);
        Acquire(kMIRVASDK_ControlSurfaceHostSuite, host);
        Acquire(kMIRVASDK_ControlSurfaceHostTransportSuite, transport);
        Acquire(kMIRVASDK_ControlSurfaceHostMixerSuite, mixer);
        Acquire(kMIRVASDK_ControlSurfaceHostCommandSuite, command);
        Acquire(kMIRVASDK_ControlSurfaceHostMarkerSuite, marker);
    }

private:
    template <typename Table>
    void Acquire(const char* name, HeldSuite<Table>& field)
    {
        if (field.get())
            return;
        const void* table = nullptr;
        if (suitesSuite->AcquireSuite(nullptr, name, MIRVASDK_SuiteVersionMajor, MIRVASDK_SuiteVersionMinor, &table) !=
                PK_Success ||
            !table)
            return;
        field.Publish(static_cast<const Table*>(table));
    }
};

inline HostServices& Services()
{
    static HostServices services;
    return services;
}

// The text of a handle the host passed in (the host disposes it after the call). Empty when
// the handle is null or unknown.
inline std::string ReadString(const MIRVASDK_String* handle)
{
    HostServices& services = Services();
    services.AcquireHostSuites();
    if (!handle || !services.strings)
        return std::string();
    MIRVASDK_U32 size = 0;
    if (services.strings->CopyToUTF8String(handle, nullptr, &size) != MIRVASDK_StringBufferTooSmall || size == 0)
        return std::string();
    std::string text(size, '\0');
    if (services.strings->CopyToUTF8String(handle, reinterpret_cast<MIRVASDK_U8*>(text.data()), &size) !=
        MIRVASDK_Success)
        return std::string();
    text.resize(size - 1);
    return text;
}

// Registers text into an out handle that goes back to the host, which takes and disposes it.
inline MIRVASDK_Result WriteString(const std::string& utf8, MIRVASDK_String* outHandle)
{
    HostServices& services = Services();
    services.AcquireHostSuites();
    if (!outHandle || !services.strings)
        return MIRVASDK_BadParameter;
    return services.strings->AllocateFromUTF8(reinterpret_cast<const MIRVASDK_U8*>(utf8.c_str()), outHandle);
}

// The text of a handle a host suite returned; the handle is disposed here.
inline std::string TakeString(const MIRVASDK_String& handle)
{
    std::string text = ReadString(&handle);
    if (Services().strings)
        Services().strings->DisposeString(&handle);
    return text;
}

// A string this plug-in passes into a host suite function: registered for the call's
// duration, disposed by the destructor.
class InString {
public:
    explicit InString(const std::string& utf8)
    {
        valid_ = WriteString(utf8, &handle_) == MIRVASDK_Success;
    }
    ~InString()
    {
        if (valid_ && Services().strings)
            Services().strings->DisposeString(&handle_);
    }
    InString(const InString&) = delete;
    InString& operator=(const InString&) = delete;
    const MIRVASDK_String* get() const { return valid_ ? &handle_ : nullptr; }

private:
    MIRVASDK_String handle_{};
    bool valid_ = false;
};

} // namespace mirvasdk::kit
