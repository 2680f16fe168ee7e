/*
 * Exercises saves that write a new version next to a file and put it in place in one step.
 * SafeSave makes the temporary file in its constructor, the test fills it through
 * SimpleWriteStringToFile, Commit renames it over the target, and a save that ends without a
 * commit takes its temporary file away. Most tests therefore compare both the contents of the
 * target and the listing of the folder, where a leftover would show. The fault injector makes a
 * write or a commit fail on purpose, and a killed child process leaves real leftovers to clear up.
 * KeepAside and plain writes are checked at the end.
 */
#include "../support/ScratchFolder.h"
#include "../support/UPath.h"

#include <zorcore/Dir.h>
#include <zorcore/Error.h>
#include <zorcore/SafeSave.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zorcore;
using zortest::ScratchFolder;
using zortest::U;
using ::testing::ElementsAre;

namespace {

// Old contents with every kind of byte, so a partial or re-encoded write would show.
const std::string kOldContents = std::string("old\0\xFF\r\n", 7) + std::string(5000, 'o');

class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.Made());
        temp.Write("settings.xml", kOldContents);
    }
    // The injector is shared by the whole process. Left in place, it would fail later tests, and
    // the one in FailedSaveLeavesTheTargetIntact would also refer to local variables that are
    // gone.
    void TearDown() override { FileUtils::SetWriteFaultInjector({}); }
    File Target() const { return File(U(temp / "settings.xml")); }
    const ScratchFolder temp{"zorfiles"};
};

TEST_F(SafeSaveTest, CommitReplacesTheTargetAndLeavesNoTemporaryFile)
{
    {
        SafeSave save(Target());
        const File tempFile = save.GetTempFile();
        // Both files must lie in one folder, because a rename works only within one file system.
        EXPECT_EQ(tempFile.Parent(), Target().Parent());
        EXPECT_NE(tempFile, Target());
        EXPECT_EQ(tempFile.Name()[0], u'.'); // hidden from folder walks
        EXPECT_TRUE(tempFile.Exists());
        FileUtils::SimpleWriteStringToFile(tempFile.FullPath(), "new");
        EXPECT_EQ(temp.Read("settings.xml"), kOldContents); // nothing changes before the commit
        save.Commit();
        EXPECT_FALSE(tempFile.Exists());
        EXPECT_NO_THROW(save.Commit()); // a second commit has nothing left to do
    }
    EXPECT_EQ(temp.Read("settings.xml"), "new");
    EXPECT_THAT(temp.Listing(), ElementsAre("settings.xml"));
}

TEST_F(SafeSaveTest, AbandonedSaveKeepsTheTargetAndRemovesItsTemporaryFile)
{
    {
        SafeSave save(Target());
        // There is no Commit in this scope, so the end of it is what removes the temporary file.
        FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), "never committed");
    }
    EXPECT_EQ(temp.Read("settings.xml"), kOldContents);
    EXPECT_THAT(temp.Listing(), ElementsAre("settings.xml"));
}

TEST_F(SafeSaveTest, TwoSavesOfOneTargetUseDistinctTemporaryFiles)
{
    // Both objects are alive together, so neither name has been freed for the other to use again.
    SafeSave first(Target());
    SafeSave second(Target());
    EXPECT_NE(first.GetTempFile(), second.GetTempFile());
}

// A fault on the write or on the commit fails the save and leaves the old file byte for byte.
class SafeSaveFault : public SafeSaveTest, public ::testing::WithParamInterface<bool> {};

// Runs once with a failing write and once with a failing commit. The injector throws on one of the
// two and counts its calls, which shows how far the save got.
TEST_P(SafeSaveFault, FailedSaveLeavesTheTargetIntact)
{
    const bool failCommit = GetParam();
    int calls = 0;
    FileUtils::SetWriteFaultInjector([&](const UString& path) {
        ++calls;
        // The injector gets the temporary file's path for the write and the target's path for the
        // commit. With failCommit false the first call throws and the count is 1; with true the
        // first call passes, the second throws and the count is 2.
        const bool isCommit = path == Target().FullPath();
        if (isCommit == failCommit)
            throw std::runtime_error("disk full");
    });
    try {
        SafeSave save(Target());
        FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), "half-written new contents");
        save.Commit();
        FAIL() << "the save succeeded";
    } catch (const Error& e) {
        // The injector threw a std::runtime_error, yet the caller gets an Error with a zorcore
        // key.
        EXPECT_EQ(e.MessageKey().rfind("$$$/zorcore/", 0), 0u);
    }
    EXPECT_EQ(calls, failCommit ? 2 : 1);
    EXPECT_EQ(temp.Read("settings.xml"), kOldContents);
    EXPECT_THAT(temp.Listing(), ElementsAre("settings.xml"));
}

