/*
 * Walks scratch folders through Dir::BeginFiles and compares the names it yields, and their order,
 * with fixed lists. The Names helper drains a whole walk into UTF-8 names, and the fixture mixes
 * regular files, a hidden file, a subfolder and several kinds of link, so that one expected list
 * settles many cases at once. Tests that cancel, delete files in between or look at full paths
 * step the iterator by hand instead. The cases outside the fixture build their own folders, and
 * one of them walks in a forked child with fewer rights.
 */
#include "../support/ScratchFolder.h"
#include "../support/UPath.h"

#include <zorcore/Dir.h>
#include <zorcore/File.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zorcore;
using zortest::ScratchFolder;
using zortest::U;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Compares the parent of each yielded file with the walked folder on the way, so every test that
// uses this helper checks that too. The default empty filter lets every name through, and the
// default empty cancel function lets the walk run to its end.
std::vector<std::string> Names(const Dir& folder, bool includeHidden, const UString& filter = {},
                               const std::function<bool()>& cancel = {})
{
    std::vector<std::string> names;
    for (auto it = folder.BeginFiles(includeHidden, cancel, false, filter); it != folder.EndFiles(); ++it) {
        EXPECT_EQ(it->Parent(), folder);
        names.push_back(UTF16to8(it->Name()));
    }
    return names;
}

// A plug-in folder with the things a user leaves lying around in one.
class DirWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test walks a folder that
        // could not be made.
        ASSERT_TRUE(temp.Made());
        // The names are not written in the expected order, and the upper-case one tells code order
        // from alphabetical order: 'D' is 0x44 and sorts before 'a' at 0x61.
        for (const char* name : {"b.mcsrf", "a.mcsrf", "c.txt", "D.MCSRF", ".hidden.mcsrf"})
            temp.Write(name, "x");
        std::filesystem::create_directory(temp / "x.mcsrf"); // a folder is never a file
        temp.Write("x.mcsrf/inner.mcsrf", "x");                  // nor is it walked into
        // A link to a regular file counts as a file and is listed under its own name.
        std::filesystem::create_symlink(temp / "a.mcsrf", temp / "link.mcsrf");
        std::filesystem::create_symlink(temp / "nowhere", temp / "dead.mcsrf");
        std::filesystem::create_directory_symlink(temp / "x.mcsrf", temp / "folderlink.mcsrf");
        // A link to itself cannot be resolved; the walk has to pass over it without throwing.
        std::filesystem::create_symlink(temp / "loop.mcsrf", temp / "loop.mcsrf");
    }
    const ScratchFolder temp{"zorfiles"};
};

TEST_F(DirWalk, YieldsFilesOfTheFolderItselfInNameOrder)
{
    // Of the entries made in SetUp, this leaves out the hidden file, the folder, the link to the
    // folder, the dangling link and the loop.
    EXPECT_THAT(Names(Dir(U(temp.Path())), false), ElementsAre("D.MCSRF", "a.mcsrf", "b.mcsrf", "c.txt", "link.mcsrf"));
    EXPECT_THAT(Names(Dir(U(temp.Path())), true),
                ElementsAre(".hidden.mcsrf", "D.MCSRF", "a.mcsrf", "b.mcsrf", "c.txt", "link.mcsrf"));
}

TEST_F(DirWalk, FilterIsACaseSensitiveSuffix)
{
    EXPECT_THAT(Names(Dir(U(temp.Path())), false, u".mcsrf"), ElementsAre("a.mcsrf", "b.mcsrf", "link.mcsrf"));
    // The filter and includeHidden work independently: a hidden name has to pass both.
    EXPECT_THAT(Names(Dir(U(temp.Path())), true, u".mcsrf"),
                ElementsAre(".hidden.mcsrf", "a.mcsrf", "b.mcsrf", "link.mcsrf"));
    EXPECT_THAT(Names(Dir(U(temp.Path())), false, u".MCSRF"), ElementsAre("D.MCSRF"));
    EXPECT_THAT(Names(Dir(U(temp.Path())), false, u".none"), IsEmpty());
}

TEST_F(DirWalk, YieldsFullPaths)
{
    // The iterator outlives the temporary Dir it came from, and it must equal the end of another
    // Dir object with the same path.
    auto it = Dir(U(temp.Path())).BeginFiles(false, {}, false, u".txt");
    ASSERT_NE(it, Dir(U(temp.Path())).EndFiles());
    EXPECT_EQ(it->FullPath(), U(temp / "c.txt"));
    EXPECT_TRUE(it->Exists());
    ++it;
    EXPECT_EQ(it, Dir(U(temp.Path())).EndFiles());
}

