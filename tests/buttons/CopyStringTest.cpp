#include <zorcontrolsurfacehost/CopyString.h>

#include <gtest/gtest.h>

using zorcontrolsurfacehost::utility::CopyString;

namespace {

struct CopyCase {
    const char* name;
    std::u16string source;
    std::uint32_t maxLength;
    bool asciiOnly;
    std::u16string expected;
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}


class CopyStringCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyStringCases, ReplacesTheDestination)
{
    const auto& c = GetParam();
    std::u16string destination = u"old content";
    CopyString(c.source, c.maxLength, c.asciiOnly, destination);
    EXPECT_EQ(destination, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyStringCases,
    ::testing::Values(CopyCase{"degree_ascii_fits", u"Temp21\u00B0", 10, true, u"Temp21 "},
                      CopyCase{"degree_ascii_cut", u"Temp21\u00B0", 6, true, u"Temp21"},
                      CopyCase{"degree_kept", u"Temp21\u00B0", 10, false, u"Temp21\u00B0"},
                      CopyCase{"degree_kept_cut", u"Temp21\u00B0C", 7, false, u"Temp21\u00B0"},
                      CopyCase{"non_ascii_marks", u"Gr\u00FC\u00DF\u007F", 20, true, u"Gr??\u007F"},
                      CopyCase{"astral_is_two_marks", u"a\U0001F3B9b", 20, true, u"a??b"},
                      CopyCase{"max_zero", u"Play", 0, false, u""},
                      CopyCase{"empty_source", u"", 5, true, u""},
                      CopyCase{"exact_length", u"Stop", 4, false, u"Stop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyString, SourceMayBeTheDestination)
{
    std::u16string text = u"Rec\u00B0rding";
    CopyString(text, 5, true, text);
    EXPECT_EQ(text, u"Rec r");
}

} // namespace