INSTANTIATE_TEST_SUITE_P(WriteOrCommit, SafeSaveFault, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Commit" : "Write"; });

TEST_F(SafeSaveTest, InjectedErrorsPassThroughUnchanged)
{
    // Unlike the runtime_error above, an Error from the injector is not wrapped: its code 42 and
    // its path arrive as they were thrown.
    FileUtils::SetWriteFaultInjector(
        [](const UString& path) { ThrowError(2, "$$$/test/Injected=Injected fault for ^1.", 42, 0, false, path); });
    try {
        FileUtils::SimpleWriteStringToFile(U(temp / "other"), "x");
        FAIL() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(e.Code1(), 42);
        EXPECT_EQ(e.Replacements()[0], U(temp / "other"));
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "other"));
}

TEST_F(SafeSaveTest, LongestNamesStillGetATemporaryFile)
{
    // 84 three-byte characters: 252 bytes, near the 255-byte limit of a name.
    std::string name;
    for (int i = 0; i < 84; ++i)
        name += "\xE2\x82\xAC";
    // A temporary name in the form .name.tmp-XXXXXX would need 1 + 252 + 11 = 264 bytes, more than
    // the limit, so the target's name cannot go into it whole.
    const File target(Dir(U(temp.Path())), UTF8to16(name));
    {
        SafeSave save(target);
        EXPECT_EQ(save.GetTempFile().Parent(), target.Parent());
        FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), "euro");
        save.Commit();
    }
    EXPECT_EQ(temp.Read(name), "euro");
}

TEST_F(SafeSaveTest, MissingFolderFailsAtOnce)
{
    // The constructor creates the temporary file in the target's folder, so a missing folder shows
    // before any contents are written.
    EXPECT_THROW(SafeSave(File(U(temp / "no/such/settings.xml"))), Error);
    // The slash at the end asks for a folder, and settings.xml is a file.
    EXPECT_THROW(SafeSave(File(U(temp / "settings.xml/"))), Error);
}

TEST_F(SafeSaveTest, CommitOverAFolderFailsAndKeepsIt)
{
    std::filesystem::create_directory(temp / "folder");
    {
        // The constructor accepts a folder as its target; the refusal comes with the commit.
        SafeSave save(File(U(temp / "folder")));
        EXPECT_THROW(save.Commit(), Error);
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp / "folder"));
    // Listed after the scope has ended, so this also shows that the failed save removed its
    // temporary file.
    EXPECT_THAT(temp.Listing(), ElementsAre("folder", "settings.xml"));
}

TEST_F(SafeSaveTest, ReplacedFileKeepsItsPermissionsAndNewFileGetsTheUsualOnes)
{
    ::chmod((temp / "settings.xml").c_str(), 0640);
    {
        // Nothing is written, since only the permissions matter here; an empty temporary file can
        // be committed as well.
        SafeSave save(Target());
        save.Commit();
    }
    struct stat info {};
    ASSERT_EQ(::stat((temp / "settings.xml").c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A new file gets 0666 less the mask: 0666 without the bits of 027 is 0640. The mask belongs
    // to the process, so it is put back after the save.
    const mode_t oldMask = ::umask(027);
    {
        SafeSave save(File(U(temp / "fresh.xml")));
        save.Commit();
    }
    ::umask(oldMask);
    ASSERT_EQ(::stat((temp / "fresh.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(SafeSaveTest, ALinkStaysALinkAndItsTargetIsReplacedInItsOwnFolder)
{
    // settings.xml <- link-b (relative) <- link-a (absolute, in another folder)
    const ScratchFolder other{"zorfiles"};
    ASSERT_TRUE(other.Made());
    // The text of a relative link counts from the folder that holds the link, here temp, and not
    // from the folder where the chain was entered or from the working directory.
    std::filesystem::create_symlink("settings.xml", temp / "link-b");
    std::filesystem::create_symlink(temp / "link-b", other / "link-a");
    {
        SafeSave save(File(U(other / "link-a")));
        EXPECT_EQ(save.GetResolvedTarget(), Target());
        // The temporary file goes beside the final target and not beside the link, which may lie
        // on another file system.
        EXPECT_EQ(save.GetTempFile().Parent(), Target().Parent());
        FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), "through the links");
        save.Commit();
    }
    // A rename onto the path that was passed in would have turned the link into a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(other / "link-a"));
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "link-b"));
    EXPECT_EQ(temp.Read("settings.xml"), "through the links");

    // A dangling link gets its target created.
    std::filesystem::create_symlink("new.xml", temp / "dangling");
    {
        SafeSave save(File(U(temp / "dangling")));
        FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), "created");
        save.Commit();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "dangling"));
    EXPECT_EQ(temp.Read("new.xml"), "created");

    std::filesystem::create_symlink("loop-2", temp / "loop-1");
    std::filesystem::create_symlink("loop-1", temp / "loop-2");
    // Two links that name each other have no final target, so the constructor gives up with an
    // Error instead of following them for ever.
    EXPECT_THROW(SafeSave(File(U(temp / "loop-1"))), Error);
}

