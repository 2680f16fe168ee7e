#include "RecordingHandler.h"

#include "../support/ScratchFolder.h"

#include <zorcore/xml/AbstractDocParser.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace zorcore;
using namespace zorcore::xml;

namespace {

namespace fs = std::filesystem;

class XmlParserTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.Made()); }

    std::string Write(const std::string& name, const std::string& bytes) { return scratch_.Write(name, bytes).string(); }

    // Parses the bytes from a file and from memory; both must agree.
    int ParseBoth(const std::string& bytes)
    {
        auto fileParser = GetParser(std::make_unique<RecordingHandler>(log_));
        const int fromFile = fileParser->Parse(UTF8to16(Write("doc.xml", bytes)));
        std::vector<std::string> fileLog;
        fileLog.swap(log_);
        auto memoryParser = GetParser(std::make_unique<RecordingHandler>(log_));
        const int fromMemory = memoryParser->ParseBytes(bytes);
        EXPECT_EQ(fromFile, fromMemory);
        EXPECT_EQ(fileLog, log_);
        if (fromFile != kParseOK) {
            EXPECT_FALSE(fileParser->GetErrorText().empty());
        }
        return fromFile;
    }

    const zortest::ScratchFolder scratch_{"zor-xml"};
    std::vector<std::string> log_;
};

TEST_F(XmlParserTest, ReportsEventsInDocumentOrder)
{
    const std::string doc = "<?xml version='1.0'?>\n"
                            "<!-- head -->\n"
                            "<root a='1' b=\"x &amp; &lt;y&gt; &apos;&quot;\">"
                            "t1<child id='c'/>t2 &#x263A;<![CDATA[<raw>&]]>"
                            "<Gr\xC3\xBC\xC3\x9F" " k='\xE6\xB7\xB7'>\xF0\x9F\x8E\xB9</Gr\xC3\xBC\xC3\x9F>"
                            "</root>\n";
    ASSERT_EQ(ParseBoth(doc), kParseOK);
    const std::vector<std::string> expected = {
        "doc",
        "comment: head ",
        "<root a=1 b=x & <y> '\"",
        "text:t1",
        "<child id=c",
        ">child",
        "text:t2 \xE2\x98\xBA",
        "cdata[",
        "text:<raw>&",
        "]cdata",
        "<Gr\xC3\xBC\xC3\x9F k=\xE6\xB7\xB7",
        "text:\xF0\x9F\x8E\xB9",
        ">Gr\xC3\xBC\xC3\x9F",
        ">root",
        "/doc",
    };
    EXPECT_EQ(log_, expected);
}

TEST_F(XmlParserTest, AdjacentTextArrivesAsOneCall)
{
    // expat reports text piecewise around references and line ends.
    std::string text, expected;
    for (int i = 0; i < 5000; ++i) {
        text += "ab&amp;&#x263A;\r\n";
        expected += "ab&\xE2\x98\xBA\n";
    }
    ASSERT_EQ(ParseBoth("<r>" + text + "<e/>tail</r>"), kParseOK);
    ASSERT_EQ(log_.size(), 8u);
    EXPECT_EQ(log_[2], "text:" + expected);
    EXPECT_EQ(log_[5], "text:tail");
}

TEST_F(XmlParserTest, AcceptsUtf16DocumentWithByteOrderMark)
{
    const std::u16string doc = u"\uFEFF<r v='\u00E9'/>";
    const std::string bytes(reinterpret_cast<const char*>(doc.data()), doc.size() * 2);
    ASSERT_EQ(ParseBoth(bytes), kParseOK);
    EXPECT_EQ(log_[1], "<r v=\xC3\xA9");
}

TEST_F(XmlParserTest, NamespaceAwareParserSplitsNamesAndReportsMappings)
{
    auto parser = GetParser(std::make_unique<RecordingHandler>(log_), true);
    ASSERT_EQ(parser->ParseBytes("<a xmlns='urn:d' xmlns:p='urn:p'><p:b p:x='1' y='2'/></a>"), kParseOK);
    const std::vector<std::string> expected = {
        "doc", "ns+=urn:d", "ns+p=urn:p", "<{urn:d}a", "<{urn:p}b y=2 {urn:p}x=1", ">{urn:p}b", ">{urn:d}a",
        "ns-p", "ns-", "/doc",
    };
    EXPECT_EQ(log_, expected);
}

TEST_F(XmlParserTest, AcceptsNestingUpToTheLimit)
{
    std::string doc;
    for (std::size_t i = 0; i < kMaxElementDepth; ++i)
        doc += "<e>";
    for (std::size_t i = 0; i < kMaxElementDepth; ++i)
        doc += "</e>";
    EXPECT_EQ(ParseBoth(doc), kParseOK);
}

struct HostileCase {
    const char* name;
    std::string document;
    int result;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}


std::string Nested(std::size_t depth)
{
    std::string doc;
    for (std::size_t i = 0; i < depth; ++i)
        doc += "<e>";
    for (std::size_t i = 0; i < depth; ++i)
        doc += "</e>";
    return doc;
}

std::string EntityBomb()
{
    std::string doc = "<?xml version='1.0'?><!DOCTYPE b [<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        doc += "<!ENTITY l" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j)
            doc += "&l" + std::to_string(i - 1) + ";";
        doc += "'>";
    }
    return doc + "]><b>&l9;</b>";
}

