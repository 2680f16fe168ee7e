/*
 * Checks the XML form of PropList, from strings in memory up to files on disk. The round-trip
 * tests write a list, parse the text and compare both lists with PropList's own equality, so
 * order, types and float bits count. Others feed handmade documents to the reader, which must
 * either return the whole list or throw Error. The last group saves into a scratch folder and
 * injects write failures to show that the previous file survives. The injector is not tied to one
 * object, so the fixture clears it after each test.
 */
#include "../support/ScratchFolder.h"
#include "../support/UPath.h"

#include <zorcore/Error.h>
#include <zorcore/PropList.h>
#include <zorcore/SafeSave.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

using namespace zorcore;
namespace fs = std::filesystem;

namespace {

// Passes the length along, so a NUL byte inside the text does not end it early.
PropList Read(const std::string& text) { return ReadPropList(text.data(), text.size()); }

PropList RoundTrip(const PropList& list) { return Read(WritePropListToString(list)); }

// The pairs go in unescaped, so a case can pass broken markup as easily as valid pairs.
std::string Doc(const std::string& pairs)
{
    return "<?xml version='1.0' encoding='UTF-8'?><prop.map version='4'><prop.list>" + pairs +
           "</prop.list></prop.map>";
}

// The key is not escaped either: it may contain references or even elements. The value is complete
// markup with its own tags.
std::string Pair(const std::string& key, const std::string& value)
{
    return "<prop.pair><key>" + key + "</key>" + value + "</prop.pair>";
}

// Texts that must come back exactly, as keys, UTF-8 strings and UTF-16 strings.
struct TextCase {
    // Becomes part of the gtest test name, so it must be unique and consist of letters and digits.
    const char* name;
    std::string utf8;
};

// The literals in "controls" are split because a hex escape takes in any hex digit that follows,
// and the b after 01 would join it. Eight written bytes plus the literal's closing NUL give the
// length 9; in "nul", 6 + 1 + 5 gives 12. The lookalike entries catch a mix-up of plain and
// encoded text: 00ff must come back as four characters, not two bytes.
const TextCase kTexts[] = {
    {"empty", ""},
    {"reserved", "<a href=\"x\">&amp; 'q' ]]> &#38; &lt;</a>"},
    {"outerSpaces", "  padded\t "},
    {"onlySpaces", "   "},
    {"newlines", "line1\nline2\r\nline3\rend\n"},
    {"nonAscii", "caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 \xef\xbf\xbd"},
    {"controls", std::string("a\x01" "b\x1f" "c\x7f" "\x0b\x0c", 9)},
    {"nul", std::string("before\0after", 12)},
    {"nonCharacters", "\xef\xbf\xbe\xef\xbf\xbf"}, // U+FFFE, U+FFFF
    {"hexLookalike", "00ff"},
    {"entityLookalike", "&lt;&#0;&unknown;"},
};

class TextRoundTrip : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoundTrip, KeyStringAndUStringComeBackExactly)
{
    const std::string& text = GetParam().utf8;
    PropList p;
    p.SetString(text, text);
    // A key holds one value, so the UTF-16 variant goes into a nested list; in p itself it would
    // replace the UTF-8 string.
    p.CreateList("nested")->SetUString(text, UTF8to16(text));
    const PropList back = RoundTrip(p);
    EXPECT_EQ(back, p);
    std::string s;
    ASSERT_TRUE(back.GetString(text, s));
    EXPECT_EQ(s, text);
    UString u;
    ASSERT_TRUE(back.GetList("nested")->GetUString(text, u));
    EXPECT_EQ(u, UTF8to16(text));
}

