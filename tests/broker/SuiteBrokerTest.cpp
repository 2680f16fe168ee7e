#include <pkbroker/PKBroker.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const PKSuitesSuite2* SuitesSuite()
{
    const void* table = nullptr;
    EXPECT_EQ(PKBroker_GetBasicSuite()->AcquireSuite(kPKSuitesSuite, kPKSuitesSuiteVersion, &table), PK_Success);
    return static_cast<const PKSuitesSuite2*>(table);
}

struct DemoSuite {
    int (*Answer)(void);
};
int FortyTwo() { return 42; }
int Seven() { return 7; }
const DemoSuite kDemo = {FortyTwo};
const DemoSuite kDemo2 = {Seven};

class Broker : public ::testing::Test {
protected:
    void SetUp() override { PKBroker_ResetGlobalList(); suites = SuitesSuite(); ASSERT_NE(suites, nullptr); }
    const PKSuitesSuite2* suites = nullptr;
};

TEST_F(Broker, PublishedTableIsAcquiredUnderSameNameAndVersions)
{
    PKSuiteRef* ref = nullptr;
    ASSERT_EQ(suites->AddSuite(nullptr, nullptr, "Demo Suite", 1, 1, &kDemo, &ref), PK_Success);
    EXPECT_NE(ref, nullptr);

    const void* table = nullptr;
    ASSERT_EQ(suites->AcquireSuite(nullptr, "Demo Suite", 1, 1, &table), PK_Success);
    EXPECT_EQ(static_cast<const DemoSuite*>(table)->Answer(), 42);
    EXPECT_EQ(PKBroker_AcquireCount(nullptr, "Demo Suite", 1, 1), 1);
    EXPECT_EQ(suites->ReleaseSuite(nullptr, "Demo Suite", 1, 1), PK_Success);
    EXPECT_EQ(PKBroker_AcquireCount(nullptr, "Demo Suite", 1, 1), 0);
    // More releases than acquisitions are refused, not counted below zero.
    EXPECT_NE(suites->ReleaseSuite(nullptr, "Demo Suite", 1, 1), PK_Success);
}

TEST_F(Broker, UnknownSuiteOrVersionFailsAndLeavesOutPointerUntouched)
{
    ASSERT_EQ(suites->AddSuite(nullptr, nullptr, "Demo Suite", 1, 1, &kDemo, nullptr), PK_Success);
    const void* sentinel = &kDemo2;
    const struct { const char* name; int32_t major, minor; } cases[] = {
        {"No Such Suite", 1, 1}, {"Demo Suite", 2, 1}, {"Demo Suite", 1, 2}, {"demo suite", 1, 1}};
    for (const auto& c : cases) {
        const void* table = sentinel;
        EXPECT_EQ(suites->AcquireSuite(nullptr, c.name, c.major, c.minor, &table), PK_SuiteNotFound) << c.name;
        EXPECT_EQ(table, sentinel);
    }
    const void* table = sentinel;
    EXPECT_EQ(PKBroker_GetBasicSuite()->AcquireSuite("No Such Suite", 1, &table), PK_SuiteNotFound);
    EXPECT_EQ(table, sentinel);
    EXPECT_EQ(suites->AcquireSuite(nullptr, "Demo Suite", 1, 1, nullptr), PK_BadParameter);
}

TEST_F(Broker, BasicSuiteAcquiresNewestMinorVersion)
{
    suites->AddSuite(nullptr, nullptr, "Demo Suite", 3, 1, &kDemo, nullptr);
    suites->AddSuite(nullptr, nullptr, "Demo Suite", 3, 4, &kDemo2, nullptr);
    const void* table = nullptr;
    ASSERT_EQ(PKBroker_GetBasicSuite()->AcquireSuite("Demo Suite", 3, &table), PK_Success);
    EXPECT_EQ(table, &kDemo2);
    EXPECT_EQ(PKBroker_GetBasicSuite()->ReleaseSuite("Demo Suite", 3), PK_Success);
}

TEST_F(Broker, PluginSuiteListIsSeparateFromGlobalList)
{
    PKSuiteList* list = nullptr;
    ASSERT_EQ(suites->AllocateSuiteList(&list), PK_Success);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(suites->AddSuite(list, nullptr, "Plugin Suite", 1, 1, &kDemo, nullptr), PK_Success);

    const void* table = nullptr;
    EXPECT_EQ(suites->AcquireSuite(nullptr, "Plugin Suite", 1, 1, &table), PK_SuiteNotFound);
    ASSERT_EQ(suites->AcquireSuite(list, "Plugin Suite", 1, 1, &table), PK_Success);
    EXPECT_EQ(table, &kDemo);
    EXPECT_EQ(PKBroker_CountSuites(list), 1);

    EXPECT_EQ(suites->FreeSuiteList(list), PK_SuiteListInUse);
    EXPECT_EQ(suites->ReleaseSuite(list, "Plugin Suite", 1, 1), PK_Success);
    EXPECT_EQ(suites->FreeSuiteList(list), PK_Success);
    // A freed or made-up list is refused, never dereferenced.
    EXPECT_EQ(suites->AcquireSuite(list, "Plugin Suite", 1, 1, &table), PK_BadParameter);
    EXPECT_EQ(suites->FreeSuiteList(nullptr), PK_BadParameter);
}

TEST_F(Broker, ConcurrentPublishAndAcquire)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            PKSuiteList* list = nullptr;
            if (suites->AllocateSuiteList(&list) != PK_Success)
                ++failures;
            const std::string name = "Thread Suite " + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                suites->AddSuite(i % 2 ? list : nullptr, nullptr, name.c_str(), 1, i, &kDemo, nullptr);
                const void* table = nullptr;
                if (suites->AcquireSuite(i % 2 ? list : nullptr, name.c_str(), 1, i, &table) != PK_Success ||
                    table != &kDemo)
                    ++failures;
                suites->ReleaseSuite(i % 2 ? list : nullptr, name.c_str(), 1, i);
            }
            if (suites->FreeSuiteList(list) != PK_Success)
                ++failures;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(PKBroker_CountSuites(nullptr), 1 + kThreads * kRounds / 2);
}

} // namespace