TEST_F(DirWalk, CancelStopsBeforeTheNextEntry)
{
    std::vector<UString> names;
    const Dir folder = Dir(U(temp.Path()));
    // The callback is asked before an entry is yielded. With 0 and then 1 names collected it
    // returns false and D.MCSRF and a.mcsrf come out; with 2 it returns true and the iterator
    // becomes the end, so b.mcsrf is not seen.
    for (auto it = folder.BeginFiles(false, [&] { return names.size() >= 2; }, false, {}); it != folder.EndFiles();
         ++it)
        names.push_back(it->Name());
    EXPECT_THAT(names, ElementsAre(u"D.MCSRF", u"a.mcsrf"));
    EXPECT_THAT(Names(Dir(U(temp.Path())), false, {}, [] { return true; }), IsEmpty());
}

TEST_F(DirWalk, EntriesThatVanishMidWalkAreSkipped)
{
    const Dir folder = Dir(U(temp.Path()));
    auto it = folder.BeginFiles(false, {}, false, {});
    ASSERT_EQ(it->Name(), u"D.MCSRF");
    // Four entries are left at this point: a, b, c and the link to a. The two removals take out
    // three of them, so b.mcsrf alone remains, whether or not the walk had already read their
    // names.
    std::filesystem::remove(temp / "a.mcsrf"); // the link to it dangles now too
    std::filesystem::remove(temp / "c.txt");
    std::vector<UString> rest;
    for (++it; it != folder.EndFiles(); ++it)
        rest.push_back(it->Name());
    EXPECT_THAT(rest, ElementsAre(u"b.mcsrf"));
}

TEST(DirWalkFolder, MissingOrEmptyFolderYieldsNothing)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    EXPECT_THAT(Names(Dir(U(temp.Path())), true), IsEmpty());
    EXPECT_THAT(Names(Dir(U(temp / "deleted-by-the-user")), true), IsEmpty());
    // A default Dir, which has no path, and a path that names a plain file both give an empty
    // walk, not an exception.
    EXPECT_THAT(Names(Dir(), true), IsEmpty());
    temp.Write("file", "x");
    EXPECT_THAT(Names(Dir(U(temp / "file")), true), IsEmpty());
}

// Permissions do not bind root, and CI runs as root: the walk runs in a child process that,
// when it is root, first becomes nobody. A readable sibling shows that the child does reach
// the folders, so the empty walk is the unreadable folder's doing.
TEST(DirWalkFolder, UnreadableFolderYieldsNothing)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    std::filesystem::create_directory(temp / "locked");
    temp.Write("locked/a.mcsrf", "x");
    std::filesystem::create_directory(temp / "open");
    temp.Write("open/b.mcsrf", "x");
    // The execute bit for others lets the child pass through the scratch folder to the two folders
    // inside.
    std::filesystem::permissions(temp.Path(), std::filesystem::perms::owner_all |
                                                      std::filesystem::perms::others_exec |
                                                      std::filesystem::perms::group_exec);
    std::filesystem::permissions(temp / "open", std::filesystem::perms::all);
    std::filesystem::permissions(temp / "locked", std::filesystem::perms::none);

    // The child answers through its exit status, because gtest failures recorded in a forked
    // process do not reach the parent.
    enum Outcome { kEmpty = 0, kNotReached = 10, kYieldedFiles = 11, kThrew = 12, kNoUser = 13, kOutOfReach = 14 };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int outcome = kEmpty;
        // The groups are dropped before the user, since after setuid the process no longer has the
        // right to change them. A child that is not root skips this, as permissions bind it
        // already.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0)
                ::_exit(kNoUser);
        }
        // A temporary folder inside a private one (TMPDIR in a home of mode 700).
        if (::access(temp.Path().c_str(), X_OK) != 0)
            ::_exit(kOutOfReach);
        // An exception that left this block would unwind into gtest inside the child, which would
        // then go on running tests as a second process.
        try {
            if (Names(Dir(U(temp / "open")), true) != std::vector<std::string>{"b.mcsrf"})
                outcome = kNotReached;
            else if (!Names(Dir(U(temp / "locked")), true).empty())
                outcome = kYieldedFiles;
        } catch (...) {
            outcome = kThrew;
        }
        ::_exit(outcome);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child; the exit status means something only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kOutOfReach)
        GTEST_SKIP() << "the user nobody cannot reach the temporary folder " << temp.Path().string()
                     << " (set TMPDIR to a folder open to all)";
    EXPECT_EQ(WEXITSTATUS(status), kEmpty) << "10: the child could not walk a readable folder, 11: files from the "
                                              "unreadable one, 12: the walk threw, 13: no user nobody";
}

TEST(DirWalkFolder, NamesThatAreNotUTF8AreSkipped)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    // The byte 0xFF occurs nowhere in valid UTF-8, so this name has no UTF-16 form. It costs the
    // walk this one entry and not the rest.
    temp.Write("bad\xFFname.mcsrf", "x");
    temp.Write("good.mcsrf", "x");
    EXPECT_THAT(Names(Dir(U(temp.Path())), true), ElementsAre("good.mcsrf"));
}

} // namespace