INSTANTIATE_TEST_SUITE_P(Texts, TextRoundTrip, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PropListXml, TextsXmlCannotCarryRoundTripExactly)
{
    PropList p;
    // Not valid UTF-8: 0xFF cannot occur in it, and the final 0xC3 lacks its second byte. The key
    // below spells a slash in two bytes instead of one, and the value after it spells the
    // surrogate U+D800 in three.
    p.SetString("badUtf8", "\xff\xfe ok \xc3");
    p.SetString("\xc0\xaf overlong key", "v");
    p.SetString("encodedSurrogate", "\xed\xa0\x80");
    // Surrogates are built from numbers because a universal character name may not denote one.
    // Unpaired or reversed they are no character XML could carry, while the proper pair for
    // U+1F600 stays readable.
    p.SetUString("loneHigh", UString(u"a") + char16_t(0xD800) + u"b");
    p.SetUString("loneLow", UString(1, char16_t(0xDC00)));
    p.SetUString("reversedPair", UString{char16_t(0xDE00), char16_t(0xD83D)});
    p.SetUString("pair", u"\U0001F600");
    p.SetUString("control", u"\u0001\uFFFF");
    const std::string text = WritePropListToString(p);
    // Plain text stays plain; only what XML cannot hold is hex.
    EXPECT_NE(text.find("<ustring>\xf0\x9f\x98\x80</ustring>"), std::string::npos);
    EXPECT_EQ(Read(text), p);
}

