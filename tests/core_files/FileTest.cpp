/*
 * Checks how File and Dir take paths apart and join them, what they report and change on disk, and
 * how IPlatformByteStream reads and writes. The path tests work on text alone and need none of the
 * named files to exist. The others set up a scratch folder by other means, mostly std::filesystem,
 * and then look at it through the zorcore classes, or the other way round, so that each side
 * checks the other. Failures are expected as Error, and some tests also look at its message key
 * and at the path it carries.
 */
#include "../support/ScratchFolder.h"
#include "../support/UPath.h"

#include <zorcore/Dir.h>
#include <zorcore/Error.h>
#include <zorcore/File.h>
#include <zorcore/PlatformByteStream.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace zorcore;
using zortest::ScratchFolder;
using zortest::U;

namespace {

// One path with the results expected for GetExtension(true) and GetExtension(false). Both are
// empty when the name has no extension.
struct ExtensionCase {
    const char16_t* path;
    const char16_t* withDot;
    const char16_t* withoutDot;
};

class FileExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FileExtension, TakesTheTextAfterTheLastDotOfTheName)
{
    // The File is built from text only; the extension comes from the path and not from the disk.
    const File file{UString(GetParam().path)};
    EXPECT_EQ(file.GetExtension(true), GetParam().withDot);
    EXPECT_EQ(file.GetExtension(false), GetParam().withoutDot);
}

// Two dots in a row show that the last one counts: x..mcsrf gives .mcsrf. A name that ends in a
// dot, such as notes., has no extension, so even the form with the dot is empty. The case of the
// letters is kept.
INSTANTIATE_TEST_SUITE_P(Names, FileExtension,
                         ::testing::Values(ExtensionCase{u"/p/device.mcsrf", u".mcsrf", u"mcsrf"},
                                           ExtensionCase{u"/p/archive.tar.gz", u".gz", u"gz"},
                                           ExtensionCase{u"/p/x..mcsrf", u".mcsrf", u"mcsrf"},
                                           ExtensionCase{u"/p/UPPER.MCSRF", u".MCSRF", u"MCSRF"},
                                           // A leading dot hides a file; it starts no extension.
                                           ExtensionCase{u"/p/.bashrc", u"", u""},
                                           ExtensionCase{u"/p/.hidden.xml", u".xml", u"xml"},
                                           ExtensionCase{u"/p/notes.", u"", u""},
                                           ExtensionCase{u"/p/noext", u"", u""},
                                           // A dot in a folder name is not the file's extension.
                                           ExtensionCase{u"/p/folder.d/noext", u"", u""},
                                           ExtensionCase{u"plain.xml", u".xml", u"xml"}));

TEST(File, NameParentAndJoinedPath)
{
    const File file(Dir(u"/a/b"), u"c.xml");
    EXPECT_EQ(file.FullPath(), u"/a/b/c.xml");
    EXPECT_EQ(file.Name(), u"c.xml");
    EXPECT_EQ(file.Parent().FullPath(), u"/a/b");
    // Joining adds a slash only where the folder's path does not already end in one.
    EXPECT_EQ(File(Dir(u"/a/b/"), u"c.xml").FullPath(), u"/a/b/c.xml");
    // The edges of Parent: a name directly under the root gives "/", and a bare relative name
    // gives "." and not an empty path.
    EXPECT_EQ(File(u"/top").Parent().FullPath(), u"/");
    EXPECT_EQ(File(u"relative").Parent().FullPath(), u".");
    EXPECT_EQ(Dir(u"/a").Child(u"b").Child(u"c").FullPath(), u"/a/b/c");
}

// Exists follows links and then asks for the type, so a link counts as what it leads to. File and
// Dir divide the entries between them: what one accepts here the other refuses, and a dangling
// link is no file.
TEST(File, ExistsOnlyForFilesAndLinksToFiles)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    temp.Write("file.txt", "x");
    std::filesystem::create_directory(temp / "folder");
    std::filesystem::create_symlink(temp / "file.txt", temp / "link");
    std::filesystem::create_symlink(temp / "missing", temp / "dangling");
    std::filesystem::create_directory_symlink(temp / "folder", temp / "folderlink");

    EXPECT_TRUE(File(U(temp / "file.txt")).Exists());
    EXPECT_TRUE(File(U(temp / "link")).Exists());
    EXPECT_FALSE(File(U(temp / "folder")).Exists());
    EXPECT_FALSE(File(U(temp / "folderlink")).Exists());
    EXPECT_FALSE(File(U(temp / "dangling")).Exists());
    EXPECT_FALSE(File(U(temp / "missing")).Exists());
    EXPECT_FALSE(File().Exists());

    EXPECT_TRUE(Dir(U(temp / "folder")).Exists());
    EXPECT_TRUE(Dir(U(temp / "folderlink")).Exists());
    EXPECT_FALSE(Dir(U(temp / "file.txt")).Exists());
    EXPECT_FALSE(Dir(U(temp / "missing")).Exists());
}

TEST(File, NonAsciiNamesAreUTF8OnDisk)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    // The File is made before the file on disk, so Exists has to look at the disk when it is
    // called. The second character lies outside the 16-bit range and takes two UTF-16 units, but
    // four bytes in UTF-8.
    const File file(Dir(U(temp.Path())), u"Ger\u00e4t \U0001F39B.mcsrf");
    // The same name spelled as raw bytes, which checks the conversion against known UTF-8 instead
    // of against itself.
    temp.Write("Ger\xC3\xA4t \xF0\x9F\x8E\x9B.mcsrf", "x");
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.GetExtension(true), u".mcsrf");
}

