// On Windows only a backslash ends the document's folder; a forward slash is part of a name.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "DocumentFixture.h"
#include "Platform.h"

namespace {

TEST(WindowsSampleFolder, ForwardSlashesDoNotEndTheDocumentsFolder) {
    struct Case {
        const wchar_t* documentPath;
        const char* dir;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"D:/Music/Calm/calm.xml", "loops", L"loops\\"},
        {L"D:/Music/Calm/calm.xml", "", L".\\"},
        {L"D:\\Music/Calm/calm.xml", "loops", L"D:\\loops\\"},
        {L"D:\\Music\\Calm/calm.xml", "", L"D:\\Music\\\\"},
        {L"D:\\Music/Calm\\calm.xml", "loops", L"D:\\Music/Calm\\loops\\"},
        {L"/calm.xml", "loops", L"loops\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.documentPath << " + " << c.dir);
        EXPECT_EQ(FormSampleFolder(c.documentPath, c.dir), c.folder);
    }
}

// The first bytes of the file at path; empty when it does not open.
std::string Contents(const std::wstring& path) {
    std::FILE* file = platform::OpenForReading(path);
    if (file == nullptr) {
        return {};
    }
    char bytes[16] = {};
    // Up to 16 bytes are read, enough for beside and current; count keeps the unread zero bytes
    // out of the result.
    const std::size_t count = std::fread(bytes, 1, sizeof(bytes), file);
    std::fclose(file);
    return std::string(bytes, count);
}

TEST(WindowsSampleFolder, DocumentNamedWithForwardSlashesTakesItsSamplesFromTheCurrentFolder) {
    TempFolder folder;
    // Two files share the name loops/a.aac below different folders, and their contents tell which
    // one was opened.
    folder.Write("set/loops/a.aac", "beside");
    folder.Write("loops/a.aac", "current");
    folder.Write("set/calm.xml", Root("<SampleCollection dir=\"loops\">"
                                      "<Sample id=\"1\">a.aac</Sample></SampleCollection>"));
    const std::wstring forwardPath = folder.Path().generic_wstring() + L"/set/calm.xml";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    ScalableAudioDocument document;
    const bool loaded = document.LoadDocument(forwardPath.c_str());
    // Read while the temporary folder is still current, as the sample path is relative; at is
    // skipped after a failed load, where id 1 could be missing.
    const std::string opened =
        loaded ? Contents(document.SampleFolder + platform::AnsiToWide(document.SampleTable.at(1)))
               : std::string();
    std::filesystem::current_path(previous);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(document.SampleFolder, L"loops\\");
    EXPECT_EQ(opened, "current");

    // The same document named with backslashes finds the samples beside it.
    const std::wstring backslashPath = folder.Path().wstring() + L"\\set\\calm.xml";
    // By now the former current folder is back, so the contents beside show that the sample was
    // found through the document's full path.
    ASSERT_TRUE(document.LoadDocument(backslashPath.c_str()));
    EXPECT_EQ(Contents(document.SampleFolder + L"a.aac"), "beside");
}

}  // namespace

#endif