TEST(PropListXml, NumbersAndBoolsRoundTripExactly)
{
    // Values that a careless decimal form would damage: 0.1 has no exact binary form, denorm_min
    // lies far below the normal range, and -0.0 differs from 0.0 in its sign bit alone. 16777217
    // is 2^24 + 1 and becomes 16777216 as a float.
    const float floats[] = {0.0f,
                            -0.0f,
                            1.5f,
                            0.1f,
                            -123456.789f,
                            16777217.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::epsilon(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    PropList p;
    for (std::size_t i = 0; i < std::size(floats); ++i)
        p.SetFloat("f" + std::to_string(i), floats[i]);
    p.SetUInt32("zero", 0);
    p.SetUInt32("max", std::numeric_limits<std::uint32_t>::max());
    p.SetBool("yes", true);
    p.SetBool("no", false);
    p.CreateList("empty");
    EXPECT_EQ(RoundTrip(p), p); // float equality is bitwise

    // Kept apart because the check asks for some NaN to come back, not for the same bits, which
    // list equality would demand.
    PropList nan;
    nan.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    float v = 0;
    ASSERT_TRUE(RoundTrip(nan).GetFloat("nan", v));
    EXPECT_TRUE(std::isnan(v));
}

TEST(PropListXml, NestedListsKeepOrderAndShape)
{
    PropList p;
    p.SetUInt32("SettingsVersion", 1);
    PropList* plugins = p.CreateList("PluginList");
    // Counts down so that insertion order, dev9 to dev0, is the reverse of sorted order; sorting
    // the keys anywhere on the way would fail the test.
    for (int i = 9; i >= 0; --i) {
        PropList* entry = plugins->CreateList("/opt/plug-ins/dev" + std::to_string(i) + ".mcsrf");
        entry->SetUString("ID", u"com.example.dev" + UTF8to16(std::to_string(i)));
        entry->SetUString("Name", u"Device \u00e9");
        entry->CreateList("deeper")->CreateList("deepest")->SetBool("leaf", true);
    }
    p.SetString("after", "last");
    const PropList back = RoundTrip(p);
    EXPECT_EQ(back, p);
    EXPECT_EQ(back.Keys(), p.Keys());
    EXPECT_EQ(back.GetList("PluginList")->Keys(), plugins->Keys());
    // Writing is deterministic: the same list gives the same text.
    EXPECT_EQ(WritePropListToString(back), WritePropListToString(p));
}

TEST(PropListXml, WritesTheDocumentedForm)
{
    PropList p;
    p.SetUInt32("n", 7);
    p.SetUString("u", u"x");
    p.SetString("s", "y");
    p.SetFloat("f", 0.5f);
    p.SetBool("t", true);
    p.SetBool("b", false);
    p.CreateList("l");
    // Looks for fragments instead of the full text, so layout may change, but element names,
    // attributes and number forms may not.
    const std::string text = WritePropListToString(p);
    for (const char* part : {"<prop.map version='4'>", "<key>n</key>", "<int type='unsigned' size='32'>7</int>",
                             "<ustring>x</ustring>", "<string>y</string>", "<float>0.5</float>", "<true/>",
                             "<false/>", "<prop.list/>"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // With position 0, rfind can match at the very start alone, so this means "starts with".
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
}

// Documents written by hand (or by another tool) that are well-formed and mean one list.
TEST(PropListXml, ReadsHandWrittenVariants)
{
    struct Case {
        const char* name;
        std::string doc;
        std::function<void(const PropList&)> check;
    };
    // Shows what the reader must accept: no XML declaration, either quote style, an int without
    // type and size, spaces around numbers, and upper-case hex digits.
    const Case cases[] = {
        {"noDeclarationDoubleQuotes",
         "<prop.map version=\"4\"><prop.list><prop.pair><key>k</key><int>5</int></prop.pair></prop.list></prop.map>",
         [](const PropList& p) {
             std::uint32_t v = 0;
             EXPECT_TRUE(p.GetUInt32("k", v));
             EXPECT_EQ(v, 5u);
         }},
        {"commentsAndWhitespace",
         "<!-- settings -->\n<prop.map version='4'>\n <!-- c -->\n <prop.list>\n  <prop.pair>\n   <key>k</key>\n"
         "   <int type='unsigned' size='32'>\n 42 \n</int>\n  </prop.pair>\n </prop.list>\n</prop.map>\n",
         [](const PropList& p) {
             std::uint32_t v = 0;
             EXPECT_TRUE(p.GetUInt32("k", v));
             EXPECT_EQ(v, 42u);
         }},
        {"cdataAndReferences",
         Doc(Pair("a&amp;b", "<string><![CDATA[<raw> & ]]>&#x263A;&#65;</string>")),
         [](const PropList& p) {
             std::string s;
             EXPECT_TRUE(p.GetString("a&b", s));
             // Three pieces join into one string: the raw CDATA text, U+263A as three UTF-8 bytes,
             // and character 65. The literal is split because A is a hex digit and would join the
             // escape before it.
             EXPECT_EQ(s, "<raw> & \xe2\x98\xba" "A");
         }},
        {"emptyMap", "<prop.map version='4'/>", [](const PropList& p) { EXPECT_TRUE(p.Empty()); }},
        {"emptyList", Doc(""), [](const PropList& p) { EXPECT_TRUE(p.Empty()); }},
        {"emptyValues", Doc(Pair("", "<string/>") + Pair("u", "<ustring></ustring>")),
         [](const PropList& p) {
             // Preset to x, so an empty result proves that the getter wrote it.
             std::string s = "x";
             UString u = u"x";
             EXPECT_TRUE(p.GetString("", s));
             EXPECT_TRUE(p.GetUString("u", u));
             EXPECT_TRUE(s.empty());
             EXPECT_TRUE(u.empty());
         }},
        {"boolsWithSpace", Doc(Pair("t", "<true> </true>") + Pair("f", "<false\n/>")),
         [](const PropList& p) {
             bool t = false, f = true;
             EXPECT_TRUE(p.GetBool("t", t));
             EXPECT_TRUE(p.GetBool("f", f));
             EXPECT_TRUE(t);
             EXPECT_FALSE(f);
         }},
        {"floatForms", Doc(Pair("a", "<float>1e3</float>") + Pair("b", "<float> -2.5E-1 </float>")),
         [](const PropList& p) {
             float a = 0, b = 0;
             EXPECT_TRUE(p.GetFloat("a", a));
             EXPECT_TRUE(p.GetFloat("b", b));
             // 1000 and -0.25 are exact in binary, so plain equality is enough.
             EXPECT_EQ(a, 1000.0f);
             EXPECT_EQ(b, -0.25f);
         }},
        {"upperCaseHex", Doc(Pair("k", "<string encoding='hex'>4A6B</string>")),
         [](const PropList& p) {
             std::string s;
             EXPECT_TRUE(p.GetString("k", s));
             // Two digits make one byte: 4A is J and 6B is k.
             EXPECT_EQ(s, "Jk");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PropList p;
        // If parsing throws, the test ends here and check does not run on an unfilled list.
        ASSERT_NO_THROW(p = Read(c.doc));
        c.check(p);
    }
}

// The depth counts the lists below the top one, which Doc adds.
std::string Nested(std::size_t depth)
{
    std::string open, close;
    for (std::size_t i = 0; i < depth; ++i) {
        open += "<prop.pair><key>k</key><prop.list>";
        close += "</prop.list></prop.pair>";
    }
    return Doc(open + close);
}

// Every document here must throw zorcore::Error: no partial list, no crash, no hang.
TEST(PropListXml, RejectsMalformedAndHostileDocuments)
{
    // Opens 100000 elements and closes none. A parser that recursed for each element could exhaust
    // the stack before it noticed the missing end tags.
    const std::string deepElements = [] {
        std::string s = "<prop.map version='4'><prop.list><prop.pair><key>k</key><string>";
        for (int i = 0; i < 100000; ++i)
            s += "<a>";
        return s;
    }();
    // Each entity from l1 on names the one before it ten times: l1 is 10 copies of lol, l2 is 100,
    // and l9 would be 10^9 copies, about 3 GB. The document must be refused without building that
    // text.
    const std::string laughs = [] {
        std::string s = "<?xml version='1.0'?><!DOCTYPE prop.map [<!ENTITY l0 'lol'>";
        for (int i = 1; i < 10; ++i)
            s += "<!ENTITY l" + std::to_string(i) + " '" + [&] {
                std::string r;
                for (int k = 0; k < 10; ++k)
                    r += "&l" + std::to_string(i - 1) + ";";
                return r;
            }() + "'>";
        return s + "]>" + "<prop.map version='4'><prop.list>" + Pair("k", "<string>&l9;</string>") +
               "</prop.list></prop.map>";
    }();
    // Some entries sit just past a limit: 4294967296 is 2^32, one above the largest UInt32, and
    // 1e50 exceeds the float maximum of about 3.4e38. Hex needs two digits per byte and four per
    // UTF-16 unit, so 00410 has one too many. Doc's opening takes 71 characters, so the cut at 80
    // leaves nine characters of the first pair's start tag. The binary entry states its length
    // because it begins with a NUL.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"whitespace", " \n\t"},
        {"notXml", "this is not xml"},
        {"binary", std::string("\x00\x01\x02\xff", 4)},
        {"invalidUtf8", Doc(Pair("k", "<string>\xff</string>"))},
        {"rawControl", Doc(Pair("k", "<string>\x01</string>"))},
        {"forbiddenCharRef", Doc(Pair("k", "<string>&#1;</string>"))},
        {"wrongRoot", "<plist version='4'><prop.list/></plist>"},
        {"noVersion", "<prop.map><prop.list/></prop.map>"},
        {"otherVersion", "<prop.map version='3'><prop.list/></prop.map>"},
        {"twoLists", "<prop.map version='4'><prop.list/><prop.list/></prop.map>"},
        {"pairInMap", "<prop.map version='4'><prop.pair/></prop.map>"},
        {"textInList", Doc("loose text")},
        {"textInPair", Doc("<prop.pair>x<key>k</key><true/></prop.pair>")},
        {"junkAfterRoot", Doc("") + "<prop.map version='4'/>"},
        {"pairWithoutKey", Doc("<prop.pair><true/></prop.pair>")},
        {"pairWithoutValue", Doc("<prop.pair><key>k</key></prop.pair>")},
        {"emptyPair", Doc("<prop.pair/>")},
        {"twoValues", Doc(Pair("k", "<true/><false/>"))},
        {"twoKeys", Doc(Pair("k", "<key>j</key><true/>"))},
        {"duplicateKey", Doc(Pair("k", "<true/>") + Pair("k", "<false/>"))},
        {"unknownValue", Doc(Pair("k", "<date>2026-01-01</date>"))},
        {"elementInValue", Doc(Pair("k", "<string>a<b/>c</string>"))},
        {"elementInKey", Doc(Pair("<i>k</i>", "<true/>"))},
        {"textInBool", Doc(Pair("k", "<true>yes</true>"))},
        {"signedInt", Doc(Pair("k", "<int type='signed' size='32'>1</int>"))},
        {"int64", Doc(Pair("k", "<int type='unsigned' size='64'>1</int>"))},
        {"intEmpty", Doc(Pair("k", "<int></int>"))},
        {"intWord", Doc(Pair("k", "<int>abc</int>"))},
        {"intNegative", Doc(Pair("k", "<int>-1</int>"))},
        {"intPlus", Doc(Pair("k", "<int>+1</int>"))},
        {"intOverflow", Doc(Pair("k", "<int>4294967296</int>"))},
        {"intFraction", Doc(Pair("k", "<int>1.5</int>"))},
        {"intHex", Doc(Pair("k", "<int>0x10</int>"))},
        {"intInnerSpace", Doc(Pair("k", "<int>1 2</int>"))},
        {"floatEmpty", Doc(Pair("k", "<float> </float>"))},
        {"floatWord", Doc(Pair("k", "<float>abc</float>"))},
        {"floatSuffix", Doc(Pair("k", "<float>1.5f</float>"))},
        {"floatComma", Doc(Pair("k", "<float>1,5</float>"))},
        {"floatOverflow", Doc(Pair("k", "<float>1e50</float>"))},
        {"hexOdd", Doc(Pair("k", "<string encoding='hex'>abc</string>"))},
        {"hexDigit", Doc(Pair("k", "<string encoding='hex'>zz</string>"))},
        {"hexUStringLength", Doc(Pair("k", "<ustring encoding='hex'>00410</ustring>"))},
        {"hexKeyOdd", Doc("<prop.pair><key encoding='hex'>4</key><true/></prop.pair>")},
        {"unknownEncoding", Doc(Pair("k", "<string encoding='base64'>QQ==</string>"))},
        {"truncatedMidElement", Doc(Pair("k", "<string>abc")).substr(0, 80)},
        {"unclosedRoot", "<prop.map version='4'><prop.list>"},
        {"undefinedEntity", Doc(Pair("k", "<string>&e;</string>"))},
        {"billionLaughs", laughs},
        {"externalEntity", "<!DOCTYPE prop.map [<!ENTITY e SYSTEM 'file:///etc/hostname'>]>" +
                               Doc(Pair("k", "<string>&e;</string>"))},
        {"externalDtd", "<!DOCTYPE prop.map SYSTEM 'file:///etc/hostname'>" + Doc("")},
        {"emptyDoctype", "<!DOCTYPE prop.map>" + Doc("")},
        {"deepLists", Nested(100000)},
        {"deepElements", deepElements},
    };
    for (const auto& [name, doc] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Read(doc), Error);
    }
    // A null pointer is refused with length 0, like the empty text, and with length 10, where
    // nothing may be read through it.
    EXPECT_THROW(ReadPropList(nullptr, 0), Error);
    EXPECT_THROW(ReadPropList(nullptr, 10), Error);
}

TEST(PropListXml, EveryTruncationOfAValidDocumentIsRejected)
{
    PropList p;
    p.SetUInt32("n", 1);
    // The ampersand is escaped in the output, so some cuts fall inside a reference.
    p.SetString("s", "text & more");
    p.CreateList("l")->SetFloat("f", 2.5f);
    p.SetBool("b", true);
    const std::string text = WritePropListToString(p);
    // Whatever follows the last closing bracket, such as a line break, is not needed for a
    // complete document. Any shorter prefix lacks at least that bracket.
    const std::size_t complete = text.rfind('>') + 1;
    for (std::size_t n = 0; n < complete; ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(ReadPropList(text.data(), n), Error);
    }
    EXPECT_EQ(ReadPropList(text.data(), complete), p);
}

TEST(PropListXml, NestingLimitIsTheSameForReadingAndWriting)
{
    // Counts the lists below the top one: 256 pass and 257 fail. Nested and deep both count this
    // way, so one number serves both directions.
    const std::size_t limit = 256;
    EXPECT_NO_THROW(Read(Nested(limit)));
    EXPECT_THROW(Read(Nested(limit + 1)), Error);

    // The pointer moves to the newest list after each step, so every CreateList adds one level.
    auto deep = [](std::size_t depth) {
        PropList root;
        PropList* at = &root;
        for (std::size_t i = 0; i < depth; ++i)
            at = at->CreateList("k");
        return root;
    };
    const PropList atLimit = deep(limit);
    EXPECT_EQ(RoundTrip(atLimit), atLimit);
    // A tree the reader would refuse is not written: it would lose the whole file next time.
    EXPECT_THROW(WritePropListToString(deep(limit + 1)), Error);
}

TEST(PropListXml, ErrorsCarryAReadableMessage)
{
    try {
        Read(Doc(Pair("k", "<int>nope</int>")));
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "no exception";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("integer"), std::string::npos) << e.what();
        EXPECT_EQ(e.Code1(), 1); // line
    }
}

class PropListSave : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works in a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(scratch_.Made()); }
    // The injected function can hold references to a test's locals, so it must go even when an
    // assertion ends the test early.
    void TearDown() override { FileUtils::SetWriteFaultInjector(nullptr); }
    File FileNamed(const std::string& name) const { return File(zortest::U(scratch_ / name)); }

    const zortest::ScratchFolder scratch_{"proplist"};
};

TEST_F(PropListSave, WritesAFileThatReadsBackAndThatXmllintAccepts)
{
    PropList p;
    for (const auto& c : kTexts) {
        // The prefix and name keep this key apart from the list's key below, and the text at the
        // end puts the awkward characters into a key too.
        p.SetString(std::string("s.") + c.name + c.utf8, c.utf8);
        p.CreateList(c.name)->SetUString(c.utf8, UTF8to16(c.utf8));
    }
    // Plain XML text cannot hold these two values, so xmllint sees the hex form as well.
    p.SetString("badUtf8", "\xff");
    p.SetUString("lone", UString(1, char16_t(0xD800)));
    p.SetFloat("f", -0.0f);
    p.SetUInt32("n", 12);
    const File file = FileNamed("Settings.xml");
    SavePropList(p, file);
    const std::string text = scratch_.Read("Settings.xml");
    EXPECT_EQ(text, WritePropListToString(p));
    EXPECT_EQ(ReadPropList(text.data(), text.size()), p);
    EXPECT_EQ(scratch_.Listing().size(), 1u); // no temporary file left

    // An independent parser is asked because the reader and writer here could agree on the same
    // mistake.
    const std::string cmd = "xmllint --noout '" + (scratch_ / "Settings.xml").string() + "' 2>&1";
    // A missing xmllint fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_EQ(std::system("command -v xmllint >/dev/null"), 0) << "xmllint (libxml2-utils) is needed";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(PropListSave, AFailedSaveThrowsAndLeavesThePreviousFileAsItWas)
{
    PropList before;
    before.SetUString("v", u"old");
    const File file = FileNamed("Settings.xml");
    SavePropList(before, file);
    const std::string oldBytes = scratch_.Read("Settings.xml");

    PropList after;
    after.SetUString("v", u"new");
    int calls = 0;
    for (int failAt : {1, 2}) { // the temporary file's write, then the commit
        SCOPED_TRACE(failAt);
        // Restarts the count for each save: in the first round call 1 throws, in the second call 1
        // passes and call 2 throws.
        calls = 0;
        FileUtils::SetWriteFaultInjector([&](const UString&) {
            if (++calls == failAt)
                throw std::runtime_error("disk full");
        });
        // The injector throws a runtime_error, yet the caller must see Error, so the save has to
        // translate it.
        EXPECT_THROW(SavePropList(after, file), Error);
        EXPECT_EQ(scratch_.Read("Settings.xml"), oldBytes);
        EXPECT_EQ(scratch_.Listing().size(), 1u);
    }
    // The function refers to failAt, whose loop has ended, so it must be removed before the next
    // save.
    FileUtils::SetWriteFaultInjector(nullptr);

    // A list that cannot be written does not touch the file either.
    PropList tooDeep;
    PropList* at = &tooDeep;
    // 300 levels exceed the nesting limit of 256, so producing the text fails.
    for (int i = 0; i < 300; ++i)
        at = at->CreateList("k");
    EXPECT_THROW(SavePropList(tooDeep, file), Error);
    EXPECT_EQ(scratch_.Read("Settings.xml"), oldBytes);

    // The same save now succeeds, so the failed attempts left nothing that blocks a later one.
    SavePropList(after, file);
    const std::string newBytes = scratch_.Read("Settings.xml");
    EXPECT_EQ(ReadPropList(newBytes.data(), newBytes.size()), after);
}

TEST_F(PropListSave, SavingIntoAMissingFolderThrows)
{
    PropList p;
    p.SetBool("b", true);
    // The subfolder was not created, and saving must report that instead of making it.
    EXPECT_THROW(SavePropList(p, FileNamed("missing/x.xml")), Error);
}

} // namespace
