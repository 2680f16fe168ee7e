#include <zorcontrolsurfacehost/StringSuite.h>

#include <zorcore/Guid.h>

#include <boost/thread/once.hpp>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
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

inline void CpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// A recursive mutex for critical sections of a tree walk, some tens of nanoseconds: far
// shorter than a sleep and wake-up in the kernel, so a thread that collides spins on a read
// of the lock word (a write would steal the line from the holder) and only then sleeps on it.
class RegistryMutex {
public:
    void lock() noexcept
    {
        const std::uintptr_t me = Self();
        if (owner_.load(std::memory_order_relaxed) == me) {
            ++depth_;
            return;
        }
        for (int spin = 0; spin < kSpins; ++spin) {
            if (state_.load(std::memory_order_relaxed) == 0) {
                int expected = 0;
                if (state_.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
                    return Own(me);
            }
            for (int i = 0; i < (1 << (spin < 4 ? spin : 4)); ++i)
                CpuRelax();
        }
        while (state_.exchange(2, std::memory_order_acquire) != 0)
            state_.wait(2, std::memory_order_relaxed);
        Own(me);
    }

    void unlock() noexcept
    {
        if (--depth_ > 0)
            return;
        owner_.store(0, std::memory_order_relaxed);
        if (state_.exchange(0, std::memory_order_release) == 2)
            state_.notify_one();
    }

private:
    static constexpr int kSpins = 64;
    static std::uintptr_t Self() noexcept
    {
        thread_local char token;
        return reinterpret_cast<std::uintptr_t>(&token);
    }
    void Own(std::uintptr_t me) noexcept
    {
        owner_.store(me, std::memory_order_relaxed);
        depth_ = 1;
    }

    // 0 free, 1 held, 2 held with a sleeper.
    std::atomic<int> state_{0};
    std::atomic<std::uintptr_t> owner_{0};
    unsigned depth_ = 0; // touched by the owner only
};

// Plug-ins register and dispose texts on their own threads. Behind a single lock, eight such
// threads together got through fewer texts than one alone, so the registry is split into
// shards, each an ordered map with its own lock; a handle's shard follows from its random
// bits, so every operation still takes exactly one lock and sees one consistent map.
struct alignas(64) Shard {
    RegistryMutex mutex;
    Map entries;
};

constexpr int kShardBits = 4;
constexpr std::size_t kShards = std::size_t{1} << kShardBits;

using RegistryLock = std::lock_guard<RegistryMutex>;

boost::once_flag registryOnce = BOOST_ONCE_INIT;
Shard* shards = nullptr;

// Lives until the process ends; plug-in threads may still dispose handles during exit,
// so the maps are deliberately never destroyed.
void CreateRegistry()
{
    shards = new Shard[kShards];
}

Shard* Shards()
{
    boost::call_once(registryOnce, &CreateRegistry);
    return shards;
}

Shard& ShardOf(const HandleKey& key)
{
    return Shards()[static_cast<std::uint64_t>(key.second) >> (64 - kShardBits)];
}

} // namespace

void Allocate(const zorcore::ImmutableString& text, MIRVASDK_String& outHandle)
{
    const zorcore::Guid id = zorcore::Guid::CreateUnique();
    HandleKey key;
    std::memcpy(&key, id.Bytes().data(), sizeof key);
    Shard& reg = ShardOf(key);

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
    const HandleKey key = KeyOf(handle);
    Shard& reg = ShardOf(key);
    Map::node_type node;
    {
        RegistryLock lock(reg.mutex);
        node = reg.entries.extract(key);
    }
    return !node.empty(); // the node is freed here, outside the lock
}

bool Find(const MIRVASDK_String& handle, zorcore::ImmutableString& outText)
{
    const HandleKey key = KeyOf(handle);
    Shard& reg = ShardOf(key);
    RegistryLock lock(reg.mutex);
    const auto it = reg.entries.find(key);
    if (it == reg.entries.end())
        return false;
    outText = it->second;
    return true;
}

bool FindAndDeallocate(const MIRVASDK_String& handle, zorcore::ImmutableString& outText)
{
    const HandleKey key = KeyOf(handle);
    Shard& reg = ShardOf(key);
    Map::node_type node;
    {
        RegistryLock lock(reg.mutex);
        node = reg.entries.extract(key);
    }
    if (node.empty())
        return false;
    outText = std::move(node.mapped());
    return true;
}

std::size_t RegisteredCount()
{
    Shard* all = Shards();
    std::size_t count = 0;
    for (std::size_t i = 0; i < kShards; ++i) {
        RegistryLock lock(all[i].mutex);
        count += all[i].entries.size();
    }
    return count;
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
