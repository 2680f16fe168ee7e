#include "RecordingHandler.h"

#include <zorcore/xml/AbstractDocParser.h>
#include <zorcore/xml/XMLUtils.h>

#include <gtest/gtest.h>

using namespace zorcore;
using zorcore::xml::utils::EncodeReservedCharacters;

namespace {

struct EncodeCase {
    const char* name;
    std::string input;
    std::string encoded;
    std::string readBack; // what an attribute with the encoded value parses to
};

void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}


class EncodeReserved : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeReserved, EncodesAndParsesBackInBothQuoteStyles)
{
    const auto& c = GetParam();
    EXPECT_EQ(EncodeReservedCharacters(c.input), c.encoded);
    for (const char quote : {'\'', '"'}) {
        std::vector<std::string> log;
        auto parser = xml::GetParser(std::make_unique<RecordingHandler>(log));
        const std::string doc = std::string("<r v=") + quote + c.encoded + quote + ">" + c.encoded + "</r>";
        ASSERT_EQ(parser->ParseBytes(doc), xml::kParseOK) << doc;
        EXPECT_EQ(log.at(1), "<r v=" + c.readBack);
        if (!c.readBack.empty()) {
            EXPECT_EQ(log.at(2), "text:" + c.readBack);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeReserved,
    ::testing::Values(
        EncodeCase{"empty", "", "", ""},
        EncodeCase{"plain", "Play 1", "Play 1", "Play 1"},
        EncodeCase{"reserved", "a&b<c>d'e\"f", "a&amp;b&lt;c&gt;d&apos;e&quot;f", "a&b<c>d'e\"f"},
        EncodeCase{"already_escaped_text", "&amp;", "&amp;amp;", "&amp;"},
        EncodeCase{"utf8_kept", "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB9", "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB9",
                   "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB9"},
        EncodeCase{"whitespace_controls", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d", "a\tb\nc\rd"},
        EncodeCase{"other_controls", std::string("a\x01z\x1F", 4) + std::string(1, '\0'),
                   "a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD", "a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD"},
        EncodeCase{"noncharacters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD",
                   "\xEF\xBF\xBD\xEF\xBF\xBD"},
        EncodeCase{"malformed_utf8", "a\xC3(", "a\xEF\xBF\xBD(", "a\xEF\xBF\xBD("}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