TEST(File, DeleteRemovesFileAndToleratesAbsence)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    temp.Write("gone.txt", "x");
    std::filesystem::create_symlink(temp / "missing", temp / "dangling");
    File(U(temp / "gone.txt")).Delete();
    EXPECT_FALSE(std::filesystem::exists(temp / "gone.txt"));
    EXPECT_NO_THROW(File(U(temp / "gone.txt")).Delete());
    // A missing parent folder counts as absence too, just like a missing file.
    EXPECT_NO_THROW(File(U(temp / "no/such/folder/file")).Delete());
    // The link itself goes, not what it names.
    File(U(temp / "dangling")).Delete();
    // Asks about the link itself. exists() follows links and would be false for a dangling one
    // even if it were still there.
    EXPECT_FALSE(std::filesystem::is_symlink(temp / "dangling"));
}

TEST(File, DeleteOfAFolderThrowsAndKeepsIt)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    std::filesystem::create_directory(temp / "folder");
    try {
        File(U(temp / "folder")).Delete();
        FAIL() << "no exception";
    } catch (const Error& e) {
        // A search for the prefix that may match only at position 0, which makes it a test for
        // "starts with".
        EXPECT_EQ(e.MessageKey().rfind("$$$/zorcore/", 0), 0u);
        // The first replacement is the path as the caller gave it, so the message can name it.
        EXPECT_EQ(e.Replacements()[0], U(temp / "folder"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp / "folder"));
}

TEST(Dir, CreateMakesMissingParentsAndAcceptsExisting)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    // Child only joins text; no folder exists until Create makes a, b and c in one call.
    const Dir deep = Dir(U(temp.Path())).Child(u"a").Child(u"b").Child(u"c");
    deep.Create();
    EXPECT_TRUE(deep.Exists());
    EXPECT_NO_THROW(deep.Create());
    // The path ends in a slash, so its last component is empty; Create must still make the folder
    // and report no error.
    EXPECT_NO_THROW(Dir(U(temp / "trailing/")).Create());
    EXPECT_TRUE(std::filesystem::is_directory(temp / "trailing"));
}

TEST(Dir, CreateThroughAFileThrowsWithThePath)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    temp.Write("plain", "x");
    // In the first path the file stands where the folder should go, in the second it stands where
    // a parent should be. Both times the error names the path that was asked for, not the
    // component that got in the way.
    for (const UString& path : {U(temp / "plain"), U(temp / "plain/below")}) {
        try {
            Dir(path).Create();
            FAIL() << "no exception";
        } catch (const Error& e) {
            EXPECT_EQ(e.MessageKey().rfind("$$$/zorcore/", 0), 0u);
            EXPECT_EQ(e.Replacements()[0], path);
            EXPECT_NE(std::string(e.what()).find(UTF16to8(path)), std::string::npos);
        }
    }
    // An empty path is an error for Create, although Exists and a walk accept one quietly.
    EXPECT_THROW(Dir().Create(), Error);
}

TEST(ByteStream, ReadsExactBlocksAndThrowsOnShortRead)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    // The length is given because the first byte is zero and would end the string at once. The
    // seven bytes are 0x00, 0x01, 0xFF and the four letters of "rest".
    temp.Write("data", std::string("\x00\x01\xFFrest", 7));
    auto stream = IPlatformByteStream::Open(File(U(temp / "data")), 1);
    EXPECT_EQ(stream->Length(), 7u);
    unsigned char head[3] = {};
    stream->ReadBlock(head, 3);
    EXPECT_EQ(head[0], 0x00);
    EXPECT_EQ(head[1], 0x01);
    EXPECT_EQ(head[2], 0xFF);
    char rest[8] = {};
    // A block is read whole or the call throws; after 3 of 7 bytes a request for 5 cannot be met.
    EXPECT_THROW(stream->ReadBlock(rest, 5), Error); // only four bytes are left
    // A read of zero bytes succeeds even after the failed read.
    EXPECT_NO_THROW(stream->ReadBlock(rest, 0));
}

TEST(ByteStream, OpenFailuresThrow)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    std::filesystem::create_directory(temp / "folder");
    EXPECT_THROW(IPlatformByteStream::Open(File(U(temp / "missing")), 1), Error);
    // The system's own open accepts a folder for reading, so the refusal needs a check of the file
    // type.
    EXPECT_THROW(IPlatformByteStream::Open(File(U(temp / "folder")), 1), Error);
    EXPECT_THROW(IPlatformByteStream::Open(File(U(temp / "x")), 0), Error);
    // A FIFO with no writer would block a plain open for reading; it is refused at once.
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    EXPECT_THROW(IPlatformByteStream::Open(File(U(temp / "pipe")), 1), Error);
}

TEST(ByteStream, WritesThenReadsBack)
{
    const ScratchFolder temp{"zorfiles"};
    ASSERT_TRUE(temp.Made());
    const File file(U(temp / "out"));
    // Longer than the new text, so that a missing truncation would show: the result would then be
    // "newh longer old contents".
    temp.Write("out", "much longer old contents");
    {
        // The inner scope destroys the stream before the file is read back.
        auto stream = IPlatformByteStream::Open(file, IPlatformByteStream::kWrite);
        stream->WriteBlock("new", 3);
    }
    EXPECT_EQ(temp.Read("out"), "new");
}

} // namespace
