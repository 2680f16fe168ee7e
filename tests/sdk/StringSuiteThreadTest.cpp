#include <zorcontrolsurfacehost/StringSuite.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace SS = zorcontrolsurfacehost::StringSuite;

// Several "plug-in threads" register, read and dispose at once; every handle must stay
// readable with its own text until its owner disposes it, and nothing may be left over.
TEST(StringRegistryThreads, ConcurrentUseKeepsEveryHandleReadableUntilDisposed)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    constexpr int kLive = 16;
    const MIRVASDK_StringSuite1& suite = *SS::GetStringSuiteTable();
    const std::size_t before = SS::RegisteredCount();
    std::atomic<int> failures{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::pair<MIRVASDK_String, std::string>> live;
            for (int i = 0; i < kRounds; ++i) {
                const std::string text = "thread " + std::to_string(t) + " text " + std::to_string(i) + " \xC3\xBC";
                MIRVASDK_String h{};
                if (i % 2) {
                    SS::Allocate(zorcore::ImmutableString::CreateDynamic(text), h);
                } else if (suite.AllocateFromUTF8(reinterpret_cast<const MIRVASDK_U8*>(text.c_str()), &h) != 0) {
                    ++failures;
                    continue;
                }
                live.emplace_back(h, text);
                for (const auto& [handle, expected] : live) {
                    char buffer[64];
                    MIRVASDK_U32 length = sizeof buffer;
                    if (suite.CopyToUTF8String(&handle, reinterpret_cast<MIRVASDK_U8*>(buffer), &length) != 0 ||
                        expected != buffer)
                        ++failures;
                }
                if (live.size() == kLive) {
                    zorcore::ImmutableString taken;
                    if (!SS::FindAndDeallocate(live.front().first, taken) || taken.view() != live.front().second)
                        ++failures;
                    live.erase(live.begin());
                    if (suite.DisposeString(&live.front().first) != MIRVASDK_Success)
                        ++failures;
                    live.erase(live.begin());
                }
            }
            for (const auto& entry : live)
                if (!SS::Deallocate(entry.first))
                    ++failures;
        });
    for (auto& th : threads)
        th.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(SS::RegisteredCount(), before);
}
