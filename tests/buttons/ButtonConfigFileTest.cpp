#include "../support/ScratchFolder.h"
#include "../support/UPath.h"

#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorcore/Error.h>
#include <zorcore/File.h>
#include <zorcore/SafeSave.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace zorcontrolsurfacehost;
using zorcore::UString;

namespace {

namespace fs = std::filesystem;

class ButtonConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.Made()); }
    void TearDown() override { zorcore::FileUtils::SetWriteFaultInjector(nullptr); }

    zorcore::File FileNamed(const std::string& name) const { return zorcore::File(zortest::U(scratch_ / name)); }

    zorcore::File Write(const std::string& bytes, const std::string& name = "buttons.xml") const
    {
        return zorcore::File(zortest::U(scratch_.Write(name, bytes)));
    }

    std::string Read(const std::string& name = "buttons.xml") const { return scratch_.Read(name); }

    std::size_t EntriesInFolder() const { return scratch_.Listing().size(); }

    const zortest::ScratchFolder scratch_{"zor-buttons"};
};

// Three device buttons, one bound; IDs as a plug-in reports them.
ControlSurfaceUserButtons DeviceButtons()
{
    return ControlSurfaceUserButtons({{u"F1", u"User 1", u"data1", u""},
                                      {u"F2", u"User 2", u"data2", u"cmd.keep"},
                                      {u"F3", u"User 3", u"data3", u""}});
}

std::vector<UString> Commands(const ControlSurfaceUserButtons& buttons)
{
    std::vector<UString> out;
    for (std::uint64_t i = 0; i < buttons.Size(); ++i)
        out.push_back(buttons[i].commandID);
    return out;
}

constexpr const char* kEmptyFile = "<?xml version='1.0'?>\n\n<controlsurfacebuttonconfig>\n</controlsurfacebuttonconfig>";

TEST_F(ButtonConfigFileTest, SavesOnlyTheFrameWhenNothingIsBound)
{
    ControlSurfaceUserButtons().Save(FileNamed("empty.xml"));
    EXPECT_EQ(Read("empty.xml"), kEmptyFile);
    ControlSurfaceUserButtons({{u"F1", u"User 1", u"d", u""}, {u"F2", u"", u"", u""}}).Save(FileNamed("unbound.xml"));
    EXPECT_EQ(Read("unbound.xml"), kEmptyFile);
}

TEST_F(ButtonConfigFileTest, SavesBoundButtonsInOrderWithEncodedUtf8Values)
{
    const ControlSurfaceUserButtons buttons({
        {u"F1", u"User 1", u"ignored", u"cmd.play"},
        {u"F2", u"Skipped", u"", u""},
        {u"it's", u"A&B <x>", u"", u"cmd'&<>\""},
        {u"\u00C4\U0001F3B9", u"Gr\u00FC\u00DF", u"", u"\u6DF7\u97F3"},
    });
    buttons.Save(FileNamed("buttons.xml"));
    EXPECT_EQ(Read(),
              "<?xml version='1.0'?>\n"
              "\n"
              "<controlsurfacebuttonconfig>\n"
              "<button buttonid='F1' name='User 1' command='cmd.play'/>\n"
              "<button buttonid='it&apos;s' name='A&amp;B &lt;x&gt;' command='cmd&apos;&amp;&lt;&gt;&quot;'/>\n"
              "<button buttonid='\xC3\x84\xF0\x9F\x8E\xB9' name='Gr\xC3\xBC\xC3\x9F' command='\xE6\xB7\xB7\xE9\x9F\xB3'/>\n"
              "</controlsurfacebuttonconfig>");
}

TEST_F(ButtonConfigFileTest, SaveThenLoadRestoresCommandsOnly)
{
    const ControlSurfaceUserButtons saved({
        {u"F1", u"User 1", u"d1", u"cmd.play"},
        {u"it's", u"A&B", u"d2", u"a'b&c<d"},
        {u"\u00C4\U0001F3B9", u"Gr\u00FC\u00DF", u"d3", u"\u6DF7\u97F3"},
        {u"F4", u"User 4", u"d4", u""},
        {u"tab\tline\nend", u"x", u"", u"c\r"},
    });
    const auto file = FileNamed("buttons.xml");
    saved.Save(file);

    ControlSurfaceUserButtons fresh({
        {u"F1", u"Other 1", u"x1", u""},
        {u"it's", u"Other 2", u"x2", u""},
        {u"\u00C4\U0001F3B9", u"Other 3", u"x3", u""},
        {u"F4", u"Other 4", u"x4", u"cmd.stays"},
        {u"tab\tline\nend", u"", u"", u""},
    });
    ASSERT_TRUE(fresh.Load(file));
    EXPECT_EQ(Commands(fresh), (std::vector<UString>{u"cmd.play", u"a'b&c<d", u"\u6DF7\u97F3", u"cmd.stays", u"c\r"}));
    EXPECT_EQ(fresh[1].buttonName, u"Other 2");
    EXPECT_EQ(fresh[1].commandData, u"x2");
}

