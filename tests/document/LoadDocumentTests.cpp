/*
 * Checks the loading of a playlist document from file to tables: the values and sample paths that
 * come out, the documents refused and the reason told, the size limit, and that no file stays
 * open. Each test writes its text into a temporary folder through the fixture and loads it from
 * there. RecordedDiagnostics keeps the refusals and the loaded tree's rows for comparison. The
 * shared example fills every table, so it also serves as the earlier state that a refused load has
 * to clear.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include <tinyxml.h>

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
    // Cuts as many wide characters as name has bytes, so path must end in name and name must be
    // plain ASCII. "C:\t\calm.xml" without the 8 of "calm.xml" leaves "C:\t\", separator included.
    return path.substr(0, path.size() - name.size());
}

void ExpectEmpty(const ScalableAudioDocument& document) {
    EXPECT_THAT(document.MetaInfoTable, IsEmpty());
    // Tells a refused load from a loaded empty root, whose sample folder is the document's own
    // folder and not empty.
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
    // Head and tail take 65 and 23 bytes, so size must be at least 88; below that the unsigned
    // subtraction wraps to a huge count. For 3145728 the comment holds 3145640 x's.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// Keeps what the loader tells; of a loaded tree, the rows of the root's child elements.
struct RecordedDiagnostics : LoadDiagnostics {
    std::vector<LoadRefusal> refusals;
    std::vector<std::vector<int>> loadedRows;

    void Refused(const LoadRefusal& refusal) override { refusals.push_back(refusal); }
    void Loaded(const TiXmlElement& root) override {
        std::vector<int> rows;
        for (const TiXmlElement* e = root.FirstChildElement(); e != nullptr;
             e = e->NextSiblingElement()) {
            rows.push_back(e->Row());
        }
        loadedRows.push_back(rows);
    }
};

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

    // The sample folder ends in a backslash, though the file was written as loops/verse.aac; the
    // test passes only if OpenForReading copes with that on the platform it runs on.
    std::FILE* sample = platform::OpenForReading(document.GetSampleFolder() +
                                                 platform::AnsiToWide(document.SampleTable.at(3)));
    ASSERT_NE(sample, nullptr);
    std::fclose(sample);
}

TEST(LoadDocument, RefusesWhatIsNotAPlaylistAndLeavesTheStateReset) {
    struct Case {
        const char* what;
        std::string text;    // written as the document, unless it is "no such file"
        const char* reason;  // what the diagnostics hear
        const char* element;
        int row;  // and column, of the element or the parser's error; 0 when there is none
        int column;
    };
    // Compared by address further down, so the cases must use this variable and not a copy of its
    // text.
    const char* const kNotXml = "is not well-formed XML: ";
    const char* const kOtherRoot = "; it must be <QuorScalableAudio>";
    std::string deep;
    // Wraps one more pair of tags each time round: 257 levels, one above the 256 named in the
    // expected reason.
    for (int i = 0; i < 257; ++i) {
        deep = "<a>" + deep + "</a>";
    }
    // A position is given where the refusal has one. In the malformed case the MetaInfo tag fills
    // columns 1 to 10 of row 2, so the wrong end tag is met at 11; the CR LF before Playlist puts
    // it in row 2.
    const Case cases[] = {
        {"no such file", "", "cannot be read: ", "", 0, 0},
        {"empty file", "", "is empty", "", 0, 0},
        {"white space only", "  \n\t ", kNotXml, "", 0, 0},
        {"malformed XML", "<QuorScalableAudio>\n<MetaInfo></QuorScalableAudio>", kNotXml, "", 2,
         11},
        {"unclosed root", "<QuorScalableAudio>", kNotXml, "", 0, 0},
        {"no element", "<?xml version=\"1.0\"?><!-- nothing here -->",
         "holds no element; its root must be <QuorScalableAudio>", "", 0, 0},
        {"root in lower case", "<quorScalableAudio></quorScalableAudio>", kOtherRoot,
         "quorScalableAudio", 1, 1},
        {"root in upper case", "<QUORSCALABLEAUDIO/>", "(names are case-sensitive)",
         "QUORSCALABLEAUDIO", 1, 1},
        {"root name with a suffix", "<QuorScalableAudio2/>", kOtherRoot, "QuorScalableAudio2", 1,
         1},
        {"another element first", "\r\n<Playlist/><QuorScalableAudio/>",
         "the root element is <Playlist>", "Playlist", 2, 1},
        {"root nested in another element", "<Playlist><QuorScalableAudio/></Playlist>", kOtherRoot,
         "Playlist", 1, 1},
        {"one byte larger than the largest", DocumentOfSize(3145729),
         "is 3145729 bytes, larger than the 3145728 bytes", "", 0, 0},
        {"nested too deeply", deep, "nests elements more than 256 deep", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ScalableAudioDocument document;
        // Fills every table first; otherwise ExpectEmpty would also pass for a loader that does
        // not reset.
        ASSERT_TRUE(LoadText(document, folder, kExample, "earlier.xml"));
        RecordedDiagnostics diagnostics;
        bool loaded =
            std::string(c.what) != "no such file"
                ? LoadText(document, folder, c.text, "playlist.xml", &diagnostics)
                : document.LoadDocument(WidePath(folder, "missing.xml").c_str(), &diagnostics);
        EXPECT_FALSE(loaded);
        ExpectEmpty(document);
        ASSERT_EQ(diagnostics.refusals.size(), 1u);
        EXPECT_TRUE(diagnostics.loadedRows.empty());
        const LoadRefusal& refusal = diagnostics.refusals[0];
        EXPECT_THAT(refusal.reason, ::testing::HasSubstr(c.reason));
        EXPECT_EQ(refusal.element, c.element);
        if (c.row > 0) {
            EXPECT_EQ(refusal.row, c.row);
            EXPECT_EQ(refusal.column, c.column);
        } else if (c.reason != kNotXml) {
            // A parser error expected at 0 goes unchecked, since only other refusals must report
            // row 0.
            EXPECT_EQ(refusal.row, 0);
        }
    }
}

// The tree the diagnostics hear of is the loader's own: its lines end as the loader reads them
// (CR LF and a lone CR as one LF), and it ends at the first NUL.
TEST(LoadDocument, TellsTheDiagnosticsTheTreeItReadTheTablesFrom) {
    TempFolder folder;
    ScalableAudioDocument document;
    RecordedDiagnostics diagnostics;
    // The length is given because a string built from the literal alone would end at the NUL: 73
    // bytes of document, the NUL and 7 bytes of broken text make 81.
    const std::string text = std::string(
        "<QuorScalableAudio>\r<MetaInfo/>\r\n\r<SampleCollection/>"
        "</QuorScalableAudio>\0<broken",
        81);
    ASSERT_TRUE(LoadText(document, folder, text, "playlist.xml", &diagnostics));
    EXPECT_TRUE(diagnostics.refusals.empty());
    // The first CR ends row 1, so MetaInfo is in row 2; CR LF and another CR end rows 2 and 3, so
    // SampleCollection is in row 4.
    EXPECT_THAT(diagnostics.loadedRows, ElementsAre(ElementsAre(2, 4)));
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
    // FolderOf already ends in a separator and the expected path has one more: without a dir, an
    // empty name stands between the two.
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
    // The sizes below are written out, so this fails first if the limit changes.
    ASSERT_EQ(MaxDocumentSize, 3145728);
    EXPECT_TRUE(LoadText(document, folder, DocumentOfSize(3145728)));
    EXPECT_THAT(document.MetaInfoTable, ElementsAre(Pair("Title", "padded")));

    // The same document is used again, so the refusal must clear the table the load before filled.
    EXPECT_FALSE(LoadText(document, folder, DocumentOfSize(3145729)));
    ExpectEmpty(document);
}

#ifndef _WIN32
// Reading the directory opens a descriptor that is itself counted, but equally in both counts, so
// the comparison holds.
std::ptrdiff_t OpenDescriptorCount() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

TEST(LoadDocument, ClosesTheDocumentOnEveryPath) {
    TempFolder folder;
    // The texts leave the loader at different points: loaded, empty, malformed, wrong root and too
    // large.
    const std::string texts[] = {kExample, "", "<QuorScalableAudio>", "<Playlist/>",
                                 DocumentOfSize(3145729)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        ScalableAudioDocument document;
        // Written before the first count, so only the load lies between the two counts.
        folder.Write("playlist.xml", text);
        std::ptrdiff_t before = OpenDescriptorCount();
        document.LoadDocument(WidePath(folder, "playlist.xml").c_str());
        EXPECT_EQ(OpenDescriptorCount(), before);
    }
}
#endif

}  // namespace
