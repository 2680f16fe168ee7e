#include <zorcore/BinaryEncoding.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zorcore;

namespace {

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(BinaryEncoding, KnownVectorsForLengthsZeroToSix)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(EncodeBinaryDataToUTF8String(Bytes(plain)), encoded);
        std::vector<unsigned char> decoded{'j', 'u', 'n', 'k'};
        EXPECT_TRUE(DecodeBinaryDataFromUTF8String(encoded, decoded)) << encoded;
        EXPECT_EQ(decoded, Bytes(plain)) << encoded;
    }
    EXPECT_EQ(EncodeBinaryDataToUTF8String(nullptr, 0), "");
}

TEST(BinaryEncoding, EveryByteValueAtEveryPositionRoundTrips)
{
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    // Each length 0..5 puts each byte value at each place of a three-byte group and its padding.
    for (std::size_t length = 0; length <= 5; ++length) {
        for (int value = 0; value < 256; ++value) {
            std::vector<unsigned char> bytes(length, static_cast<unsigned char>(value));
            for (std::size_t i = 0; i < length; ++i)
                bytes[i] = static_cast<unsigned char>(value + 97 * i);
            const std::string text = EncodeBinaryDataToUTF8String(bytes);
            EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
            std::vector<unsigned char> back;
            ASSERT_TRUE(DecodeBinaryDataFromUTF8String(text, back)) << text;
            ASSERT_EQ(back, bytes) << text;
        }
    }
    std::vector<unsigned char> back;
    const std::string text = EncodeBinaryDataToUTF8String(all.data(), all.size());
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    ASSERT_TRUE(DecodeBinaryDataFromUTF8String(text, back));
    EXPECT_EQ(back, all);
}

struct InvalidCase {
    const char* text;
    const char* decodedSoFar;
};

class BinaryDecodingInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(BinaryDecodingInvalid, FailsAndKeepsWhatCameBeforeTheFault)
{
    std::vector<unsigned char> decoded;
    EXPECT_FALSE(DecodeBinaryDataFromUTF8String(GetParam().text, decoded));
    EXPECT_EQ(decoded, Bytes(GetParam().decodedSoFar));
}

INSTANTIATE_TEST_SUITE_P(Texts, BinaryDecodingInvalid,
                         ::testing::Values(InvalidCase{"Zg", "f"},          // padding missing
                                           InvalidCase{"Zg=", "f"},         // padding short
                                           InvalidCase{"Zm9vY", "foo"},     // a lone character
                                           InvalidCase{"Z===", ""},         // too much padding
                                           InvalidCase{"Zm9v=", "foo"},     // padding after a whole group
                                           InvalidCase{"Zg==Zm8=", "f"},    // data after padding
                                           InvalidCase{"Zm=v", "f"},        // padding inside a group
                                           InvalidCase{"Zm9v!A==", "foo"},  // outside the alphabet
                                           InvalidCase{"Zm9v YmFy", "foo"}, // whitespace is not skipped
                                           InvalidCase{"Zm9\n", "fo"},
                                           InvalidCase{"Zm-_", "f"},       // the URL-safe alphabet is not ours
                                           InvalidCase{"Zm\xC3\xA9=", "f"}, // non-ASCII
                                           InvalidCase{"====", ""}));

} // namespace