TEST_F(ButtonConfigFileTest, EveryBindingOfAFileCanBeReadAsRecords)
{
    ControlSurfaceUserButtons all({{u"old", u"", u"", u"x"}});
    ASSERT_TRUE(ControlSurfaceUserButtons::ReadFileAssignments(
        Write("<controlsurfacebuttonconfig><button buttonid='F1' name='One' command='a'/>"
              "<button buttonid='button42' command='file.save'/><button buttonid='' command='lost'/>"
              "<button buttonid='F1' command='b'/></controlsurfacebuttonconfig>"),
        all));
    ASSERT_EQ(all.Size(), 2u);
    EXPECT_EQ(all[0].buttonID, u"F1");
    EXPECT_EQ(all[0].buttonName, u"One");
    EXPECT_EQ(all[0].commandID, u"b"); // the last element for an ID wins
    EXPECT_EQ(all[1].buttonID, u"button42");
    EXPECT_EQ(all[1].commandID, u"file.save");

    // A file that does not parse, or is missing, leaves the list as it was.
    EXPECT_FALSE(ControlSurfaceUserButtons::ReadFileAssignments(Write("<c><button buttonid='F1' comm"), all));
    EXPECT_FALSE(ControlSurfaceUserButtons::ReadFileAssignments(FileNamed("missing.xml"), all));
    EXPECT_EQ(all.Size(), 2u);
}

struct ReadCase {
    const char* name;
    std::string document;
    std::vector<UString> commands; // of DeviceButtons() after Load
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}


