// The width cache is internal to the library; its source is compiled into this test.
#include "WidthCache.h"

#include <gtest/gtest.h>

#include <string>

using Quillo::WidthCache;

namespace {

std::u16string Key(int i)
{
    std::u16string key = u"row ";
    for (char c : std::to_string(i)) {
        key += static_cast<char16_t>(c);
    }
    return key;
}

} // namespace

TEST(WidthCacheTest, FindsEveryStoredWidthAcrossGrowth)
{
    WidthCache cache;
    EXPECT_FALSE(cache.Find(u"anything"));
    for (int i = 0; i < 5000; ++i) {
        cache.Insert(Key(i), static_cast<float>(i));
    }
    EXPECT_EQ(cache.Size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(cache.Find(Key(i)), static_cast<float>(i)) << i;
    }
    EXPECT_FALSE(cache.Find(Key(5000)));
}

TEST(WidthCacheTest, KeysThatShareAPrefixOrAreEmptyStayApart)
{
    WidthCache cache;
    cache.Insert(u"", 0.0f);
    cache.Insert(u"ab", 2.0f);
    cache.Insert(u"abc", 3.0f);
    cache.Insert(std::u16string(u"ab\0", 3), 4.0f);
    cache.Insert(u"ab", 99.0f); // a second insert keeps the first width
    EXPECT_EQ(cache.Find(u""), 0.0f);
    EXPECT_EQ(cache.Find(u"ab"), 2.0f);
    EXPECT_EQ(cache.Find(u"abc"), 3.0f);
    EXPECT_EQ(cache.Find(std::u16string(u"ab\0", 3)), 4.0f);
    EXPECT_FALSE(cache.Find(u"a"));
    EXPECT_EQ(cache.Size(), 4u);

    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_FALSE(cache.Find(u"ab"));
    cache.Insert(u"ab", 5.0f);
    EXPECT_EQ(cache.Find(u"ab"), 5.0f);

    // The empty text as the very first key, when no key text is stored yet (the sanitizer
    // build catches a comparison against the unallocated buffer).
    WidthCache fresh;
    fresh.Insert(u"", 1.0f);
    fresh.Insert(u"", 2.0f);
    EXPECT_EQ(fresh.Find(u""), 1.0f);
    EXPECT_EQ(fresh.Size(), 1u);
}

TEST(WidthCacheTest, StartsOverInsteadOfGrowingWithoutBound)
{
    WidthCache cache;
    for (int i = 0; i < 200001; ++i) {
        cache.Insert(Key(i), 1.0f);
    }
    EXPECT_LE(cache.Size(), 200000u);
    EXPECT_EQ(cache.Find(Key(200000)), 1.0f); // the newest entry survives the restart
}
