#include <zorcontrolsurfacehost/StringSuite.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace SS = zorcontrolsurfacehost::StringSuite;
using zorcore::ImmutableString;

namespace {

const MIRVASDK_StringSuite1& Suite()
{
    return *SS::GetStringSuiteTable();
}

MIRVASDK_String Register(const char* utf8)
{
    MIRVASDK_String handle{};
    EXPECT_EQ(Suite().AllocateFromUTF8(reinterpret_cast<const MIRVASDK_U8*>(utf8), &handle), MIRVASDK_Success);
    return handle;
}

MIRVASDK_String Register16(std::u16string_view units)
{
    std::vector<uint16_t> buffer(units.begin(), units.end());
    buffer.push_back(0);
    MIRVASDK_String handle{};
    EXPECT_EQ(Suite().AllocateFromUTF16(buffer.data(), &handle), MIRVASDK_Success);
    return handle;
}

MIRVASDK_U32 Utf8Size(const MIRVASDK_String& h)
{
    MIRVASDK_U32 length = 0;
    EXPECT_EQ(Suite().CopyToUTF8String(&h, nullptr, &length), MIRVASDK_StringBufferTooSmall);
    return length;
}

MIRVASDK_U32 Utf16Size(const MIRVASDK_String& h)
{
    MIRVASDK_U32 length = 0;
    EXPECT_EQ(Suite().CopyToUTF16String(&h, nullptr, &length), MIRVASDK_StringBufferTooSmall);
    return length;
}

std::string Utf8Of(const MIRVASDK_String& h)
{
    std::vector<MIRVASDK_U8> buffer(Utf8Size(h));
    MIRVASDK_U32 length = static_cast<MIRVASDK_U32>(buffer.size());
    EXPECT_EQ(Suite().CopyToUTF8String(&h, buffer.data(), &length), MIRVASDK_Success);
    return std::string(reinterpret_cast<const char*>(buffer.data()));
}

std::u16string Utf16Of(const MIRVASDK_String& h)
{
    std::vector<uint16_t> buffer(Utf16Size(h));
    MIRVASDK_U32 length = static_cast<MIRVASDK_U32>(buffer.size());
    EXPECT_EQ(Suite().CopyToUTF16String(&h, buffer.data(), &length), MIRVASDK_Success);
    return std::u16string(buffer.begin(), buffer.end() - 1);
}

struct SizeCase {
    const char* name;
    std::u16string text;
    MIRVASDK_U32 utf8Size;
    MIRVASDK_U32 utf16Size;
};

class NeededSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(NeededSizes, CountBytesAndUnitsPlusTerminator)
{
    const auto& c = GetParam();
    for (const MIRVASDK_String h : {Register16(c.text), Register(zorcore::UTF16to8(c.text).c_str())}) {
        EXPECT_EQ(Utf8Size(h), c.utf8Size);
        EXPECT_EQ(Utf16Size(h), c.utf16Size);
        EXPECT_EQ(Utf16Of(h), c.text);
        EXPECT_EQ(Suite().DisposeString(&h), MIRVASDK_Success);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, NeededSizes,
                         ::testing::Values(SizeCase{"empty", u"", 1, 1}, SizeCase{"ascii", u"Play", 5, 5},
                                           SizeCase{"u_umlaut_last", u"Mixe\u00FC", 7, 6},
                                           SizeCase{"outside_bmp", u"\U0001F3B9", 5, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringSuite, CopyChecksInOrder)
{
    const MIRVASDK_String h = Register("Stop");
    MIRVASDK_U8 bytes[16];
    uint16_t units[16];
    MIRVASDK_U32 length = 16;

    // Null handle pointer first, then an unknown handle, then the length pointer.
    EXPECT_EQ(Suite().CopyToUTF8String(nullptr, bytes, &length), MIRVASDK_BadParameter);
    EXPECT_EQ(Suite().CopyToUTF16String(nullptr, units, &length), MIRVASDK_BadParameter);
    MIRVASDK_String unknown;
    std::memset(&unknown, 0xA5, sizeof unknown);
    EXPECT_EQ(Suite().CopyToUTF8String(&unknown, bytes, nullptr), MIRVASDK_StringNotFound);
    EXPECT_EQ(Suite().CopyToUTF16String(&unknown, units, nullptr), MIRVASDK_StringNotFound);
    EXPECT_EQ(Suite().CopyToUTF8String(&h, bytes, nullptr), MIRVASDK_BadParameter);
    EXPECT_EQ(Suite().CopyToUTF16String(&h, units, nullptr), MIRVASDK_BadParameter);

    // Too small: needed size written back, buffer untouched.
    std::memset(bytes, 'x', sizeof bytes);
    length = 4;
    EXPECT_EQ(Suite().CopyToUTF8String(&h, bytes, &length), MIRVASDK_StringBufferTooSmall);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(bytes[0], 'x');

    // Large enough but no buffer: BadParameter, length unchanged.
    length = 9;
    EXPECT_EQ(Suite().CopyToUTF8String(&h, nullptr, &length), MIRVASDK_BadParameter);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(Suite().CopyToUTF16String(&h, nullptr, &length), MIRVASDK_BadParameter);
    EXPECT_EQ(length, 9u);

    // Larger than needed: set down to the needed size, terminator written.
    length = 16;
    EXPECT_EQ(Suite().CopyToUTF8String(&h, bytes, &length), MIRVASDK_Success);
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(reinterpret_cast<char*>(bytes), "Stop");
    length = 16;
    EXPECT_EQ(Suite().CopyToUTF16String(&h, units, &length), MIRVASDK_Success);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(units[4], 0);
    EXPECT_EQ(Suite().DisposeString(&h), MIRVASDK_Success);
}

TEST(StringSuite, AllocateRejectsNullPointersAndRegistersNothing)
{
    const std::size_t before = SS::RegisteredCount();
    MIRVASDK_String h{};
    const uint16_t units[] = {'a', 0};
    EXPECT_EQ(Suite().AllocateFromUTF8(nullptr, &h), MIRVASDK_BadParameter);
    EXPECT_EQ(Suite().AllocateFromUTF8(reinterpret_cast<const MIRVASDK_U8*>("a"), nullptr), MIRVASDK_BadParameter);
    EXPECT_EQ(Suite().AllocateFromUTF16(nullptr, &h), MIRVASDK_BadParameter);
    EXPECT_EQ(Suite().AllocateFromUTF16(units, nullptr), MIRVASDK_BadParameter);
    EXPECT_EQ(Suite().DisposeString(nullptr), MIRVASDK_BadParameter);
    EXPECT_EQ(SS::RegisteredCount(), before);
}

TEST(StringSuite, DisposeTwiceAndSameTextTwice)
{
    const MIRVASDK_String a = Register("Record");
    const MIRVASDK_String b = Register("Record");
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(Suite().DisposeString(&a), MIRVASDK_Success);
    EXPECT_EQ(Suite().DisposeString(&a), MIRVASDK_StringNotFound);
    EXPECT_EQ(Utf8Of(b), "Record");
    EXPECT_EQ(Suite().DisposeString(&b), MIRVASDK_Success);
}

TEST(StringSuite, EmbeddedTerminatorEndsTheText)
{
    const uint16_t units[] = {'a', 'b', 0, 'c', 0};
    MIRVASDK_String h{};
    ASSERT_EQ(Suite().AllocateFromUTF16(units, &h), MIRVASDK_Success);
    EXPECT_EQ(Utf16Size(h), 3u);
    EXPECT_EQ(Utf8Of(h), "ab");
    Suite().DisposeString(&h);
}

TEST(StringSuite, InvalidInputIsStoredWithReplacementCharacter)
{
    const MIRVASDK_String bad8 = Register("a\xC3(\xFF");
    EXPECT_EQ(Utf16Of(bad8), u"a\uFFFD(\uFFFD");
    EXPECT_EQ(Utf8Of(bad8), "a\xEF\xBF\xBD(\xEF\xBF\xBD");

    const uint16_t lone[] = {'x', 0xD800, 'y', 0xDC00, 0};
    MIRVASDK_String bad16{};
    ASSERT_EQ(Suite().AllocateFromUTF16(lone, &bad16), MIRVASDK_Success);
    EXPECT_EQ(Utf16Of(bad16), u"x\uFFFDy\uFFFD");
    Suite().DisposeString(&bad8);
    Suite().DisposeString(&bad16);
}

TEST(StringRegistry, LibrarySideFunctions)
{
    MIRVASDK_String h{};
    SS::Allocate(ImmutableString::CreateDynamic(u"Marker \u00FC"), h);

    ImmutableString found = ImmutableString::CreateDynamic("untouched");
    MIRVASDK_String never;
    std::memset(&never, 0x3C, sizeof never);
    EXPECT_FALSE(SS::Find(never, found));
    EXPECT_EQ(found.view(), "untouched");
    EXPECT_FALSE(SS::FindAndDeallocate(never, found));
    EXPECT_EQ(found.view(), "untouched");
    EXPECT_FALSE(SS::Deallocate(never));

    EXPECT_TRUE(SS::Find(h, found));
    EXPECT_EQ(found.ToString(), u"Marker \u00FC");
    EXPECT_TRUE(SS::Find(h, found)); // Find leaves the entry

    const MIRVASDK_String copy = h; // copying the 16 bytes copies the handle
    ImmutableString taken;
    EXPECT_TRUE(SS::FindAndDeallocate(copy, taken));
    EXPECT_EQ(taken, found);
    EXPECT_FALSE(SS::Find(h, found));
    EXPECT_FALSE(SS::Deallocate(h));
}

} // namespace
