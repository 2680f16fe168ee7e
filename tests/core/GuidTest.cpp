#include <zorcore/Guid.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using zorcore::Guid;

TEST(Guid, NeverRepeatsAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 20000;
    std::vector<std::vector<Guid>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i)
                made[t].push_back(Guid::CreateUnique());
        });
    for (auto& th : threads)
        th.join();
    std::set<Guid> all;
    for (const auto& v : made)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(all.count(Guid()), 0u);
}

TEST(Guid, HasVersion4LayoutAndTextForm)
{
    const Guid id = Guid::CreateUnique();
    EXPECT_EQ(id.Bytes()[6] >> 4, 4);
    EXPECT_EQ(id.Bytes()[8] & 0xC0, 0x80);
    const std::string text = id.ToString();
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[8], '-');
    EXPECT_EQ(text[14], '4');
}
