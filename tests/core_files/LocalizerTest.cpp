/*
 * Checks what text Localizer::Get returns for a key, first from the key alone, then with a
 * dictionary loaded, and last while other threads load and clear dictionaries. A key may carry a
 * default text after its first '=', which is used when the dictionary has no entry for the part
 * before it. The dictionary belongs to the whole process and not to an object, so the fixture
 * clears it after each test. Error messages take the same route through the dictionary.
 */
#include "../support/ScratchFolder.h"
#include "../support/UPath.h"

#include <zorcore/Error.h>
#include <zorcore/File.h>
#include <zorcore/Localizer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zorcore;
using zortest::ScratchFolder;
using zortest::U;

namespace {

class LocalizerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.Made()); }
    // Without this a dictionary loaded by one test would still translate keys in the next.
    void TearDown() override { Localizer::ClearDictionary(); }
    const ScratchFolder temp{"zorfiles"};
};

struct KeyCase {
    const char* key;
    const char16_t* expected;
};

// Takes the parameter from WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the one from LocalizerTest.
class LocalizerDefaults : public LocalizerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LocalizerDefaults, ResolvesWithoutADictionary)
{
    EXPECT_EQ(Localizer::Get(GetParam().key), GetParam().expected);
}

// A key with nothing after '=' gives an empty text, while a key with no '=' at all gives the key
// itself. Text that does not start with $$$ comes back whole, even with an '=' in it.
INSTANTIATE_TEST_SUITE_P(
    Keys, LocalizerDefaults,
    ::testing::Values(KeyCase{"$$$/zorcontrolsurfacehost/ListEditor/Title=Control Surfaces", u"Control Surfaces"},
                      KeyCase{"$$$/area/name=a=b", u"a=b"}, // the first '=' ends the key
                      KeyCase{"$$$/area/name=", u""},
                      KeyCase{"$$$/area/name", u"$$$/area/name"},
                      KeyCase{"plain text = not a key", u"plain text = not a key"},
                      KeyCase{"", u""},
                      KeyCase{"$$$/area/umlaut=Ger\xC3\xA4t", u"Ger\u00e4t"}));

TEST_F(LocalizerTest, DictionaryTranslatesKeysItKnows)
{
    // Mixes a byte order mark, both kinds of line end and a last line with none. The expected
    // values show that no carriage return ends up in a text, that the first entry for a key wins
    // and that lines not starting with $$$ are passed over.
    temp.Write("fr.txt", "\xEF\xBB\xBF# comment line\r\n"
                         "$$$/area/title=Surfaces de contr\xC3\xB4le\r\n"
                         "\n"
                         "not a key=ignored\n"
                         "$$$/area/bare=Nu\n"
                         "$$$/area/eq=x=y\n"
                         "$$$/area/title=second entry loses\n"
                         "$$$/area/last=no newline");
    ASSERT_TRUE(Localizer::LoadDictionary(File(U(temp / "fr.txt"))));
    // The lookup uses only the part before '=', so the default in the call need not match anything
    // in the file.
    EXPECT_EQ(Localizer::Get("$$$/area/title=Control Surfaces"), u"Surfaces de contr\u00f4le");
    EXPECT_EQ(Localizer::Get("$$$/area/bare"), u"Nu");
    EXPECT_EQ(Localizer::Get("$$$/area/eq=default"), u"x=y");
    EXPECT_EQ(Localizer::Get("$$$/area/last=default"), u"no newline");
    EXPECT_EQ(Localizer::Get("$$$/area/unknown=Default"), u"Default");
    EXPECT_EQ(Localizer::Get("not a key=ignored"), u"not a key=ignored");

    // A dictionary that cannot be read keeps the current one.
    EXPECT_FALSE(Localizer::LoadDictionary(File(U(temp / "missing.txt"))));
    EXPECT_EQ(Localizer::Get("$$$/area/bare"), u"Nu");

    Localizer::ClearDictionary();
    EXPECT_EQ(Localizer::Get("$$$/area/title=Control Surfaces"), u"Control Surfaces");
}

TEST_F(LocalizerTest, ErrorMessagesAreTranslated)
{
    temp.Write("de.txt", "$$$/zorcore/test/Missing=^1 fehlt.\n");
    ASSERT_TRUE(Localizer::LoadDictionary(File(U(temp / "de.txt"))));
    try {
        // The German text replaces the default first and ^1 is filled in after that, so what()
        // gives "okButton fehlt."
        ThrowError(1, "$$$/zorcore/test/Missing=^1 is missing.", 0, 0, false, u"okButton");
        FAIL() << "no exception";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "okButton fehlt.");
    }
}

TEST_F(LocalizerTest, ReadersRunWhileDictionariesChange)
{
    temp.Write("a.txt", "$$$/area/name=A\n");
    temp.Write("b.txt", "$$$/area/name=B\n");
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop.load()) {
                const UString text = Localizer::Get("$$$/area/name=Default");
                // Default is a valid answer too: it appears before the first load and between a
                // clear and the next load. Anything else would mean that a reader saw a dictionary
                // in the middle of a change.
                if (text != u"A" && text != u"B" && text != u"Default")
                    ++unexpected;
            }
        });
    // Even rounds load b.txt and odd ones a.txt; rounds 0, 7, 14 and so on also clear.
    for (int round = 0; round < 200; ++round) {
        Localizer::LoadDictionary(File(U(temp / (round % 2 ? "a.txt" : "b.txt"))));
        if (round % 7 == 0)
            Localizer::ClearDictionary();
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(unexpected.load(), 0);
}

} // namespace
