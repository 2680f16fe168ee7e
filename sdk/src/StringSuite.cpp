#include <zorcontrolsurfacehost/StringSuite.h>

#include <zorcore/Guid.h>

#include <boost/thread/once.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <cstring>
#include <map>
#include <new>

namespace zorcontrolsurfacehost::StringSuite {

namespace {

// The handle's 16 bytes as two signed 64-bit words, ordered by the first, then the second.
struct HandleKey {
    std::int64_t first;
    std::int64_t second;
    friend bool operator<(const HandleKey& a, const HandleKey& b) noexcept
    {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    }
};

HandleKey KeyOf(const MIRVASDK_String& handle) noexcept
{
    return HandleKey{handle.words[0], handle.words[1]};
}

using Map = std::map<HandleKey, zorcore::ImmutableString>;

struct Registry {
    boost::recursive_mutex mutex;
    Map entries;
};

inline void CpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Critical sections here are a few hundred nanoseconds, far shorter than a sleep and wake-up
// in the kernel; plug-in threads that collide spin briefly on try_lock before blocking.
class RegistryLock {
public:
    explicit RegistryLock(boost::recursive_mutex& mutex) : mutex_(mutex)
    {
        for (int spin = 0; spin < kSpins; ++spin) {
            if (mutex_.try_lock())
                return;
            for (int i = 0; i < (1 << (spin < 6 ? spin : 6)); ++i)
                CpuRelax();
        }
        mutex_.lock();
    }
    ~RegistryLock() { mutex_.unlock(); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    static constexpr int kSpins = 40;
    boost::recursive_mutex& mutex_;
};

boost::once_flag registryOnce = BOOST_ONCE_INIT;
Registry* registry = nullptr;

// Lives until the process ends; plug-in threads may still dispose handles during exit,
// so the map is deliberately never destroyed.
void CreateRegistry()
{
    registry = new Registry;
}

Registry& TheRegistry()
{
    boost::call_once(registryOnce, &CreateRegistry);
    return *registry;
}

} // namespace

void Allocate(const zorcore::ImmutableString& text, MIRVASDK_String& outHandle)
{
    Registry& reg = TheRegistry();
    const zorcore::Guid id = zorcore::Guid::CreateUnique();
    HandleKey key;
    std::memcpy(&key, id.Bytes().data(), sizeof key);

    // The map node is built outside the lock so the critical section is only the tree walk;
    // a failed allocation throws here, before anything is locked or written.
    thread_local Map scratch;
    Map::node_type node = scratch.extract(scratch.emplace(key, text).first);
    {
        RegistryLock lock(reg.mutex);
        reg.entries.insert(std::move(node));
    }
    std::memcpy(&outHandle, id.Bytes().data(), sizeof outHandle);
}

bool Deallocate(const MIRVASDK_String& handle)
{
    Registry& reg = TheRegistry();
    Map::node_type node;
    {
        RegistryLock lock(reg.mutex);
        node = reg.entries.extract(KeyOf(handle));
    }
    return !node.empty(); // the node is freed here, outside the lock
}

bool Find(const MIRVASDK_String& handle, zorcore::ImmutableString& outText)
{
    Registry& reg = TheRegistry();
    RegistryLock lock(reg.mutex);
    const auto it = reg.entries.find(KeyOf(handle));
    if (it == reg.entries.end())
        return false;
    outText = it->second;
    return true;
}

bool FindAndDeallocate(const MIRVASDK_String& handle, zorcore::ImmutableString& outText)
{
    Registry& reg = TheRegistry();
    Map::node_type node;
    {
        RegistryLock lock(reg.mutex);
        node = reg.entries.extract(KeyOf(handle));
    }
    if (node.empty())
        return false;
    outText = std::move(node.mapped());
    return true;
}

std::size_t RegisteredCount()
{
    Registry& reg = TheRegistry();
    RegistryLock lock(reg.mutex);
    return reg.entries.size();
}

namespace {

// Plug-in side. No exception may cross into a C caller: running out of memory is
// MIRVASDK_OutOfMemory wherever it happens.

template <typename Unit>
std::basic_string_view<Unit> UpToFirstNul(const Unit* text)
{
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return {text, length};
}

MIRVASDK_Result DisposeString(const MIRVASDK_String* string)
{
    if (!string)
        return MIRVASDK_BadParameter;
    return Deallocate(*string) ? MIRVASDK_Success : MIRVASDK_StringNotFound;
}

template <typename Unit>
MIRVASDK_Result AllocateFrom(const Unit* text, MIRVASDK_String* outString)
{
    if (!text)
        return MIRVASDK_BadParameter;
    try {
        const zorcore::ImmutableString value = zorcore::ImmutableString::CreateDynamic(UpToFirstNul(text));
        if (!outString)
            return MIRVASDK_BadParameter;
        Allocate(value, *outString);
    } catch (const std::bad_alloc&) {
        return MIRVASDK_OutOfMemory;
    }
    return MIRVASDK_Success;
}

MIRVASDK_Result AllocateFromUTF8(const MIRVASDK_U8* utf8, MIRVASDK_String* outString)
{
    return AllocateFrom(reinterpret_cast<const char*>(utf8), outString);
}

MIRVASDK_Result AllocateFromUTF16(const uint16_t* utf16, MIRVASDK_String* outString)
{
    return AllocateFrom(reinterpret_cast<const char16_t*>(utf16), outString);
}

// Steps 4 to 7 of both copies: the same checks in the same order, in units of the encoding.
template <typename Unit>
MIRVASDK_Result CopyOut(std::basic_string_view<Unit> text, Unit* buffer, MIRVASDK_U32* ioLength)
{
    const std::size_t needed = text.size() + 1;
    if (!ioLength)
        return MIRVASDK_BadParameter;
    if (*ioLength < needed) {
        *ioLength = static_cast<MIRVASDK_U32>(needed);
        return MIRVASDK_StringBufferTooSmall;
    }
    if (!buffer)
        return MIRVASDK_BadParameter;
    // An empty view may have a null data pointer, which memcpy must not see.
    if (!text.empty())
        std::memcpy(buffer, text.data(), text.size() * sizeof(Unit));
    buffer[text.size()] = 0;
    *ioLength = static_cast<MIRVASDK_U32>(needed);
    return MIRVASDK_Success;
}

MIRVASDK_Result CopyToUTF8String(const MIRVASDK_String* string, MIRVASDK_U8* buffer, MIRVASDK_U32* ioLength)
{
    if (!string)
        return MIRVASDK_BadParameter;
    zorcore::ImmutableString text;
    if (!Find(*string, text))
        return MIRVASDK_StringNotFound;
    return CopyOut(text.view(), reinterpret_cast<char*>(buffer), ioLength);
}

MIRVASDK_Result CopyToUTF16String(const MIRVASDK_String* string, uint16_t* buffer, MIRVASDK_U32* ioLength)
{
    if (!string)
        return MIRVASDK_BadParameter;
    zorcore::ImmutableString text;
    if (!Find(*string, text))
        return MIRVASDK_StringNotFound;
    try {
        const zorcore::UString units = text.ToString();
        return CopyOut(std::u16string_view(units), reinterpret_cast<char16_t*>(buffer), ioLength);
    } catch (const std::bad_alloc&) {
        return MIRVASDK_OutOfMemory;
    }
}

const MIRVASDK_StringSuite1 kStringSuite = {
    DisposeString, AllocateFromUTF8, CopyToUTF8String, AllocateFromUTF16, CopyToUTF16String,
};

} // namespace

const MIRVASDK_StringSuite1* GetStringSuiteTable()
{
    return &kStringSuite;
}

} // namespace zorcontrolsurfacehost::StringSuite
