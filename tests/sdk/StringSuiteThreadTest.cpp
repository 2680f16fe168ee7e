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

// Handles registered on one thread are read and disposed on others, as when the host hands a
// plug-in thread a text: each handle is found with its own text wherever it was registered,
// and of two threads disposing the same handle at once exactly one succeeds.
TEST(StringRegistryThreads, HandlesCrossThreadsAndAreDisposedExactlyOnce)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    const std::size_t before = SS::RegisteredCount();
    std::vector<std::vector<MIRVASDK_String>> handles(kThreads, std::vector<MIRVASDK_String>(kPerThread));
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i)
                    SS::Allocate(zorcore::ImmutableString::CreateDynamic(std::to_string(t) + ":" + std::to_string(i)),
                                 handles[t][i]);
            });
        for (auto& th : threads)
            th.join();
    }

    std::vector<std::atomic<int>> disposed(kThreads * kPerThread);
    std::atomic<int> failures{0};
    {
        // Thread t reads what thread t+1 registered.
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                const int owner = (t + 1) % kThreads;
                for (int i = 0; i < kPerThread; ++i) {
                    zorcore::ImmutableString text;
                    if (!SS::Find(handles[owner][i], text) ||
                        text.view() != std::to_string(owner) + ":" + std::to_string(i))
                        ++failures;
                }
            });
        for (auto& th : threads)
            th.join();
    }
    {
        // Threads t-1 and t+1 race to dispose what thread t registered.
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (const int owner : {(t + 1) % kThreads, (t + kThreads - 1) % kThreads})
                    for (int i = 0; i < kPerThread; ++i)
                        if (SS::Deallocate(handles[owner][i]))
                            ++disposed[owner * kPerThread + i];
            });
        for (auto& th : threads)
            th.join();
    }

    EXPECT_EQ(failures.load(), 0);
    int wrong = 0;
    for (const auto& count : disposed)
        wrong += count.load() != 1;
    EXPECT_EQ(wrong, 0) << "handles disposed other than exactly once";
    EXPECT_EQ(SS::RegisteredCount(), before);
}
