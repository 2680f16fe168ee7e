// zorrefapp as an unlucky user meets it: damaged, unreadable, linked or special settings and
// button files, a second instance, another plug-in folder in between, damaged modules, a
// misbehaving plug-in, a closed terminal. What the user saved must survive every case.
// Every wait is bounded; every process is ended by its ChildProcess.

#include "../support/AppFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace zorapptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Replaces the whole content of the file. Binary mode lets the NUL bytes and broken UTF-8 of the
// damage cases reach the disk unchanged.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}


// File modes do not keep root from reading, so a case that relies on chmod has to run the
// application as another user when this is true.
bool IsRoot()
{
    return ::geteuid() == 0;
}

// Adds to the common fixture a way to run the application as an unprivileged user. GoogleTest
// builds a new object for each test, so the two members for this start out empty every time.
class AppDataSafetyTest : public AppFixture {
protected:
    // In /tmp itself, not $TMPDIR: the permission cases need a folder that nobody reaches.
    AppDataSafetyTest() : AppFixture("zorrefapp-safety", "/tmp") {}
    void SetUp() override
    {
        // A fatal assertion inside a helper leaves only that helper. The wrapper makes this method
        // return as well, so later steps do not run on a half-made setup.
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        ASSERT_FALSE(BuiltFixtures().empty()) << "ZOR_FIXTURE_DIR is not set";
        // Open to the unprivileged user that the permission cases run as under root.
        fs::permissions(dir_.Path(), fs::perms::all);
        ASSERT_NO_FATAL_FAILURE(UsePluginFolder());
        ASSERT_NO_FATAL_FAILURE(AddFixture("good"));
        MakeOpen(pluginDir_);
    }

    // Gives read, write and search rights to everybody, so the unprivileged user can also create
    // and rename files in the folder.
    static void MakeOpen(const fs::path& path) { fs::permissions(path, fs::perms::all); }

    fs::path SettingsFolder() const { return SettingsFile().parent_path(); }
    fs::path Settings() const { return SettingsFile(); }

