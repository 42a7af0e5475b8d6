/*
 * Checks how the folder of the samples is formed from the document's path and the dir attribute,
 * first as plain text and then by opening real files. FormSampleFolder is called directly with
 * path pairs; the later tests write files, load a document and let SampleOpens join the folder and
 * the file name. On systems other than Windows, further tests cover backslashes, a relative
 * document path and names with bytes above 0x7F.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "DocumentFixture.h"
#include "Platform.h"

namespace {

TEST(FormSampleFolder, AppendsDirAndABackslashToTheDocumentsFolder) {
    struct Case {
        const wchar_t* documentPath;
        const char* dir;
        const wchar_t* folder;
    };
    // The document path is cut after its last separator, then dir and a backslash follow:
    // D:\Music\Calm\calm.xml with loops gives D:\Music\Calm\loops\. A drive in dir gets no special
    // treatment, so D:\Other lands behind D:\Music\. Outside Windows a slash separates too, and
    // the later of the two kinds decides, as the mixed C:\music rows show.
    const Case cases[] = {
        {L"D:\\Music\\Calm\\calm.xml", "loops", L"D:\\Music\\Calm\\loops\\"},
        {L"D:\\Music\\Calm\\calm.xml", "", L"D:\\Music\\Calm\\\\"},
        {L"D:\\Music\\Calm\\calm.xml", "a\\b", L"D:\\Music\\Calm\\a\\b\\"},
        {L"D:\\Music\\calm.xml", "D:\\Other", L"D:\\Music\\D:\\Other\\"},
        {L"\\\\server\\share\\calm.xml", "loops", L"\\\\server\\share\\loops\\"},
        {L"calm.xml", "loops", L"loops\\"},
        // Without a folder the samples lie in the current folder, not at the root.
        {L"calm.xml", "", L".\\"},
        {L"", "", L".\\"},
#ifndef _WIN32
        {L"/home/user/calm.xml", "loops", L"/home/user/loops\\"},
        {L"music/calm.xml", "", L"music/\\"},
        {L"C:\\music/calm\\list.xml", "loops", L"C:\\music/calm\\loops\\"},
        {L"C:\\music\\calm/list.xml", "loops", L"C:\\music\\calm/loops\\"},
        {L"/calm.xml", "", L"/\\"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.documentPath << " + " << c.dir);
        EXPECT_EQ(FormSampleFolder(c.documentPath, c.dir), c.folder);
    }
}

// Opens the path formed for sample id of document; true when the file is there.
bool SampleOpens(const ScalableAudioDocument& document, SampleId id) {
    // The call to at throws for an id that is not in the table, so callers make sure first that
    // the document has loaded; false then means that the file did not open.
    std::FILE* file = platform::OpenForReading(document.GetSampleFolder() +
                                               platform::AnsiToWide(document.SampleTable.at(id)));
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

TEST(SampleFolder, EmptyDirFindsTheSamplesBesideTheDocument) {
    TempFolder folder;
    folder.Write("a.aac", "audio");
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(document, folder,
                         Root("<SampleCollection dir=\"\"><Sample id=\"1\">a.aac</Sample>"
                              "</SampleCollection>")));
    EXPECT_TRUE(SampleOpens(document, 1));

    ASSERT_TRUE(LoadText(document, folder,
                         Root("<SampleCollection><Sample id=\"1\">a.aac</Sample>"
                              "</SampleCollection>")));
    EXPECT_TRUE(SampleOpens(document, 1));
}

TEST(SampleFolder, AbsoluteDirStillHangsBelowTheDocumentsFolder) {
    TempFolder folder;
    TempFolder elsewhere;
    elsewhere.Write("a.aac", "audio");
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(document, folder,
                         Root("<SampleCollection dir=\"" + elsewhere.Path().string() +
                              "\"><Sample id=\"1\">a.aac</Sample></SampleCollection>")));
    // The file was written to elsewhere alone, so opening it would mean that dir had replaced the
    // document's folder instead of being appended to it.
    EXPECT_FALSE(SampleOpens(document, 1));
}

#ifndef _WIN32
// Playlists and paths written for Windows play unchanged.
TEST(SampleFolder, WindowsStylePathsOpenTheSameFiles) {
    TempFolder folder;
    folder.Write("set/loops/deep/a.aac", "audio");
    folder.Write("set/calm.xml", Root("<SampleCollection dir=\"loops\\deep\">"
                                      "<Sample id=\"1\">a.aac</Sample></SampleCollection>"));
    const std::wstring windowsPath = Wide(folder.Path().string()) + L"\\set\\calm.xml";
    ScalableAudioDocument document;
    ASSERT_TRUE(document.LoadDocument(windowsPath.c_str()));
    // The stored folder keeps its backslashes; they turn into real separators later, on the way to
    // opening the file.
    EXPECT_EQ(document.SampleFolder, Wide(folder.Path().string()) + L"\\set\\loops\\deep\\");
    EXPECT_TRUE(SampleOpens(document, 1));
}

TEST(SampleFolder, DocumentWithoutAFolderTakesTheCurrentFolder) {
    TempFolder folder;
    folder.Write("loops/a.aac", "audio");
    folder.Write("b.aac", "audio");
    folder.Write("calm.xml", Root("<SampleCollection dir=\"loops\"><Sample id=\"1\">a.aac</Sample>"
                                  "</SampleCollection>"));
    folder.Write("beside.xml", Root("<SampleCollection><Sample id=\"2\">b.aac</Sample>"
                                    "</SampleCollection>"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    ScalableAudioDocument inLoops;
    ScalableAudioDocument beside;
    const bool loaded = inLoops.LoadDocument(L"calm.xml") && beside.LoadDocument(L"beside.xml");
    // The sample folders are relative, so the files must be opened before the old current folder
    // is restored.
    const bool opensInLoops = loaded && SampleOpens(inLoops, 1);
    const bool opensBeside = loaded && SampleOpens(beside, 2);
    // The current folder belongs to the whole process. It is restored ahead of the assertions,
    // because a failing ASSERT_TRUE leaves the test at once and later tests would start in the
    // temporary folder.
    std::filesystem::current_path(previous);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(inLoops.SampleFolder, L"loops\\");
    EXPECT_TRUE(opensInLoops);
    EXPECT_TRUE(opensBeside);
}

TEST(SampleFolder, NamesTheLocaleCannotConvertOpenTheFileOfTheSameBytes) {
    // The process runs in the C locale: bytes above 0x7F are not characters to it.
    TempFolder folder;
    const std::string name = "caf\xE9.aac";
    folder.Write(name, "audio");
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(
        document, folder,
        Root("<SampleCollection><Sample id=\"1\">" + name + "</Sample></SampleCollection>")));
    ASSERT_EQ(document.SampleTable.at(1), name);
    // The byte becomes the character with the same number, 0xE9 to U+00E9, and opening must turn
    // it back into that one byte to find the file.
    EXPECT_EQ(platform::AnsiToWide(name), L"caf\u00E9.aac");
    EXPECT_TRUE(SampleOpens(document, 1));
}
#endif

}  // namespace