TEST_F(SafeSaveTest, AFifoInTheTargetsPlaceIsNeverReplaced)
{
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    {
        SafeSave save(File(U(temp / "pipe")));
        // A plain rename would replace a FIFO without complaint, so the commit has to check the
        // type of what is there.
        EXPECT_THROW(save.Commit(), Error);
    }
    struct stat info {};
    // lstat looks at the entry itself and, unlike an open, cannot block on a FIFO with no writer.
    ASSERT_EQ(::lstat((temp / "pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_THAT(temp.Listing(), ElementsAre("pipe", "settings.xml"));
}

// What a save killed between writing its temporary file and the rename leaves behind.
std::string LeaveAKilledSave(const File& target)
{
    // Carries the name of the temporary file from the child to the parent. The function returns an
    // empty string when the pipe, the fork or the read fails.
    int pipeFDs[2];
    if (::pipe(pipeFDs) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFDs[0]);
        // SIGKILL ends the child without running destructors, so this object does not get to
        // remove its file.
        SafeSave save(target);
        FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), "half a save");
        const std::string name = UTF16to8(save.GetTempFile().Name());
        (void)!::write(pipeFDs[1], name.data(), name.size());
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    ::close(pipeFDs[1]);
    // One byte more than the 255 that a name may have; the read leaves the last one alone.
    char name[256] = {};
    // Waits until the child has written. The parent has closed its own write end before, so a
    // child that dies early gives 0 here and not an endless wait.
    const ssize_t length = child > 0 ? ::read(pipeFDs[0], name, sizeof name - 1) : -1;
    ::close(pipeFDs[0]);
    // After this the child is certainly dead, so its file is a true leftover and not part of a
    // running save.
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : std::string();
}

TEST_F(SafeSaveTest, OnlyTheLeftoversOfKilledSavesOfItsTargetAreRemoved)
{
    const std::string killed = LeaveAKilledSave(Target());
    ASSERT_FALSE(killed.empty());
    ASSERT_EQ(temp.Read(killed), "half a save");
    // A save still under way in this process. Its temporary file has the same form of name as the
    // leftover but must survive the clean-up.
    SafeSave inProgress(Target());
    const std::string live = UTF16to8(inProgress.GetTempFile().Name());

    // Files that look like leftovers but are not this program's to remove.
    std::vector<std::string> kept = {live, "settings.xml"};
    // Each name misses the pattern in one way: another target, three characters at the end, an
    // underscore among the six, no leading dot, and seven characters.
    for (const char* name : {".other.xml.tmp-CCCCCC", ".settings.xml.tmp-ABC", ".settings.xml.tmp-AB_DEF",
                             "settings.xml.tmp-GGGGGG", ".settings.xml.tmp-ABCDEFG"}) {
        temp.Write(name, "the user's");
        kept.push_back(name);
    }
    // From here on the names fit the pattern, and it is the entry that differs: a folder, a link,
    // a file with a second hard link and a FIFO.
    std::filesystem::create_directory(temp / ".settings.xml.tmp-DDDDDD");
    std::filesystem::create_symlink("settings.xml", temp / ".settings.xml.tmp-EEEEEE");
    temp.Write("notes.txt", "linked twice");
    std::filesystem::create_hard_link(temp / "notes.txt", temp / ".settings.xml.tmp-FFFFFF");
    ASSERT_EQ(::mkfifo((temp / ".settings.xml.tmp-PPPPPP").c_str(), 0600), 0);
    kept.insert(kept.end(), {".settings.xml.tmp-DDDDDD", ".settings.xml.tmp-EEEEEE", "notes.txt",
                             ".settings.xml.tmp-FFFFFF", ".settings.xml.tmp-PPPPPP"});
    // Only root can give a file to another user, so this case is left out for everyone else.
    if (::geteuid() == 0) {
        temp.Write(".settings.xml.tmp-HHHHHH", "another user's");
        ASSERT_EQ(::chown((temp / ".settings.xml.tmp-HHHHHH").c_str(), 65534, 65534), 0);
        kept.push_back(".settings.xml.tmp-HHHHHH");
    }
    // The order has to match that of Listing, with which the whole vector is compared.
    std::sort(kept.begin(), kept.end());

    // One file goes, the one from the killed child. The second call finds nothing more, so the
    // clean-up can be repeated.
    EXPECT_EQ(SafeSave::RemoveLeftovers(Target()), 1u);
    EXPECT_EQ(temp.Listing(), kept);
    EXPECT_EQ(SafeSave::RemoveLeftovers(Target()), 0u);

    // A commit removes them too, and its own temporary file goes by the rename.
    const std::string second = LeaveAKilledSave(Target());
    ASSERT_FALSE(second.empty());
    FileUtils::SimpleWriteStringToFile(inProgress.GetTempFile().FullPath(), "new");
    inProgress.Commit();
    // The commit renamed this file to settings.xml, which is in the list already.
    kept.erase(std::find(kept.begin(), kept.end(), live));
    EXPECT_EQ(temp.Listing(), kept);
    EXPECT_EQ(temp.Read("settings.xml"), "new");
}

TEST_F(SafeSaveTest, KeepAsideNeverReplacesAnEarlierCopy)
{
    const File first = FileUtils::KeepAside(Target(), "damaged");
    EXPECT_EQ(first.Name(), u"settings.xml.damaged");
    temp.Write("settings.xml", "second damage");
    const File second = FileUtils::KeepAside(Target(), "damaged");
    // The first copy takes the plain suffix, and numbering starts at 2 when that name is taken.
    EXPECT_EQ(second.Name(), u"settings.xml.damaged-2");
    EXPECT_EQ(temp.Read("settings.xml.damaged"), kOldContents);
    EXPECT_EQ(temp.Read("settings.xml.damaged-2"), "second damage");
    EXPECT_EQ(temp.Read("settings.xml"), "second damage"); // the original stays in place

    // Replacing the original afterwards leaves the kept copies as they were.
    {
        SafeSave save(Target());
        FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), "new");
        save.Commit();
    }
    EXPECT_EQ(temp.Read("settings.xml.damaged"), kOldContents);
    EXPECT_EQ(temp.Read("settings.xml.damaged-2"), "second damage");

    EXPECT_THROW(FileUtils::KeepAside(File(U(temp / "missing")), "damaged"), Error);
    std::filesystem::create_directory(temp / "folder");
    // Only an existing file can be kept aside; a folder is refused just like a missing path.
    EXPECT_THROW(FileUtils::KeepAside(File(U(temp / "folder")), "damaged"), Error);
}

TEST(SimpleWriteStringToFile, WritesEveryByteAndTruncates)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    temp.Write("file", std::string(100000, 'z'));
    // The odd 7 bytes keep the size from being a multiple of a usual block size, so the last piece
    // is a short one.
    std::string big(3 * 1024 * 1024 + 7, '\0');
    // The pattern repeats every 251 bytes, which divides no power of two, so a block that was
    // lost, doubled or swapped would change the contents.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 % 251);
    FileUtils::SimpleWriteStringToFile(U(temp / "file"), big);
    EXPECT_EQ(temp.Read("file"), big);
    // Writing nothing over three megabytes shows the truncation: the file must end up empty.
    FileUtils::SimpleWriteStringToFile(U(temp / "file"), "");
    EXPECT_EQ(temp.Read("file"), "");
    // The missing folder is not created; the write fails with an Error.
    EXPECT_THROW(FileUtils::SimpleWriteStringToFile(U(temp / "missing/file"), "x"), Error);
}

} // namespace
