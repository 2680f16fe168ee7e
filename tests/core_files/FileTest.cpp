#include "TempFolder.h"

#include <zorcore/Dir.h>
#include <zorcore/Error.h>
#include <zorcore/File.h>
#include <zorcore/PlatformByteStream.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace zorcore;
using testsupport::TempFolder;

namespace {

struct ExtensionCase {
    const char16_t* path;
    const char16_t* withDot;
    const char16_t* withoutDot;
};

class FileExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FileExtension, TakesTheTextAfterTheLastDotOfTheName)
{
    const File file{UString(GetParam().path)};
    EXPECT_EQ(file.GetExtension(true), GetParam().withDot);
    EXPECT_EQ(file.GetExtension(false), GetParam().withoutDot);
}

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
    EXPECT_EQ(File(Dir(u"/a/b/"), u"c.xml").FullPath(), u"/a/b/c.xml");
    EXPECT_EQ(File(u"/top").Parent().FullPath(), u"/");
    EXPECT_EQ(File(u"relative").Parent().FullPath(), u".");
    EXPECT_EQ(Dir(u"/a").Child(u"b").Child(u"c").FullPath(), u"/a/b/c");
}

TEST(File, ExistsOnlyForFilesAndLinksToFiles)
{
    TempFolder temp;
    temp.Write("file.txt", "x");
    std::filesystem::create_directory(temp.Native("folder"));
    std::filesystem::create_symlink(temp.Native("file.txt"), temp.Native("link"));
    std::filesystem::create_symlink(temp.Native("missing"), temp.Native("dangling"));
    std::filesystem::create_directory_symlink(temp.Native("folder"), temp.Native("folderlink"));

    EXPECT_TRUE(File(temp.Path("file.txt")).Exists());
    EXPECT_TRUE(File(temp.Path("link")).Exists());
    EXPECT_FALSE(File(temp.Path("folder")).Exists());
    EXPECT_FALSE(File(temp.Path("folderlink")).Exists());
    EXPECT_FALSE(File(temp.Path("dangling")).Exists());
    EXPECT_FALSE(File(temp.Path("missing")).Exists());
    EXPECT_FALSE(File().Exists());

    EXPECT_TRUE(Dir(temp.Path("folder")).Exists());
    EXPECT_TRUE(Dir(temp.Path("folderlink")).Exists());
    EXPECT_FALSE(Dir(temp.Path("file.txt")).Exists());
    EXPECT_FALSE(Dir(temp.Path("missing")).Exists());
}

TEST(File, NonAsciiNamesAreUTF8OnDisk)
{
    TempFolder temp;
    const File file(temp.Folder(), u"Ger\u00e4t \U0001F39B.mcsrf");
    temp.Write("Ger\xC3\xA4t \xF0\x9F\x8E\x9B.mcsrf", "x");
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.GetExtension(true), u".mcsrf");
}

TEST(File, DeleteRemovesFileAndToleratesAbsence)
{
    TempFolder temp;
    temp.Write("gone.txt", "x");
    std::filesystem::create_symlink(temp.Native("missing"), temp.Native("dangling"));
    File(temp.Path("gone.txt")).Delete();
    EXPECT_FALSE(std::filesystem::exists(temp.Native("gone.txt")));
    EXPECT_NO_THROW(File(temp.Path("gone.txt")).Delete());
    EXPECT_NO_THROW(File(temp.Path("no/such/folder/file")).Delete());
    // The link itself goes, not what it names.
    File(temp.Path("dangling")).Delete();
    EXPECT_FALSE(std::filesystem::is_symlink(temp.Native("dangling")));
}

TEST(File, DeleteOfAFolderThrowsAndKeepsIt)
{
    TempFolder temp;
    std::filesystem::create_directory(temp.Native("folder"));
    try {
        File(temp.Path("folder")).Delete();
        FAIL() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(e.MessageKey().rfind("$$$/zorcore/", 0), 0u);
        EXPECT_EQ(e.Replacements()[0], temp.Path("folder"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp.Native("folder")));
}

TEST(Dir, CreateMakesMissingParentsAndAcceptsExisting)
{
    TempFolder temp;
    const Dir deep = temp.Folder().Child(u"a").Child(u"b").Child(u"c");
    deep.Create();
    EXPECT_TRUE(deep.Exists());
    EXPECT_NO_THROW(deep.Create());
    EXPECT_NO_THROW(Dir(temp.Path("trailing/")).Create());
    EXPECT_TRUE(std::filesystem::is_directory(temp.Native("trailing")));
}

TEST(Dir, CreateThroughAFileThrowsWithThePath)
{
    TempFolder temp;
    temp.Write("plain", "x");
    for (const UString& path : {temp.Path("plain"), temp.Path("plain/below")}) {
        try {
            Dir(path).Create();
            FAIL() << "no exception";
        } catch (const Error& e) {
            EXPECT_EQ(e.MessageKey().rfind("$$$/zorcore/", 0), 0u);
            EXPECT_EQ(e.Replacements()[0], path);
            EXPECT_NE(std::string(e.what()).find(UTF16to8(path)), std::string::npos);
        }
    }
    EXPECT_THROW(Dir().Create(), Error);
}

TEST(ByteStream, ReadsExactBlocksAndThrowsOnShortRead)
{
    TempFolder temp;
    temp.Write("data", std::string("\x00\x01\xFFrest", 7));
    auto stream = IPlatformByteStream::Open(File(temp.Path("data")), 1);
    EXPECT_EQ(stream->Length(), 7u);
    unsigned char head[3] = {};
    stream->ReadBlock(head, 3);
    EXPECT_EQ(head[0], 0x00);
    EXPECT_EQ(head[1], 0x01);
    EXPECT_EQ(head[2], 0xFF);
    char rest[8] = {};
    EXPECT_THROW(stream->ReadBlock(rest, 5), Error); // only four bytes are left
    EXPECT_NO_THROW(stream->ReadBlock(rest, 0));
}

TEST(ByteStream, OpenFailuresThrow)
{
    TempFolder temp;
    std::filesystem::create_directory(temp.Native("folder"));
    EXPECT_THROW(IPlatformByteStream::Open(File(temp.Path("missing")), 1), Error);
    EXPECT_THROW(IPlatformByteStream::Open(File(temp.Path("folder")), 1), Error);
    EXPECT_THROW(IPlatformByteStream::Open(File(temp.Path("x")), 0), Error);
    // A FIFO with no writer would block a plain open for reading; it is refused at once.
    ASSERT_EQ(::mkfifo(temp.Native("pipe").c_str(), 0600), 0);
    EXPECT_THROW(IPlatformByteStream::Open(File(temp.Path("pipe")), 1), Error);
}

TEST(ByteStream, WritesThenReadsBack)
{
    TempFolder temp;
    const File file(temp.Path("out"));
    temp.Write("out", "much longer old contents");
    {
        auto stream = IPlatformByteStream::Open(file, IPlatformByteStream::kWrite);
        stream->WriteBlock("new", 3);
    }
    EXPECT_EQ(temp.Read("out"), "new");
}

} // namespace