class HostileDocument : public XmlParserTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileDocument, FailsWithoutEndingTheDocument)
{
    EXPECT_EQ(ParseBoth(GetParam().document), GetParam().result);
    EXPECT_TRUE(std::find(log_.begin(), log_.end(), "/doc") == log_.end());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileDocument,
    ::testing::Values(HostileCase{"empty", "", kParseMalformed},
                      HostileCase{"whitespace", " \n\t", kParseMalformed},
                      HostileCase{"declaration_only", "<?xml version='1.0'?>\n", kParseMalformed},
                      HostileCase{"truncated_in_tag", "<r><button id='1'/><butt", kParseMalformed},
                      HostileCase{"truncated_in_attribute", "<r><b id='1", kParseMalformed},
                      HostileCase{"unclosed_root", "<r><b/>", kParseMalformed},
                      HostileCase{"mismatched", "<r><b></r></b>", kParseMalformed},
                      HostileCase{"two_roots", "<r/><r/>", kParseMalformed},
                      HostileCase{"not_xml", "just some text", kParseMalformed},
                      HostileCase{"binary", std::string("\x00\xFF\xFE\x01<r/>", 8), kParseMalformed},
                      HostileCase{"invalid_utf8", "<r a='\xC3\x28'/>", kParseMalformed},
                      HostileCase{"undefined_entity", "<r>&nope;</r>", kParseMalformed},
                      HostileCase{"deep_nesting", Nested(100000), kParseTooDeep},
                      HostileCase{"one_past_limit", Nested(kMaxElementDepth + 1), kParseTooDeep},
                      HostileCase{"entity_bomb", EntityBomb(), kParseForbiddenEntity},
                      HostileCase{"internal_entity", "<!DOCTYPE r [<!ENTITY x 'y'>]><r>&x;</r>",
                                  kParseForbiddenEntity},
                      HostileCase{"unused_entity_declaration", "<!DOCTYPE r [<!ENTITY x 'y'>]><r/>",
                                  kParseForbiddenEntity},
                      // expat would drop the unresolved reference and hand over a="12" as a success.
                      HostileCase{"external_subset_entity_in_attribute", "<!DOCTYPE r SYSTEM 'r.dtd'><r a='1&e;2'/>",
                                  kParseForbiddenEntity},
                      HostileCase{"external_subset", "<!DOCTYPE r PUBLIC '-//x//y' 'r.dtd'><r/>",
                                  kParseForbiddenEntity},
                      HostileCase{"parameter_entity_reference_entity_in_attribute",
                                  "<!DOCTYPE r [ %p; ]><r a='1&e;2'/>", kParseForbiddenEntity}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XmlParserTest, NeverReadsLocalFilesThroughEntities)
{
    const std::string secret = Write("secret.txt", "TOPSECRET");
    const std::string dtd = Write("secret.dtd", "<!ENTITY s 'TOPSECRET'>");
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY s SYSTEM 'file://" + secret + "'>]><r>&s;</r>",
        "<!DOCTYPE r [<!ENTITY s SYSTEM '" + secret + "'>]><r a='1'>&s;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtd + "'> %p;]><r>&s;</r>",
        "<!DOCTYPE r SYSTEM '" + dtd + "'><r>&s;</r>",
    };
    for (const auto& doc : documents) {
        SCOPED_TRACE(doc);
        log_.clear();
        EXPECT_NE(ParseBoth(doc), kParseOK);
        for (const auto& event : log_)
            EXPECT_EQ(event.find("TOPSECRET"), std::string::npos);
    }
}

TEST_F(XmlParserTest, UnreadableSourcesFailAtOnce)
{
    auto parser = GetParser(std::make_unique<RecordingHandler>(log_));
    EXPECT_EQ(parser->Parse(UTF8to16((scratch_ / "missing.xml").string())), kParseUnreadable);
    EXPECT_EQ(parser->Parse(UTF8to16(scratch_.Path().string())), kParseUnreadable);
    // A FIFO with no writer would block a plain open.
    const std::string fifo = (scratch_ / "pipe.xml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(parser->Parse(UTF8to16(fifo)), kParseUnreadable);
    EXPECT_TRUE(log_.empty());
}

class ThrowingHandler : public AbstractParseHandler {
public:
    void StartElement(const UString& name, const AttributeMap&) override
    {
        if (name == u"bad")
            throw std::runtime_error("handler refused");
        ++elements;
    }
    void EndDocument() override { ended = true; }
    int elements = 0;
    bool ended = false;
};

TEST_F(XmlParserTest, HandlerExceptionStopsTheParseAndReachesTheCaller)
{
    auto parser = GetParser(std::make_unique<ThrowingHandler>());
    auto& handler = static_cast<ThrowingHandler&>(parser->GetHandler());
    EXPECT_THROW(parser->ParseBytes("<r><a/><bad/><a/><a/></r>"), std::runtime_error);
    EXPECT_EQ(handler.elements, 2);
    EXPECT_FALSE(handler.ended);
    // The parser stays usable for the next document.
    EXPECT_EQ(parser->Parse(UTF8to16(Write("ok.xml", "<r/>"))), kParseOK);
    EXPECT_TRUE(handler.ended);
    EXPECT_TRUE(parser->GetErrorText().empty());
}

TEST(XmlGetParser, RefusesNullHandler)
{
    EXPECT_THROW(GetParser(nullptr), std::invalid_argument);
}

} // namespace
