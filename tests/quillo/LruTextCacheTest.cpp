// The text caches are internal to the library; the header-only template is included directly.
#include "LruTextCache.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>
#include <string>

using Quillo::LruTextCache;

namespace {

std::u16string Key(int i)
{
    std::u16string key = u"row ";
    for (char c : std::to_string(i)) {
        key += static_cast<char16_t>(c);
    }
    return key;
}

constexpr std::size_t kRoomy = 1u << 20;

} // namespace

TEST(LruTextCacheTest, FindsEveryStoredValueAcrossGrowth)
{
    LruTextCache<float> cache(kRoomy, kRoomy);
    EXPECT_EQ(cache.Find(u"anything"), nullptr);
    for (int i = 0; i < 5000; ++i) {
        cache.Insert(Key(i), static_cast<float>(i));
    }
    EXPECT_EQ(cache.Size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        const float* found = cache.Find(Key(i));
        ASSERT_NE(found, nullptr) << i;
        ASSERT_EQ(*found, static_cast<float>(i)) << i;
    }
    EXPECT_EQ(cache.Find(Key(5000)), nullptr);
}

TEST(LruTextCacheTest, KeysThatShareAPrefixOrAreEmptyStayApart)
{
    LruTextCache<float> cache(kRoomy, kRoomy);
    cache.Insert(u"", 1.0f); // the empty text as the very first key
    cache.Insert(u"ab", 2.0f);
    cache.Insert(u"abc", 3.0f);
    cache.Insert(std::u16string(u"ab\0", 3), 4.0f);
    cache.Insert(u"ab", 5.0f); // replaces
    ASSERT_TRUE(cache.Find(u"") && cache.Find(u"ab") && cache.Find(u"abc") && cache.Find(std::u16string(u"ab\0", 3)));
    EXPECT_EQ(*cache.Find(u""), 1.0f);
    EXPECT_EQ(*cache.Find(u"ab"), 5.0f);
    EXPECT_EQ(*cache.Find(u"abc"), 3.0f);
    EXPECT_EQ(*cache.Find(std::u16string(u"ab\0", 3)), 4.0f);
    EXPECT_EQ(cache.Find(u"a"), nullptr);
    EXPECT_EQ(cache.Size(), 4u);
    EXPECT_EQ(cache.KeyUnits(), 0u + 2 + 3 + 3);

    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Find(u"ab"), nullptr);
    cache.Insert(u"ab", 6.0f);
    EXPECT_EQ(*cache.Find(u"ab"), 6.0f);
}

TEST(LruTextCacheTest, EvictsTheLeastRecentlyUsedOneAtATime)
{
    LruTextCache<std::u16string> cache(3, kRoomy);
    cache.Insert(u"a", u"A");
    cache.Insert(u"b", u"B");
    cache.Insert(u"c", u"C");
    ASSERT_NE(cache.Find(u"a"), nullptr); // a is now the most recent; b the least
    cache.Insert(u"d", u"D");
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Find(u"b"), nullptr);
    EXPECT_EQ(*cache.Find(u"a"), u"A");
    EXPECT_EQ(*cache.Find(u"c"), u"C");
    EXPECT_EQ(*cache.Find(u"d"), u"D");
    cache.Insert(u"c", u"C2"); // replacing also counts as a use: a goes next
    cache.Insert(u"e", u"E");
    EXPECT_EQ(cache.Find(u"a"), nullptr);
    EXPECT_EQ(*cache.Find(u"c"), u"C2");

    // Far past the bound the newest entries are all there: nothing is ever dropped wholesale.
    LruTextCache<float> many(1000, kRoomy);
    for (int i = 0; i < 5000; ++i) {
        many.Insert(Key(i), static_cast<float>(i));
    }
    EXPECT_EQ(many.Size(), 1000u);
    for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(many.Find(Key(i)) != nullptr, i >= 4000) << i;
    }
}

TEST(LruTextCacheTest, BoundsTheKeyTextItHolds)
{
    LruTextCache<float> cache(100, 10);
    cache.Insert(u"aaaa", 1.0f);
    cache.Insert(u"bbbb", 2.0f);
    cache.Insert(u"cccc", 3.0f); // 12 units: a goes
    EXPECT_EQ(cache.Find(u"aaaa"), nullptr);
    EXPECT_EQ(cache.KeyUnits(), 8u);
    cache.Insert(u"elevenunits", 4.0f); // longer than the whole bound: not stored, nothing lost
    EXPECT_EQ(cache.Find(u"elevenunits"), nullptr);
    EXPECT_NE(cache.Find(u"bbbb"), nullptr);
    EXPECT_NE(cache.Find(u"cccc"), nullptr);
    cache.Insert(u"dddddddddd", 5.0f); // exactly the bound: everything else goes
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.KeyUnits(), 10u);
}

// Random use against a plain list-and-map model: eviction order and the removal of slots from
// the middle of probe runs must never lose or confuse an entry.
TEST(LruTextCacheTest, AgreesWithASimpleModelUnderRandomUse)
{
    constexpr std::size_t kCapacity = 300;
    LruTextCache<int> cache(kCapacity, kRoomy);
    std::list<int> order; // most recent first
    std::map<int, std::pair<int, std::list<int>::iterator>> model;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> keyOf(0, 999);
    for (int step = 0; step < 30000; ++step) {
        const int key = keyOf(random);
        const auto known = model.find(key);
        if (random() % 2) {
            const int* found = cache.Find(Key(key));
            ASSERT_EQ(found != nullptr, known != model.end()) << step;
            if (found) {
                ASSERT_EQ(*found, known->second.first) << step;
                order.splice(order.begin(), order, known->second.second);
            }
        } else {
            cache.Insert(Key(key), step);
            if (known != model.end()) {
                known->second.first = step;
                order.splice(order.begin(), order, known->second.second);
            } else {
                if (model.size() == kCapacity) {
                    model.erase(order.back());
                    order.pop_back();
                }
                order.push_front(key);
                model.emplace(key, std::make_pair(step, order.begin()));
            }
        }
        ASSERT_EQ(cache.Size(), model.size()) << step;
    }
}