class ButtonFileReading : public ButtonConfigFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ButtonFileReading, AppliesOnlyButtonElementsWithKnownIDs)
{
    auto buttons = DeviceButtons();
    ASSERT_TRUE(buttons.Load(Write(GetParam().document)));
    EXPECT_EQ(Commands(buttons), GetParam().commands);
    EXPECT_EQ(buttons[0].buttonName, u"User 1");
    EXPECT_EQ(buttons.Size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonFileReading,
    ::testing::Values(
        ReadCase{"applies", "<controlsurfacebuttonconfig><button buttonid='F1' command='a'/></controlsurfacebuttonconfig>",
                 {u"a", u"cmd.keep", u""}},
        ReadCase{"unknown_id", "<controlsurfacebuttonconfig><button buttonid='F9' command='a'/></controlsurfacebuttonconfig>",
                 {u"", u"cmd.keep", u""}},
        ReadCase{"missing_command_clears", "<c><button buttonid='F2'/></c>", {u"", u"", u""}},
        ReadCase{"empty_command_clears", "<c><button buttonid='F2' command=''/></c>", {u"", u"", u""}},
        ReadCase{"empty_id_ignored", "<c><button buttonid='' command='a'/></c>", {u"", u"cmd.keep", u""}},
        ReadCase{"missing_id_ignored", "<c><button command='a'/></c>", {u"", u"cmd.keep", u""}},
        ReadCase{"other_case_ignored",
                 "<c><Button buttonid='F1' command='a'/><button ButtonID='F1' command='b'/>"
                 "<button buttonid='f1' command='c'/><button buttonid='F1' Command='d'/></c>",
                 {u"", u"cmd.keep", u""}},
        ReadCase{"outside_root_and_nested",
                 "<other><x><button buttonid='F1' command='a'>text<button buttonid='F3' command='c'/></button></x></other>",
                 {u"a", u"cmd.keep", u"c"}},
        ReadCase{"last_wins", "<c><button buttonid='F1' command='a'/><button buttonid='F1' command='b'/></c>",
                 {u"b", u"cmd.keep", u""}},
        ReadCase{"name_ignored", "<c><button buttonid='F1' name='Changed' command='a'/></c>", {u"a", u"cmd.keep", u""}},
        ReadCase{"entity_references",
                 "<c><button buttonid='F1' command='&apos;&amp;&lt;&gt;&quot;&#x263A;'/>"
                 "<button buttonid=\"F3\" command=\"it's\"/></c>",
                 {u"'&<>\"\u263A", u"cmd.keep", u"it's"}},
        ReadCase{"comments_cdata_pi",
                 "<?xml version='1.0' encoding='UTF-8'?>\n<!-- <button buttonid='F1' command='no'/> -->"
                 "<c><![CDATA[<button buttonid='F1' command='no'/>]]><?pi x?><button buttonid='F3' command='c'/></c>",
                 {u"", u"cmd.keep", u"c"}},
        ReadCase{"no_buttons", kEmptyFile, {u"", u"cmd.keep", u""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonConfigFileTest, RepeatedIDsReachOnlyTheFirstRecord)
{
    ControlSurfaceUserButtons buttons({{u"A", u"", u"", u"one"}, {u"A", u"", u"", u"two"}});
    ASSERT_TRUE(buttons.Load(Write("<c><button buttonid='A' command='x'/><button buttonid='A' command='y'/></c>")));
    EXPECT_EQ(Commands(buttons), (std::vector<UString>{u"y", u"two"}));
}

std::string Nested(int depth)
{
    std::string doc;
    for (int i = 0; i < depth; ++i)
        doc += "<e>";
    doc += "<button buttonid='F1' command='deep'/>";
    for (int i = 0; i < depth; ++i)
        doc += "</e>";
    return doc;
}

std::string EntityBomb()
{
    std::string doc = "<!DOCTYPE c [<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        doc += "<!ENTITY l" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j)
            doc += "&l" + std::to_string(i - 1) + ";";
        doc += "'>";
    }
    return doc + "]><c><button buttonid='F1' command='&l9;'/></c>";
}

struct BadCase {
    const char* name;
    std::string document;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}


class BadButtonFile : public ButtonConfigFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadButtonFile, LoadFailsAndChangesNothing)
{
    auto buttons = DeviceButtons();
    const std::string secret = (scratch_ / "secret.txt").string();
    std::ofstream(secret) << "TOPSECRET";
    std::string document = GetParam().document;
    if (const auto at = document.find("SECRET_PATH"); at != std::string::npos)
        document.replace(at, 11, secret);
    EXPECT_FALSE(buttons.Load(Write(document)));
    EXPECT_EQ(Commands(buttons), (std::vector<UString>{u"", u"cmd.keep", u""}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadButtonFile,
    ::testing::Values(
        BadCase{"empty", ""},
        BadCase{"not_xml", "F1=cmd.play\n"},
        BadCase{"truncated_after_match",
                "<?xml version='1.0'?>\n\n<controlsurfacebuttonconfig>\n<button buttonid='F1' command='a'/>\n"
                "<button buttonid='F2' command='b'/>\n<button buttonid='F3' comm"},
        BadCase{"unclosed_root", "<controlsurfacebuttonconfig><button buttonid='F1' command='a'/>"},
        BadCase{"trailing_garbage", std::string(kEmptyFile) + "<button buttonid='F1' command='a'/>"},
        BadCase{"invalid_utf8", "<c><button buttonid='F1' command='\xC3\x28'/></c>"},
        BadCase{"deep_nesting", Nested(100000)},
        BadCase{"entity_bomb", EntityBomb()},
        // Would otherwise bind F1 to "cmd.play" with the unresolved reference dropped.
        BadCase{"external_dtd_entity_in_command",
                "<!DOCTYPE c SYSTEM 'buttons.dtd'><c><button buttonid='F1' command='cmd.&x;play'/></c>"},
        BadCase{"external_entity",
                "<!DOCTYPE c [<!ENTITY s SYSTEM 'file://SECRET_PATH'>]><c><button buttonid='F1' command='x'/>"
                "<button buttonid='F3' command='&s;'/></c>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonConfigFileTest, LoadOfMissingOrUnreadableFileFails)
{
    auto buttons = DeviceButtons();
    EXPECT_FALSE(buttons.Load(FileNamed("missing.xml")));
    fs::create_directory(scratch_ / "folder.xml");
    EXPECT_FALSE(buttons.Load(FileNamed("folder.xml")));
    EXPECT_EQ(Commands(buttons), (std::vector<UString>{u"", u"cmd.keep", u""}));
}

TEST_F(ButtonConfigFileTest, LoadReadsWhatSaveWroteEvenWithByteOrderMark)
{
    auto buttons = DeviceButtons();
    ASSERT_TRUE(buttons.Load(Write("\xEF\xBB\xBF<?xml version='1.0'?>\n\n<c><button buttonid='F3' command='z'/></c>")));
    EXPECT_EQ(buttons[2].commandID, u"z");
}

TEST_F(ButtonConfigFileTest, FailedSaveThrowsAndLeavesTheOldFile)
{
    const auto file = Write("previous contents, byte for byte\n");
    const std::size_t entries = EntriesInFolder();
    for (const bool failCommit : {false, true}) {
        SCOPED_TRACE(failCommit ? "commit fails" : "write fails");
        int calls = 0;
        zorcore::FileUtils::SetWriteFaultInjector([&](const UString&) {
            if (++calls == (failCommit ? 2 : 1))
                throw std::runtime_error("disk full");
        });
        EXPECT_THROW(DeviceButtons().Save(file), zorcore::Error);
        zorcore::FileUtils::SetWriteFaultInjector(nullptr);
        EXPECT_EQ(Read(), "previous contents, byte for byte\n");
        EXPECT_EQ(EntriesInFolder(), entries); // no temporary file left behind
    }
    EXPECT_THROW(DeviceButtons().Save(FileNamed("no/such.xml")),
                 zorcore::Error);
    // A later save still works.
    DeviceButtons().Save(file);
    EXPECT_NE(Read().find("command='cmd.keep'"), std::string::npos);
}

} // namespace
