// Registration that runs out of memory: the plug-in side answers MIRVASDK_OutOfMemory and
// writes no handle; the library side throws to its caller.
#include <zorcontrolsurfacehost/StringSuite.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> failAllocations{false};
}

__attribute__((visibility("default"))) void* operator new(std::size_t size)
{
    if (failAllocations.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((visibility("default"))) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((visibility("default"))) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace SS = zorcontrolsurfacehost::StringSuite;

namespace {

struct FailingAllocations {
    FailingAllocations() { failAllocations = true; }
    ~FailingAllocations() { failAllocations = false; }
};

TEST(StringSuiteOutOfMemory, PluginSideReportsOutOfMemoryAndWritesNoHandle)
{
    const MIRVASDK_StringSuite1& suite = *SS::GetStringSuiteTable();
    // A long text so that the stored copy needs the allocator.
    const std::string text(200, 'm');
    std::u16string units(200, u'm');
    MIRVASDK_String h;
    std::memset(&h, 0x5A, sizeof h);
    const MIRVASDK_String untouched = h;
    const std::size_t before = SS::RegisteredCount();
    MIRVASDK_Result r8, r16;
    {
        FailingAllocations failing;
        r8 = suite.AllocateFromUTF8(reinterpret_cast<const MIRVASDK_U8*>(text.c_str()), &h);
        r16 = suite.AllocateFromUTF16(reinterpret_cast<const uint16_t*>(units.c_str()), &h);
    }
    EXPECT_EQ(r8, MIRVASDK_OutOfMemory);
    EXPECT_EQ(r16, MIRVASDK_OutOfMemory);
    EXPECT_EQ(std::memcmp(&h, &untouched, sizeof h), 0);
    EXPECT_EQ(SS::RegisteredCount(), before);
}

TEST(StringSuiteOutOfMemory, LibrarySideThrowsAndWritesNoHandle)
{
    const auto text = zorcore::ImmutableString::CreateDynamic(std::string(200, 'x'));
    MIRVASDK_String h;
    std::memset(&h, 0x5A, sizeof h);
    const MIRVASDK_String untouched = h;
    bool threw = false;
    {
        FailingAllocations failing;
        try {
            SS::Allocate(text, h);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(std::memcmp(&h, &untouched, sizeof h), 0);
    // The registry still works afterwards.
    SS::Allocate(text, h);
    EXPECT_TRUE(SS::Deallocate(h));
}

} // namespace
