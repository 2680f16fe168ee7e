// Registering a returned text runs out of memory: the entry answers MIRVASDK_OutOfMemory,
// writes no out handle and leaves nothing registered, instead of letting an exception
// unwind into the plug-in.
#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/StringSuite.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <mirvasdk/MIRVASDK.h>
#include <pkbroker/PKBroker.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Allocations still allowed before every further one fails; negative: no limit.
std::atomic<long> allocationsLeft{-1};
} // namespace

// Replaces the global allocator for the whole program, so allocations made through operator new
// outside this file count against allocationsLeft too. With a budget of 2, two allocations pass
// and the third throws.
__attribute__((visibility("default"))) void* operator new(std::size_t size)
{
    long left = allocationsLeft.load(std::memory_order_relaxed);
    // A negative budget skips the loop. When the exchange fails, it reloads left, so the zero test
    // runs again before the next attempt; without that, two threads racing for the last allocation
    // could push the counter to -1, which means no limit.
    while (left >= 0) {
        if (left == 0)
            throw std::bad_alloc();
        if (allocationsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            break;
    }
    // malloc(0) may return null, which would look like exhaustion, so a zero size is raised to 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both delete forms must hand it to free.
__attribute__((visibility("default"))) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((visibility("default"))) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace csh = zorcontrolsurfacehost;
namespace SS = zorcontrolsurfacehost::StringSuite;

namespace {

template <typename Table>
const Table& Acquire(const char* name)
{
    // The static belongs to each instantiation, so this setup runs once per table type, not once
    // per program. The broker is bound before the suites are registered.
    static const bool bound = [] {
        PKBroker_ResetGlobalList();
        csh::BindSuiteBroker(PKBroker_GetBasicSuite());
        csh::ControlSurfaceHostCommandBase::RegisterSuite();
        csh::ControlSurfaceHostMarkerBase::RegisterSuite();
        return true;
    }();
    (void)bound;
    const void* table = nullptr;
    EXPECT_EQ(csh::GetSuitesSuite()->AcquireSuite(nullptr, name, 1, 1, &table), PK_Success);
    return *static_cast<const Table*>(table);
}

// Texts long enough to need the allocator; the budget starts once the method has filled them.
class Commands : public csh::ControlSurfaceHostCommandBase {
public:
    MIRVASDK_Result GetCommand(MIRVASDK_U32, zorcore::UString& a, zorcore::UString& b, zorcore::UString& c,
                               zorcore::UString& d) const override
    {
        a.assign(100, u'a');
        b.assign(100, u'b');
        c.assign(100, u'c');
        d.assign(100, u'd');
        // Set last so the four assignments above are not charged; only allocations after this
        // point use up the budget.
        allocationsLeft = budget;
        return MIRVASDK_Success;
    }
    long budget = 0;
};

class Markers : public csh::ControlSurfaceHostMarkerBase {
public:
    MIRVASDK_Result GetMarkerName(MIRVASDK_U32, MIRVASDK_U32, zorcore::UString& name) const override
    {
        name.assign(100, u'm');
        // Zero makes the very first allocation after this line throw.
        allocationsLeft = 0;
        return MIRVASDK_Success;
    }
};

TEST(HostSuiteOutOfMemory, StringEntryAnswersOutOfMemoryAndWritesNoHandle)
{
    const auto& suite = Acquire<MIRVASDK_ControlSurfaceHostMarkerSuite1>(kMIRVASDK_ControlSurfaceHostMarkerSuite);
    Markers markers;
    MIRVASDK_String handle;
    // A recognisable fill pattern lets the memcmp below detect a write to the handle.
    std::memset(&handle, 0x5A, sizeof handle);
    const MIRVASDK_String untouched = handle;
    const std::size_t before = SS::RegisteredCount();
    const MIRVASDK_Result result = suite.GetMarkerName(markers.GetControlSurfaceHostMarkerRef(), 0, 0, &handle);
    // Lift the limit before the checks, since gtest may itself allocate.
    allocationsLeft = -1;
    EXPECT_EQ(result, MIRVASDK_OutOfMemory);
    EXPECT_EQ(std::memcmp(&handle, &untouched, sizeof handle), 0);
    EXPECT_EQ(SS::RegisteredCount(), before);
}

TEST(HostSuiteOutOfMemory, GetCommandRegistersAllFourTextsOrNone)
{
    const auto& suite = Acquire<MIRVASDK_ControlSurfaceHostCommandSuite1>(kMIRVASDK_ControlSurfaceHostCommandSuite);
    Commands commands;
    // Ends the loop at the first budget that suffices; the cap of 200 keeps a call that never
    // succeeds from looping forever, and the final check then reports it.
    bool succeeded = false;
    // Run out of memory at every point of the four registrations in turn.
    for (long budget = 0; budget < 200 && !succeeded; ++budget) {
        SCOPED_TRACE(budget);
        commands.budget = budget;
        MIRVASDK_String h[4];
        std::memset(h, 0x5A, sizeof h);
        MIRVASDK_String untouched[4];
        std::memcpy(untouched, h, sizeof h);
        const std::size_t before = SS::RegisteredCount();
        const MIRVASDK_Result result =
            suite.GetCommand(commands.GetControlSurfaceHostCommandRef(), 0, &h[0], &h[1], &h[2], &h[3]);
        allocationsLeft = -1;
        if (result == MIRVASDK_Success) {
            succeeded = true;
            EXPECT_EQ(SS::RegisteredCount(), before + 4);
            // Release the four texts so that they do not stay registered after the test.
            for (const MIRVASDK_String& handle : h)
                EXPECT_TRUE(SS::Deallocate(handle));
        } else {
            EXPECT_EQ(result, MIRVASDK_OutOfMemory);
            // Comparing the whole array catches a partial result, such as h[0] written before the
            // third registration failed.
            EXPECT_EQ(std::memcmp(h, untouched, sizeof h), 0);
            EXPECT_EQ(SS::RegisteredCount(), before);
        }
    }
    EXPECT_TRUE(succeeded);
}

} // namespace
