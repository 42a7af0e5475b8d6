#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "DocumentFixture.h"
#include "Platform.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

const char kExample[] = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<QuorScalableAudio>
  <MetaInfo>
    <DefaultDuration>180</DefaultDuration>
    <DefaultFadingDuration>4.5</DefaultFadingDuration>
  </MetaInfo>
  <SampleCollection dir="loops">
    <Intro>1</Intro>
    <Outro>2</Outro>
    <Sample id="1">intro.aac</Sample>
    <Sample id="2">outro.aac</Sample>
    <Sample id="3">verse.aac</Sample>
    <Sample id="4">chorus.aac</Sample>
  </SampleCollection>
  <SequenceCollection>
    <Sequence>3,4</Sequence>
    <Sequence>3,3,4</Sequence>
  </SequenceCollection>
</QuorScalableAudio>
)";

// Path of the folder that holds name, with its separator.
std::wstring FolderOf(const std::wstring& path, const std::string& name) {
    return path.substr(0, path.size() - name.size());
}

void ExpectEmpty(const ScalableAudioDocument& document) {
    EXPECT_THAT(document.MetaInfoTable, IsEmpty());
    EXPECT_EQ(document.SampleFolder, L"");
    EXPECT_EQ(document.IntroSampleId, 0);
    EXPECT_EQ(document.OutroSampleId, 0);
    EXPECT_THAT(document.SampleTable, IsEmpty());
    EXPECT_THAT(document.SequenceList, IsEmpty());
}

// A document of exactly size bytes: the example padded out with a comment.
std::string DocumentOfSize(std::size_t size) {
    const std::string head = "<QuorScalableAudio><MetaInfo><Title>padded</Title></MetaInfo><!--";
    const std::string tail = "--></QuorScalableAudio>";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(LoadDocument, ReadsEveryTableOfADocument) {
    TempFolder folder;
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(document, folder, kExample, "calm.xml"));

    EXPECT_THAT(document.MetaInfoTable,
                ElementsAre(Pair("DefaultDuration", "180"), Pair("DefaultFadingDuration", "4.5")));
    EXPECT_EQ(document.GetDefaultDuration(), 180.0);
    EXPECT_EQ(document.GetDefaultFadingDuration(), 4.5);
    EXPECT_EQ(document.GetSampleFolder(),
              FolderOf(WidePath(folder, "calm.xml"), "calm.xml") + L"loops\\");
    EXPECT_EQ(document.IntroSampleId, 1);
    EXPECT_EQ(document.OutroSampleId, 2);
    EXPECT_THAT(document.SampleTable, ElementsAre(Pair(1, "intro.aac"), Pair(2, "outro.aac"),
                                                  Pair(3, "verse.aac"), Pair(4, "chorus.aac")));
    EXPECT_THAT(document.SequenceList, ElementsAre(ElementsAre(3, 4), ElementsAre(3, 3, 4)));
}

TEST(LoadDocument, SamplePathsOpenTheFilesBesideTheDocument) {
    TempFolder folder;
    folder.Write("loops/verse.aac", "audio");
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(document, folder, kExample, "calm.xml"));

    std::FILE* sample = platform::OpenForReading(document.GetSampleFolder() +
                                                 platform::AnsiToWide(document.SampleTable.at(3)));
    ASSERT_NE(sample, nullptr);
    std::fclose(sample);
}

TEST(LoadDocument, RefusesWhatIsNotAPlaylistAndLeavesTheStateReset) {
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
    };
    const Case cases[] = {
        {"no such file", nullptr},
        {"empty file", ""},
        {"white space only", "  \n\t "},
        {"malformed XML", "<QuorScalableAudio><MetaInfo></QuorScalableAudio>"},
        {"unclosed root", "<QuorScalableAudio>"},
        {"no element", "<?xml version=\"1.0\"?><!-- nothing here -->"},
        {"root in lower case", "<quorScalableAudio></quorScalableAudio>"},
        {"root in upper case", "<QUORSCALABLEAUDIO/>"},
        {"root name with a suffix", "<QuorScalableAudio2/>"},
        {"another element first", "<Playlist/><QuorScalableAudio/>"},
        {"root nested in another element", "<Playlist><QuorScalableAudio/></Playlist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ScalableAudioDocument document;
        ASSERT_TRUE(LoadText(document, folder, kExample, "earlier.xml"));
        bool loaded = c.text != nullptr
                          ? LoadText(document, folder, c.text)
                          : document.LoadDocument(WidePath(folder, "missing.xml").c_str());
        EXPECT_FALSE(loaded);
        ExpectEmpty(document);
    }
}

TEST(LoadDocument, AcceptsDeclarationCommentsAndWhiteSpaceBeforeTheRoot) {
    TempFolder folder;
    ScalableAudioDocument document;
    EXPECT_TRUE(LoadText(document, folder,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n"
                         "  <!-- a second comment -->\n" +
                             Root("<MetaInfo><Title>Calm</Title></MetaInfo>")));
    EXPECT_THAT(document.MetaInfoTable, ElementsAre(Pair("Title", "Calm")));
}

TEST(LoadDocument, AcceptsAnEmptyRootAndTakesTheDocumentsFolderForTheSamples) {
    TempFolder folder;
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(document, folder, "<QuorScalableAudio/>", "calm.xml"));
    EXPECT_THAT(document.MetaInfoTable, IsEmpty());
    EXPECT_EQ(document.SampleFolder, FolderOf(WidePath(folder, "calm.xml"), "calm.xml") + L"\\");
    EXPECT_EQ(document.IntroSampleId, 0);
    EXPECT_EQ(document.OutroSampleId, 0);
    EXPECT_THAT(document.SampleTable, IsEmpty());
    EXPECT_THAT(document.SequenceList, IsEmpty());
    EXPECT_EQ(document.GetDefaultDuration(), 0.0);
    EXPECT_EQ(document.GetDefaultFadingDuration(), 0.0);
}

TEST(LoadDocument, AcceptsADocumentOfTheLargestSizeAndRefusesOneByteMore) {
    TempFolder folder;
    ScalableAudioDocument document;
    ASSERT_EQ(MaxDocumentSize, 3145728);
    EXPECT_TRUE(LoadText(document, folder, DocumentOfSize(3145728)));
    EXPECT_THAT(document.MetaInfoTable, ElementsAre(Pair("Title", "padded")));

    EXPECT_FALSE(LoadText(document, folder, DocumentOfSize(3145729)));
    ExpectEmpty(document);
}

#ifndef _WIN32
std::ptrdiff_t OpenDescriptorCount() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

TEST(LoadDocument, ClosesTheDocumentOnEveryPath) {
    TempFolder folder;
    const std::string texts[] = {kExample, "", "<QuorScalableAudio>", "<Playlist/>",
                                 DocumentOfSize(3145729)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        ScalableAudioDocument document;
        folder.Write("playlist.xml", text);
        std::ptrdiff_t before = OpenDescriptorCount();
        document.LoadDocument(WidePath(folder, "playlist.xml").c_str());
        EXPECT_EQ(OpenDescriptorCount(), before);
    }
}
#endif

}  // namespace
