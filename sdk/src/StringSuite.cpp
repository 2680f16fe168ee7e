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

// Plain std::recursive_mutex: with a shard per thread a lock is almost never contended, and
// a spinning lock of our own measured no faster.
using RegistryMutex = std::recursive_mutex;

// Plug-ins register and dispose texts on their own threads. Behind a single lock, eight such
// threads together got through fewer texts than one alone, so the registry is split into
// shards, each an ordered map with its own lock. A handle names its shard in its last byte,
// and a thread registers into a shard of its own: a thread that disposes what it registered
// (the common case) then works on lock words and tree nodes that stay in its own core's
// cache instead of pulling them from whichever thread touched a randomly chosen shard last.
// Every operation still takes exactly one lock and sees one consistent map.
struct alignas(64) Shard {
    RegistryMutex mutex;
    Map entries;
};

constexpr unsigned kShardBits = 6;
constexpr std::size_t kShards = std::size_t{1} << kShardBits;
constexpr unsigned kShardByte = 15; // of the handle; its top kShardBits bits
constexpr unsigned kShardShift = 8 - kShardBits;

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

unsigned ShardIndexOf(const MIRVASDK_String& handle) noexcept
{
    unsigned char last = 0;
    std::memcpy(&last, reinterpret_cast<const unsigned char*>(&handle) + kShardByte, 1);
    return last >> kShardShift;
}

Shard& ShardOf(const MIRVASDK_String& handle)
{
    return Shards()[ShardIndexOf(handle)];
}

// Threads take shards in turn, so up to kShards threads each have one to themselves.
unsigned HomeShard() noexcept
{
    static std::atomic<unsigned> nextHome{0};
    thread_local const unsigned home = nextHome.fetch_add(1, std::memory_order_relaxed) % kShards;
    return home;
}

} // namespace

void Allocate(const zorcore::ImmutableString& text, MIRVASDK_String& outHandle)
{
    // A fresh identifier with the thread's shard in the top bits of its last byte. The word
    // that keeps one thread's identifiers apart (the first) stays as the generator made it.
    const zorcore::Guid id = zorcore::Guid::CreateUnique();
    MIRVASDK_String handle;
    static_assert(sizeof handle == 16, "a handle is the identifier's 16 bytes");
    std::memcpy(&handle, id.Bytes().data(), sizeof handle);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&handle);
    bytes[kShardByte] = static_cast<unsigned char>((bytes[kShardByte] & ((1u << kShardShift) - 1)) |
                                                   (HomeShard() << kShardShift));
    const HandleKey key = KeyOf(handle);
    Shard& reg = ShardOf(handle);

    // The map node is built outside the lock so the critical section is only the tree walk;
    // a failed allocation throws here, before anything is locked or written.
    thread_local Map scratch;
    Map::node_type node = scratch.extract(scratch.emplace(key, text).first);
    {
        RegistryLock lock(reg.mutex);
        reg.entries.insert(std::move(node));
    }
    outHandle = handle;
}

bool Deallocate(const MIRVASDK_String& handle)
{
    Shard& reg = ShardOf(handle);
    Map::node_type node;
    {
        RegistryLock lock(reg.mutex);
        node = reg.entries.extract(KeyOf(handle));
    }
    return !node.empty(); // the node is freed here, outside the lock
}

bool Find(const MIRVASDK_String& handle, zorcore::ImmutableString& outText)
{
    Shard& reg = ShardOf(handle);
    RegistryLock lock(reg.mutex);
    const auto it = reg.entries.find(KeyOf(handle));
    if (it == reg.entries.end())
        return false;
    outText = it->second;
    return true;
}

bool FindAndDeallocate(const MIRVASDK_String& handle, zorcore::ImmutableString& outText)
{
    Shard& reg = ShardOf(handle);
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