    // Root reads every file: the permission cases drop to nobody to be meaningful. The build
    // may live where nobody cannot reach it (a checkout in a home folder of mode 700), so
    // nobody runs a copy of the program and its libraries in this test's open folder. Skips,
    // with the reason, when even that copy cannot run. Call first in a test with such cases.
    void PrepareUnprivilegedRuns()
    {
        // Without root the file modes already apply to the current user, and a second call finds
        // the copy in place.
        if (!IsRoot() || !unprivilegedProgram_.empty())
            return;
        const fs::path reach = dir_ / "reach";
        std::error_code error;
        fs::create_directories(reach / "bin", error);
        fs::create_directories(reach / "lib", error);
        const fs::path program = ZOR_REFAPP_EXE;
        CopyForNobody(program, reach / "bin" / program.filename(), error);
        // The bridge program is looked up beside the library folder.
        if (const fs::path bridge = program.parent_path() / "zorsurfacebridge"; fs::exists(bridge))
            CopyForNobody(bridge, reach / "bin" / bridge.filename(), error);
        // Searching for ".so" anywhere in the name also catches versioned libraries such as
        // libx.so.1.2, which an extension test would miss.
        for (fs::directory_iterator it(ZOR_LIBRARY_DIR, error), end; !error && it != end; it.increment(error)) {
            if (it->path().filename().string().find(".so") == std::string::npos)
                continue;
            // Links stay links, so a chain such as libx.so to libx.so.1 keeps its shape, and a
            // relative link leads to the copy beside it.
            if (it->is_symlink())
                fs::copy_symlink(it->path(), reach / "lib" / it->path().filename(), error);
            else
                CopyForNobody(it->path(), reach / "lib" / it->path().filename(), error);
            if (error)
                break;
        }
        // GTEST_SKIP returns only from this helper, which is why each caller asks IsSkipped()
        // afterwards and returns on its own.
        if (error)
            GTEST_SKIP() << "no copy of zorrefapp for the unprivileged user (nobody) in " << reach << ": "
                         << error.message();
        // Opens the folders below reach and leaves out links, because changing permissions through
        // a link would change its target. The iterator does not visit its starting folder, so that
        // one is opened separately afterwards.
        for (auto it = fs::recursive_directory_iterator(reach, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            if (it->is_directory() && !it->is_symlink())
                MakeOpen(it->path());
        MakeOpen(reach);
        // setpriv switches user and group to 65534 and drops the supplementary groups. env then
        // sets the library path, so the loader finds the copied libraries.
        unprivilegedPrefix_ = {"setpriv", "--reuid=65534",       "--regid=65534", "--clear-groups", "--", "env",
                               "LD_LIBRARY_PATH=" + (reach / "lib").string()};
        unprivilegedProgram_ = (reach / "bin" / program.filename()).string();
        // The copy must run as nobody; where even this folder is out of its reach, say so.
        ChildProcess probe;
        const fs::path out = dir_ / "probe.txt";
        std::vector<std::string> args = unprivilegedPrefix_;
        args.push_back(unprivilegedProgram_);
        args.push_back("--help");
        int code = -1;
        // The operands run in order: a program that did not start is not waited for, and the skip
        // message then shows the initial exit code -1.
        if (!probe.Start(args, out.string()) || !probe.Wait(kAppWait, code) || code != 0)
            GTEST_SKIP() << "the unprivileged user (nobody) cannot run zorrefapp, not even a copy in " << reach
                         << " (exit " << code << "): " << ReadFile(out);
    }

    // Puts the command line together as prefix, program, folders and then the extra options. The
    // prefix is used only under root; for another user the flag changes nothing, as that user is
    // already bound by the file modes.
    std::vector<std::string> AppArgs(const std::vector<std::string>& extra, bool unprivileged = false) const
    {
        std::vector<std::string> args;
        std::string program = ZOR_REFAPP_EXE;
        if (unprivileged && IsRoot()) {
            // Without the preparation the prefix and the program name would both be empty, and the
            // run would fail for a reason that is hard to see.
            EXPECT_FALSE(unprivilegedProgram_.empty()) << "PrepareUnprivilegedRuns() first";
            args = unprivilegedPrefix_;
            program = unprivilegedProgram_;
        }
        for (const std::string& a :
             std::vector<std::string>{program, "--prefs", Prefs().string(), "--plugins", pluginDir_.string()})
            args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // The tests below pass 2 as the expected exit code for a change that is refused, and 3 for
    // settings that cannot be read or saved.
    std::string RunApp(const std::vector<std::string>& extra, int expectedExit = 0, bool unprivileged = false)
    {
        return RunProgram(AppArgs(extra, unprivileged), expectedExit);
    }

    // A real settings file: the OSC surface active with its port, the fixture known.
    std::string MakeSettings()
    {
        // A real run writes the file, so the tests start from what the application itself stores
        // and not from a hand-made imitation.
        RunApp({"--osc-port", "auto", "--seconds", "0.1"});
        // Both folders are opened because a later run as the unprivileged user has to reach the
        // settings inside them.
        MakeOpen(Prefs());
        MakeOpen(SettingsFolder());
        const std::string bytes = ReadFile(Settings());
        EXPECT_NE(bytes.find("zor.osc.surface"), std::string::npos) << bytes;
        return bytes;
    }

    // A hard link where the file system allows it, else a copy; readable and runnable by all.
    static void CopyForNobody(const fs::path& from, const fs::path& to, std::error_code& error)
    {
        // An earlier error is kept and turns the remaining copies into no-ops, so the caller can
        // check once after a series of calls.
        if (error)
            return;
        fs::create_hard_link(from, to, error);
        if (error) {
            // A failed link is expected, for example across two file systems, so its error is
            // cleared before the copy is tried; only a failure of the copy counts.
            error.clear();
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
        }
        if (!error)
            fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec,
                            fs::perm_options::add, error);
    }

    std::vector<std::string> unprivilegedPrefix_;
    std::string unprivilegedProgram_;
};

// One way to spoil a settings file: the name labels failures, and apply turns the good bytes into
// the damaged ones.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
};

// Puts what behind the first occurrence of after: Insert("ab", "a", "X") gives "aXb". When after
// does not occur, the text comes back unchanged, which the damage test detects by comparing the
// result with the original.
std::string Insert(const std::string& text, const std::string& after, const std::string& what)
{
    const std::size_t at = text.find(after);
    return at == std::string::npos ? text : text.substr(0, at + after.size()) + what + text.substr(at + after.size());
}

// Each entry is applied to the same good bytes, so the damages do not add up from one round to the
// next.
const Damage kSettingsDamage[] = {
    {"last 9 bytes missing", [](const std::string& s) { return s.substr(0, s.size() - 9); }},
    {"cut in the middle", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
    {"invalid UTF-8",
     [](const std::string& s) { return Insert(s, "<ustring>zor.osc", std::string("\xFF\xFE", 2)); }},
    {"one NUL byte", [](const std::string& s) { return Insert(s, "<key>Plugin", std::string(1, '\0')); }},
    {"a value of an unknown type",
     [](const std::string& s) {
         // The XML stays well formed here; only the type of the value is unknown, so a check of
         // the syntax alone would accept the file.
         return Insert(s, "<prop.list>", "<prop.pair><key>Future</key><quaternion>1 2 3 4</quaternion></prop.pair>");
     }},
    {"an entity bomb",
     [](const std::string& s) {
         // Ten levels of ten references each: 10^10 characters if expanded.
         std::string doctype = "<!DOCTYPE prop.map [<!ENTITY a \"aaaaaaaaaa\">";
         // Each entity refers ten times to the one before it: a has 10 characters, b 100 and c
         // 1000, and j, nine steps after a, reaches 10^10.
         for (char c = 'b'; c <= 'j'; ++c) {
             doctype += std::string("<!ENTITY ") + c + " \"";
             for (int i = 0; i < 10; ++i)
                 doctype += std::string("&") + char(c - 1) + ";";
             doctype += "\">";
         }
         doctype += "]>\n";
         // The declarations go directly behind the XML declaration. The reference in the first
         // string value is what would start the expansion, since declaring entities alone expands
         // nothing.
         return Insert(Insert(s, "?>\n", doctype), "<ustring>", "&j;");
     }},
    {"an external entity",
     [](const std::string& s) {
         // A reader that followed this reference would put the content of a file outside the test
         // folder into a setting.
         return Insert(Insert(s, "?>\n", "<!DOCTYPE prop.map [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>\n"),
                       "<ustring>", "&x;");
     }},
    {"no settings version",
     [](const std::string& s) {
         // Removes the whole pair around the key: the search goes back from the key to the nearest
         // opening tag and forward to the next closing one, so the rest stays well formed and only
         // the version is gone.
         const std::string key = "<key>SettingsVersion</key>";
         const std::size_t at = s.find(key);
         const std::size_t open = s.rfind("<prop.pair>", at);
         const std::size_t close = s.find("</prop.pair>", at) + std::string("</prop.pair>").size();
         return s.substr(0, open) + s.substr(close);
     }},
};

// Checks two steps for each damage: a listing reports it and leaves the file alone, and a run with
// a change first puts the damaged bytes beside the file and then writes new settings.
TEST_F(AppDataSafetyTest, DamagedSettingsAreKeptAsideBeforeTheyAreReplaced)
{
    const std::string good = MakeSettings();
    for (const Damage& damage : kSettingsDamage) {
        SCOPED_TRACE(damage.name);
        const std::string damaged = damage.apply(good);
        // Catches an entry whose search text no longer occurs in the settings; it would otherwise
        // hand a good file to the test.
        ASSERT_NE(damaged, good);
        // Frees the name for this round. With the copy of the previous round still there, the new
        // one would get a numbered name, as the end of this test shows.
        fs::remove(Settings().string() + ".damaged");
        WriteFile(Settings(), damaged);

        // Looking changes nothing: no save, no copy.
        std::string out = RunApp({"--list-devices"});
        EXPECT_NE(out.find("settings file " + Settings().string() + " is damaged"), std::string::npos) << out;
        EXPECT_EQ(ReadFile(Settings()), damaged);
        EXPECT_FALSE(fs::exists(Settings().string() + ".damaged"));

        // A change is saved, and the damaged original is kept beside it first.
        out = RunApp({"--activate", "fixture.good", "--seconds", "0.1"});
        EXPECT_NE(out.find("kept as " + Settings().string() + ".damaged"), std::string::npos) << out;
        EXPECT_EQ(ReadFile(Settings().string() + ".damaged"), damaged);
        EXPECT_NE(ReadFile(Settings()).find("fixture.good"), std::string::npos);
    }
    // A second damage never replaces the first kept copy.
    WriteFile(Settings(), "junk");
    const std::string out = RunApp({"--activate", "zor.osc.surface", "--seconds", "0.1"});
    // The copy from the last round still holds the plain name, so this one becomes number 2.
    EXPECT_EQ(ReadFile(Settings().string() + ".damaged-2"), "junk");
    EXPECT_NE(out.find("kept as " + Settings().string() + ".damaged-2\n"), std::string::npos) << out;
}

TEST_F(AppDataSafetyTest, APlainListingWritesNoSettingsAndTheNextRunIsStillAFirstStart)
{
    // First start and again over a file that knows fewer modules than the folder holds.
    std::string out = RunApp({"--list-devices"});
    EXPECT_NE(out.find("zor.osc.surface\tOSC Control Surface\tactive\tloaded"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(Settings()));
    RunApp({"--osc-port", "auto", "--seconds", "0.1"});
    ASSERT_TRUE(fs::exists(Settings()));
    const std::string stored = ReadFile(Settings());
    // Adds a module that the stored file does not know, so the listing meets something new and
    // still must leave the file byte for byte as it was.
    fs::copy_file(BuiltFixtures() / "kit_sample.mcsrf", pluginDir_ / "kit_sample.mcsrf");
    out = RunApp({"--list-devices"});
    EXPECT_EQ(ReadFile(Settings()), stored);
    // A listing that also asks for a change saves it.
    RunApp({"--activate", "fixture.good", "--list-devices"});
    EXPECT_NE(ReadFile(Settings()).find("fixture.good"), std::string::npos);
}

TEST_F(AppDataSafetyTest, SettingsThatCannotBeReadAreNeverReplaced)
{
    ASSERT_NO_FATAL_FAILURE(PrepareUnprivilegedRuns());
    // A skip is not a fatal failure, so the assertion above lets it pass and the test has to
    // return here itself.
    if (IsSkipped())
        return;
    const std::string good = MakeSettings();

    // Unreadable for the user who runs the application.
    ::chmod(Settings().c_str(), 0);
    std::string out = RunApp({"--activate", "fixture.good", "--seconds", "0.1"}, 3, true);
    EXPECT_NE(out.find("settings file " + Settings().string() + " could not be read (Permission denied)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("settings not saved"), std::string::npos) << out;
    struct stat info {};
    ASSERT_EQ(::stat(Settings().c_str(), &info), 0);
    // The mask 07777 keeps only the permission bits. They are still 0, whereas a newly written
    // file in its place would normally have other ones.
    EXPECT_EQ(info.st_mode & 07777, 0u);
    ::chmod(Settings().c_str(), 0644);
    EXPECT_EQ(ReadFile(Settings()), good);

    // A FIFO in its place: reading must not block, and it stays a FIFO.
    fs::remove(Settings());
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the run.
    ASSERT_EQ(::mkfifo(Settings().c_str(), 0644), 0);
    out = RunApp({"--activate", "fixture.good", "--seconds", "0.1"}, 3);
    EXPECT_NE(out.find("cannot be used (it is a FIFO"), std::string::npos) << out;
    // lstat looks at the entry itself, so a link put in its place would not pass for the FIFO.
    ASSERT_EQ(::lstat(Settings().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A folder in its place stays a folder with what it holds (and is no first start).
    fs::remove(Settings());
    // A folder cannot be read as a file, yet something does exist at the path, so it must not be
    // taken for missing settings.
    fs::create_directory(Settings());
    WriteFile(Settings() / "inside", "mine");
    out = RunApp({"--activate", "fixture.good", "--seconds", "0.1"}, 3);
    EXPECT_NE(out.find("cannot be used (it is a folder"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(Settings() / "inside"), "mine");
}

TEST_F(AppDataSafetyTest, LinkedFilesStayLinksAndTheirTargetsAreUpdated)
{
    const std::string good = MakeSettings();
    const fs::path elsewhere = dir_ / "dotfiles";
    fs::create_directories(elsewhere);
    WriteFile(elsewhere / "surfaces.xml", good);
    fs::remove(Settings());
    // The relative target is resolved from the settings folder, two levels below dir_, and so
    // leads to dir_/dotfiles. The button file gets an absolute link, which covers both kinds.
    fs::create_symlink("../../dotfiles/surfaces.xml", Settings());
    const fs::path buttons = elsewhere / "buttons.xml";
    WriteFile(buttons, "<controlsurfacebuttonconfig/>");
    fs::create_symlink(buttons, dir_ / "buttons-link.xml");

    RunApp({"--activate", "fixture.good", "--button-file", (dir_ / "buttons-link.xml").string(), "--assign-button",
            "button2=transport.play", "--seconds", "0.1"});
    // A save that renamed its new file onto the link's own path would turn the link into a regular
    // file and leave the target old.
    EXPECT_TRUE(fs::is_symlink(Settings()));
    EXPECT_TRUE(fs::is_symlink(dir_ / "buttons-link.xml"));
    EXPECT_NE(ReadFile(elsewhere / "surfaces.xml").find("fixture.good"), std::string::npos);
    EXPECT_NE(ReadFile(buttons).find("buttonid='button2' name='User Button 2' command='transport.play'"),
              std::string::npos)
        << ReadFile(buttons);
    // No temporary file of the saves is left anywhere.
    for (const fs::path& folder : {elsewhere, SettingsFolder(), dir_.Path()})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// Checks both sides of the tidying at start: the remains of interrupted saves go, and files that
// merely look similar stay.
TEST_F(AppDataSafetyTest, WhatKilledSavesLeftIsRemovedAtTheNextStartAndNothingElse)
{
    MakeSettings();
    const fs::path buttons = dir_ / "buttons.xml";
    WriteFile(buttons, "<controlsurfacebuttonconfig/>");
    // What a save killed between writing its temporary copy and the rename leaves behind.
    const fs::path leftovers[] = {SettingsFolder() / ".ControlSurfaceSettings.xml.tmp-k1LLed",
                                  dir_ / ".buttons.xml.tmp-Xy34Zw"};
    for (const fs::path& leftover : leftovers)
        WriteFile(leftover, "half a save");
    // Look-alikes that are the user's: another file's, another pattern, a folder.
    const fs::path lookAlikes[] = {dir_ / ".notes.xml.tmp-Xy34Zw", dir_ / ".buttons.xml.tmp-mine",
                                   dir_ / "buttons.xml.tmp-Xy34Zw", SettingsFolder() / ".ControlSurfaceSettings.xml.tmp-FOLDER"};
    // Leftovers consist of a dot, the file's name, ".tmp-" and six characters. The look-alikes
    // belong to a file this run does not use, end in only four characters, lack the leading dot,
    // or are a folder.
    for (const fs::path& lookAlike : lookAlikes)
        WriteFile(lookAlike, "mine");
    // The loop above made all four as files; the last one now becomes a folder under the same
    // name.
    fs::remove(lookAlikes[3]);
    fs::create_directory(lookAlikes[3]);

    // A start that changes nothing, so no save comes to tidy up.
    RunApp({"--button-file", buttons.string(), "--seconds", "0.1"});
    for (const fs::path& leftover : leftovers)
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
    for (const fs::path& lookAlike : lookAlikes)
        EXPECT_TRUE(fs::exists(lookAlike)) << lookAlike;
    EXPECT_EQ(ReadFile(lookAlikes[0]), "mine");
    EXPECT_TRUE(fs::is_directory(lookAlikes[3]));
}

TEST_F(AppDataSafetyTest, AButtonFileThatCannotBeReadIsNeverWritten)
{
    ASSERT_NO_FATAL_FAILURE(PrepareUnprivilegedRuns());
    if (IsSkipped())
        return;
    MakeSettings();
    const fs::path file = dir_ / "buttons.xml";
    // make puts the unusable file in place, and unprivileged marks the case that depends on file
    // modes and so must not run as root.
    struct Case {
        const char* name;
        std::function<void()> make;
        bool unprivileged;
    };
    const std::string notes = "Shopping: milk, eggs.\nCall the studio on Monday.\n";
    const Case cases[] = {
        {"an unrelated text file", [&] { WriteFile(file, notes); }, false},
        {"a cut button file",
         [&] { WriteFile(file, "<controlsurfacebuttonconfig>\n<button buttonid='button1' comm"); }, false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, false},
        {"an unreadable file",
         [&] {
             WriteFile(file, "<controlsurfacebuttonconfig><button buttonid='button1' command='x'/>"
                             "</controlsurfacebuttonconfig>");
             ::chmod(file.c_str(), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(file, ignored);
        // A failed assertion inside make leaves only the lambda; the lstat below then ends the
        // test if no file was made.
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);
        // Only a regular file with a read bit is read, since reading the FIFO would block. For the
        // other cases bytes stays empty, which turns off the comparison at the end.
        const std::string bytes = S_ISREG(before.st_mode) && (before.st_mode & 0444) ? ReadFile(file) : "";
        // The expected exit code is 0: a button file that cannot be used is reported but does not
        // make the run fail.
        const std::string out = RunApp({"--button-file", file.string(), "--assign-button", "button3=transport.play",
                                        "--seconds", "0.1"},
                                       0, c.unprivileged);
        EXPECT_NE(out.find("button file " + file.string() + " not used ("), std::string::npos) << out;
        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        // The same inode shows that the file was not swapped for a new one by a rename, even where
        // its bytes cannot be compared.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (!bytes.empty()) {
            EXPECT_EQ(ReadFile(file), bytes);
        }
    }
}

TEST_F(AppDataSafetyTest, ASecondInstanceOnTheSamePreferencesSavesNothing)
{
    MakeSettings();
    ChildProcess first;
    const fs::path firstOut = dir_ / "first.txt";
    ASSERT_TRUE(first.Start(AppArgs({"--seconds", "60"}), firstOut.string()));
    // The status line shows that the first instance is up before the second one starts; otherwise
    // the second could get hold of the folder first.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(firstOut).find("surfaces 1") != std::string::npos; }))
        << ReadFile(firstOut);
    const std::string before = ReadFile(Settings());

    // A plain start runs and says it saves nothing.
    std::string out = RunApp({"--seconds", "0.1"});
    EXPECT_NE(out.find("another program is using the preferences folder"), std::string::npos) << out;
    EXPECT_NE(out.find("last command:"), std::string::npos) << "it ran: " << out;
    EXPECT_EQ(ReadFile(Settings()), before);

    // Asked for a change it could not save, it refuses before it starts.
    const fs::path buttons = dir_ / "buttons.xml";
    WriteFile(buttons, "<controlsurfacebuttonconfig/>");
    // In each row the option under test and its value come first, because the expected message is
    // built from these two elements.
    const std::vector<std::vector<std::string>> changes = {
        {"--activate", "fixture.good"},
        {"--deactivate", "zor.osc.surface"},
        {"--device-settings", "zor.osc.surface=port=auto"},
        {"--assign-button", "button1=transport.play", "--button-file", buttons.string()},
        {"--isolate", "zor.osc.surface"},
    };
    // The row is taken by value, as the loop appends the run time to it.
    for (std::vector<std::string> change : changes) {
        SCOPED_TRACE(change[0]);
        const std::string asked = change[0] + " " + change[1];
        change.insert(change.end(), {"--seconds", "0.1"});
        out = RunApp(change, 2);
        EXPECT_NE(out.find("zorrefapp: " + asked + ": refused, nothing changed: another program is using the "
                           "preferences folder " + Prefs().string()),
                  std::string::npos)
            << out;
        // The line printed by a run that took place must be missing, which shows the refusal came
        // before the start and not at the save.
        EXPECT_EQ(out.find("last command:"), std::string::npos) << "it did not run: " << out;
        EXPECT_EQ(ReadFile(Settings()), before);
        EXPECT_EQ(ReadFile(buttons), "<controlsurfacebuttonconfig/>");
    }

    int code = -1;
    // The first instance still ends normally and never saw a rival; the refusals above were all on
    // the side of the second one.
    ASSERT_TRUE(first.Terminate(kAppWait, code));
    EXPECT_EQ(code, 0) << ReadFile(firstOut);
    EXPECT_EQ(ReadFile(firstOut).find("another program"), std::string::npos);
}

TEST_F(AppDataSafetyTest, AStoredDeviceComesBackAfterARunOverAnotherPluginFolder)
{
    const std::string first = MakeSettings();
    // Cuts out the text from the key up to the end of its string value, so two files can be
    // compared in this one setting. A file without the key gives an empty string.
    const auto settingsOf = [](const std::string& file) {
        const std::size_t at = file.find("<key>PluginSettings</key>");
        return at == std::string::npos ? std::string() : file.substr(at, file.find("</ustring>", at) - at);
    };
    // Without this check, two empty results would count as equal at the end and the comparison
    // would prove nothing.
    ASSERT_FALSE(settingsOf(first).empty());

    // A run over a folder with another module only: the OSC module's cache entry goes.
    const fs::path other = dir_ / "other-plugins";
    fs::create_directories(other);
    fs::copy_file(BuiltFixtures() / "good.mcsrf", other / "good.mcsrf");
    const fs::path home = pluginDir_;
    // AppArgs reads this member at each call, so changing it is enough to point the next runs at
    // the other folder.
    pluginDir_ = other;
    std::string out = RunApp({"--activate", "fixture.good", "--seconds", "0.1"});
    EXPECT_NE(out.find("active device zor.osc.surface has no module in " + other.string()), std::string::npos) << out;

    // Back on the first folder: active and loaded again, with its settings, and the device
    // activated meanwhile is there too.
    pluginDir_ = home;
    out = RunApp({"--list-devices"});
    EXPECT_NE(out.find("zor.osc.surface\tOSC Control Surface\tactive\tloaded\n"), std::string::npos) << out;
    EXPECT_NE(out.find("fixture.good\tFixture good\tactive\tloaded\n"), std::string::npos) << out;
    EXPECT_EQ(settingsOf(ReadFile(Settings())), settingsOf(first));
}

TEST_F(AppDataSafetyTest, DamagedModulesAreNamedAndNeverCrashTheApplication)
{
    const std::string module = ReadFile(BuiltPlugins() / "osc.mcsrf");
    for (const std::size_t length : {700u, 5000u, 65536u}) {
        // A length beyond the end of the module would give an uncut copy, and the case would test
        // nothing.
        ASSERT_LT(length, module.size());
        WriteFile(pluginDir_ / ("cut" + std::to_string(length) + ".mcsrf"), module.substr(0, length));
    }
    WriteFile(pluginDir_ / "notes.mcsrf", "not a module at all");

    // First start: every module is looked at.
    std::string out = RunApp({"--osc-port", "auto", "--seconds", "0.1"});
    for (const char* name : {"cut700", "cut5000", "cut65536"})
        EXPECT_NE(out.find("module " + (pluginDir_ / (std::string(name) + ".mcsrf")).string() +
                           " not loaded: truncated module"),
                  std::string::npos)
            << name << "\n"
            << out;
    EXPECT_NE(out.find("notes.mcsrf not loaded: not an ELF module"), std::string::npos) << out;
    out = RunApp({"--list-devices"});
    EXPECT_NE(out.find("zor.osc.surface\tOSC Control Surface\tactive\tloaded\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cut5000.mcsrf not loaded: truncated module"), std::string::npos) << out;

    // An active device whose module is damaged later: named, and not counted as connected.
    RunApp({"--activate", "fixture.good", "--seconds", "0.1"});
    // Only 5000 bytes are left of a module that is already active, so the stored choice now refers
    // to something that cannot be loaded.
    WriteFile(pluginDir_ / "good.mcsrf", ReadFile(BuiltFixtures() / "good.mcsrf").substr(0, 5000));
    out = RunApp({"--seconds", "1.5"});
    // The count is 1 because only the OSC surface is connected; the damaged device is listed with
    // its reason instead.
    EXPECT_NE(out.find("| surfaces 1 | not connected: fixture.good (truncated module"), std::string::npos) << out;
    out = RunApp({"--list-devices"});
    EXPECT_NE(out.find("fixture.good\tFixture good\tactive\tfailed: truncated module"), std::string::npos) << out;
    // Settings for it cannot be applied, and the run says so.
    out = RunApp({"--device-settings", "fixture.good=x=1", "--seconds", "0.1"}, 2);
    EXPECT_NE(out.find("device fixture.good is active but not loaded (truncated module"), std::string::npos) << out;
}

// The fixture reports 4294967295 buttons, the largest value of a 32-bit unsigned number. The run
// has to name this number and go on, since asking for each button in turn would take practically
// forever.
TEST_F(AppDataSafetyTest, APluginWithBillionsOfButtonsIsRefusedNotFollowed)
{
    fs::copy_file(BuiltFixtures() / "huge_buttons.mcsrf", pluginDir_ / "huge_buttons.mcsrf");
    const std::string out = RunApp({"--osc-port", "auto", "--activate", "fixture.huge_buttons",
                                    "--button-file", (dir_ / "buttons.xml").string(), "--assign-button",
                                    "button1=transport.play", "--seconds", "0.1"});
    EXPECT_NE(out.find("device fixture.huge_buttons reports 4294967295 user buttons"), std::string::npos) << out;
    // The OSC surface's binding is still written.
    EXPECT_NE(ReadFile(dir_ / "buttons.xml").find("command='transport.play'"), std::string::npos);
}

TEST_F(AppDataSafetyTest, ChangesAreOnDiskWhileRunningAndAHangUpSavesLikeCtrlC)
{
    MakeSettings();
    ChildProcess app;
    const fs::path out = dir_ / "app.txt";
    // The process is still running when the settings are read below, so a change found there
    // cannot come from the save at exit.
    ASSERT_TRUE(app.Start(AppArgs({"--activate", "fixture.good", "--seconds", "60"}), out.string()));
    // Written soon after the change, not only at exit: a crash now loses nothing.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Settings()).find("fixture.good") != std::string::npos; }))
        << ReadFile(out);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(out).find("surfaces 2") != std::string::npos; })) << ReadFile(out);
    ::kill(app.Pid(), SIGHUP);
    int code = -1;
    ASSERT_TRUE(app.Wait(kAppWait, code));
    // Without a handler, a hang-up would end the process by signal; exit code 0 and the final
    // transport line show an orderly end.
    EXPECT_EQ(code, 0) << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("transport: stopped"), std::string::npos) << ReadFile(out);
}

// Reads the first output, closes the reading end while the application is running, and expects a
// normal exit with the settings saved.
TEST_F(AppDataSafetyTest, AClosedOutputPipeEndsTheRunCleanly)
{
    MakeSettings();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output becomes the writing end of the pipe, while the error output goes to a file
    // that can still be read after the pipe has closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child must not keep a reading end of its own. The pipe would then still have a reader
    // after the test closes its end, and writing to it would not fail.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> argv = AppArgs({"--activate", "fixture.good", "--seconds", "60"});
    // These pointers lead into the strings of argv, so argv has to stay alive and unchanged until
    // the process is started. The list ends with a null pointer, as the exec family requires.
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so 0 is the only success and errno is not
    // used.
    ASSERT_EQ(posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buffer[256];
    // The read waits until something has been printed, so the pipe closes during the run and not
    // before it.
    ASSERT_GT(::read(fds[0], buffer, sizeof buffer), 0); // the first status line
    ::close(fds[0]);

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kAppWait;
    pid_t done = 0;
    // With WNOHANG, waitpid gives 0 while the process is running, so the loop polls every 20 ms
    // until it ends or the deadline has passed.
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    // At this point the process is still running or waitpid has failed; it is killed and
    // collected, so the test leaves no process behind.
    if (done != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "still running after its output closed";
    }
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends a process by
    // signal; here it has to leave through a normal exit.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(dir_ / "err.txt");
    EXPECT_NE(ReadFile(Settings()).find("fixture.good"), std::string::npos);
}

TEST_F(AppDataSafetyTest, PathsThatAreNotUtf8AreRefused)
{
    for (const char* option : {"--prefs", "--plugins", "--button-file", "--editor-picture"}) {
        SCOPED_TRACE(option);
        ChildProcess app;
        const fs::path out = dir_ / "run.txt";
        // The command line is built by hand so that the option under test appears once and is not
        // added to the folders that AppArgs passes. In UTF-8 the byte E9 opens a three-byte
        // sequence, and nothing follows it here, so the path is invalid.
        ASSERT_TRUE(app.Start({ZOR_REFAPP_EXE, option, (dir_ / "caf\xE9").string(), "--list-devices"}, out.string()));
        int code = -1;
        ASSERT_TRUE(app.Wait(kAppWait, code));
        EXPECT_EQ(code, 2);
        EXPECT_NE(ReadFile(out).find(std::string(option) + " wants a path that is valid UTF-8"), std::string::npos)
            << ReadFile(out);
    }
}

} // namespace
} // namespace zorapptest
