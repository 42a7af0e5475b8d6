/*
 * Checks what the loader tells a LoadDiagnostics about the elements it reads. EventLog turns the
 * callbacks it overrides into lines of text and rebuilds the tables from the elements told as
 * kept. The main test loads each case twice, with the log and without: the lines must match in
 * order, the rebuilt tables must equal the document's, and both loads must give the same document.
 * Two smaller tests check the row and column of each element and that a refused document brings
 * nothing but its refusal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DocumentFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

const char* ReasonText(SkipReason reason) {
    // With no default case, a compiler can warn when SkipReason gains a value that has no text
    // here; such a value would print as "?".
    switch (reason) {
        case SkipReason::NoText:
            return "no text";
        case SkipReason::NoId:
            return "no id";
        case SkipReason::NotASampleId:
            return "not a sample id";
        case SkipReason::MetaInfoBeginsWithComment:
            return "behind a comment";
        case SkipReason::MetaInfoBeginsWithText:
            return "behind text";
    }
    return "?";
}

// "<Sample @3> "a.aac"": the name, the attribute read (after @) and the text, when there are.
std::string Shown(const DocumentElement& element) {
    std::string shown = std::string("<") + element.name;
    if (element.attribute != nullptr) {
        shown += std::string(" @") + element.attribute;
    }
    shown += ">";
    // Null text adds nothing, while empty text, as from an empty CDATA section, adds a pair of
    // quotes; the cases rely on this to tell an absent text from an empty one.
    if (element.text != nullptr) {
        shown += std::string(" \"") + element.text + "\"";
    }
    return shown;
}

std::string Ids(const std::vector<SampleId>& ids) {
    std::string text;
    for (SampleId id : ids) {
        text += " " + std::to_string(id);
    }
    return text;
}

// Every event as a line; the tables rebuilt from what is kept; where each element stands.
struct EventLog : LoadDiagnostics {
    std::vector<std::string> events;
    // Shorter than events when a part is missing or the document is refused, since those callbacks
    // have no element to place; the two lists do not share indexes.
    std::vector<std::string> places;
    std::map<std::string, std::string> entries;
    std::map<SampleId, std::string> samples;
    std::vector<std::vector<SampleId>> sequences;

    void Refused(const LoadRefusal& refusal) override {
        events.push_back("refused: " + refusal.reason);
    }
    void PartFound(DocumentPart, const DocumentElement& element) override {
        Heard("found " + Shown(element), element);
    }
    void PartMissing(DocumentPart part) override {
        events.push_back(std::string("missing <") + ElementName(part) + ">");
    }
    void EntryKept(const DocumentElement& entry, bool replacesEarlier) override {
        Heard("entry " + Shown(entry) + (replacesEarlier ? " replaces" : ""), entry);
        // Overwrites an earlier entry of the same name, so the last one wins; a kept entry must
        // have text, since a std::string cannot be made from a null pointer.
        entries[entry.name] = entry.text;
    }
    void EntrySkipped(const DocumentElement& entry, SkipReason reason) override {
        Heard("entry skipped " + Shown(entry) + ": " + ReasonText(reason), entry);
    }
    void SampleKept(const DocumentElement& sample, SampleId id, bool replacesEarlier) override {
        Heard("sample " + std::to_string(id) + " " + Shown(sample) +
                  (replacesEarlier ? " replaces" : ""),
              sample);
        samples[id] = sample.text;
    }
    void SampleSkipped(const DocumentElement& sample, SampleId id, SkipReason reason) override {
        // The id is printed even when it is no use: 0 for a missing or unreadable one, 4 for a
        // sample that has id 4 but no text.
        Heard("sample skipped " + Shown(sample) + " id " + std::to_string(id) + ": " +
                  ReasonText(reason),
              sample);
    }
    void SequenceKept(const DocumentElement& sequence, const std::vector<SampleId>& ids) override {
        Heard("sequence" + Ids(ids) + " " + Shown(sequence), sequence);
        sequences.push_back(ids);
    }
    void SequenceSkipped(const DocumentElement& sequence, SkipReason reason) override {
        Heard("sequence skipped " + Shown(sequence) + ": " + ReasonText(reason), sequence);
    }

  private:
    void Heard(const std::string& event, const DocumentElement& element) {
        events.push_back(event);
        places.push_back(std::string(element.name) + " " + std::to_string(element.row) + ":" +
                         std::to_string(element.column));
    }
};

TEST(LoadDiagnostics, TellsWhatIsKeptAndSkippedOfEveryElementRead) {
    struct Case {
        const char* what;
        std::string body;  // of the root
        std::vector<std::string> events;
    };
    // Events are expected in the order the loader works: MetaInfo and its entries, the
    // SampleCollection with Intro, Outro and then the samples, and last the SequenceCollection. A
    // missing part has its line at the same place, but a missing SampleCollection brings no lines
    // for Intro and Outro. Ids are expected as the loader converts them: "x" gives 0, " 6x" gives
    // 6, and the list "1, 2, 3" gives 1 2 0 3.
    const Case cases[] = {
        {"entries: the text of each element, a later one replacing an earlier",
         "<MetaInfo><Title>Calm</Title><Author/><Title>Storm</Title><Group><Title>x</Title>"
         "</Group></MetaInfo>",
         {"found <MetaInfo>", "entry <Title> \"Calm\"", "entry skipped <Author>: no text",
          "entry <Title> \"Storm\" replaces", "entry skipped <Group>: no text",
          "missing <SampleCollection>", "missing <SequenceCollection>"}},
        {"entries behind a comment",
         "<MetaInfo><!-- lengths --><DefaultDuration>3</DefaultDuration><Title>a</Title>"
         "</MetaInfo>",
         {"found <MetaInfo>", "entry skipped <DefaultDuration> \"3\": behind a comment",
          "entry skipped <Title> \"a\": behind a comment", "missing <SampleCollection>",
          "missing <SequenceCollection>"}},
        {"entries behind text",
         "<MetaInfo>lengths<DefaultDuration>3</DefaultDuration></MetaInfo>",
         {"found <MetaInfo> \"lengths\"", "entry skipped <DefaultDuration> \"3\": behind text",
          "missing <SampleCollection>", "missing <SequenceCollection>"}},
        {"a part is the first child node of its name: a comment so named hides it",
         "<!--MetaInfo--><MetaInfo><Title>a</Title></MetaInfo>"
         "<SequenceCollection><!--Sequence--><Sequence>3</Sequence></SequenceCollection>",
         {"missing <MetaInfo>", "missing <SampleCollection>", "found <SequenceCollection>"}},
        {"intro and outro: the first of the name anywhere in the collection; samples begin at "
         "the first <Sample>",
         "<SampleCollection dir=\"loops\"><Loop id=\"7\">x.aac</Loop><Sample id=\"1\">a.aac"
         "</Sample><Intro>1</Intro><Intro>2</Intro></SampleCollection>",
         {"missing <MetaInfo>", "found <SampleCollection @loops>", "found <Intro> \"1\"",
          "missing <Outro>", "sample 1 <Sample @1> \"a.aac\"",
          "sample skipped <Intro> \"1\" id 0: no id", "sample skipped <Intro> \"2\" id 0: no id",
          "missing <SequenceCollection>"}},
        {"every element after the first <Sample> is a sample; an id given again replaces",
         "<SampleCollection><Outro>2</Outro><Sample id=\"1\">a.aac</Sample>"
         "<Loop id=\"2\">b.aac</Loop><Sample id=\"1\">c.aac</Sample></SampleCollection>",
         {"missing <MetaInfo>", "found <SampleCollection>", "missing <Intro>",
          "found <Outro> \"2\"", "sample 1 <Sample @1> \"a.aac\"", "sample 2 <Loop @2> \"b.aac\"",
          "sample 1 <Sample @1> \"c.aac\" replaces", "missing <SequenceCollection>"}},
        {"samples without id, with id 0 or without text are skipped; an empty name is kept",
         "<SampleCollection><Sample>none.aac</Sample><Sample id=\"0\">zero.aac</Sample>"
         "<Sample id=\"x\">x.aac</Sample><Sample id=\"4\"/><Sample id=\"5\"><!-- c --></Sample>"
         "<Sample id=\" 6x\"><![CDATA[]]></Sample></SampleCollection>",
         {"missing <MetaInfo>", "found <SampleCollection>", "missing <Intro>", "missing <Outro>",
          "sample skipped <Sample> \"none.aac\" id 0: no id",
          "sample skipped <Sample @0> \"zero.aac\" id 0: not a sample id",
          "sample skipped <Sample @x> \"x.aac\" id 0: not a sample id",
          "sample skipped <Sample @4> id 4: no text", "sample skipped <Sample @5> id 5: no text",
          "sample 6 <Sample @ 6x> \"\"", "missing <SequenceCollection>"}},
        {"a comment named like the first sample hides every sample",
         "<SampleCollection><!--Sample--><Sample id=\"1\">a.aac</Sample></SampleCollection>",
         {"missing <MetaInfo>", "found <SampleCollection>", "missing <Intro>", "missing <Outro>",
          "missing <SequenceCollection>"}},
        {"sequences: the ids as read, every element after the first <Sequence>, empty text "
         "skipped",
         "<SequenceCollection><Sequence>3,4</Sequence><Sequence/><Sequence><![CDATA[]]>"
         "</Sequence><Other>5</Other><Sequence>1, 2, 3</Sequence></SequenceCollection>",
         {"missing <MetaInfo>", "missing <SampleCollection>", "found <SequenceCollection>",
          "sequence 3 4 <Sequence> \"3,4\"", "sequence skipped <Sequence>: no text",
          "sequence skipped <Sequence> \"\": no text", "sequence 5 <Other> \"5\"",
          "sequence 1 2 0 3 <Sequence> \"1, 2, 3\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ScalableAudioDocument document;
        EventLog log;
        // A failed assertion here leaves the whole test, so the cases after it do not run; the
        // expectations below let the loop go on.
        ASSERT_TRUE(LoadText(document, folder, Root(c.body), "playlist.xml", &log));
        EXPECT_THAT(log.events, ElementsAreArray(c.events));

        // What is told as kept is what the tables hold, and being told changes nothing.
        EXPECT_EQ(log.entries, document.MetaInfoTable);
        // Ids given again must agree too: with id 1 first a.aac and then c.aac, both maps end with
        // c.aac for 1 and b.aac for 2.
        EXPECT_EQ(log.samples, document.SampleTable);
        EXPECT_EQ(log.sequences, document.SequenceList);
        // The second load passes no diagnostics, and its tables must not differ from those of the
        // first. The intro and outro ids, which EventLog does not rebuild, are compared only here.
        ScalableAudioDocument untold;
        ASSERT_TRUE(LoadText(untold, folder, Root(c.body)));
        EXPECT_EQ(untold.MetaInfoTable, document.MetaInfoTable);
        EXPECT_EQ(untold.IntroSampleId, document.IntroSampleId);
        EXPECT_EQ(untold.OutroSampleId, document.OutroSampleId);
        EXPECT_EQ(untold.SampleTable, document.SampleTable);
        EXPECT_EQ(untold.SequenceList, document.SequenceList);
    }
}

// Rows count lines as the loader reads them: CR LF and a lone CR each end one.
TEST(LoadDiagnostics, TellsWhereEachElementStandsInTheTextAsRead) {
    TempFolder folder;
    ScalableAudioDocument document;
    EventLog log;
    ASSERT_TRUE(LoadText(document, folder,
                         "<QuorScalableAudio>\r\n<MetaInfo><Title>a</Title></MetaInfo>\r"
                         "<SampleCollection>\r\n  <Intro>1</Intro>\n<Sample id=\"1\">a.aac</Sample>"
                         "</SampleCollection></QuorScalableAudio>",
                         "playlist.xml", &log));
    // CR LF ends row 1, the lone CR row 2, the next CR LF row 3 and the LF row 4. The MetaInfo
    // start tag fills columns 1 to 10, which puts Title at 11, and two blanks put Intro at 3. The
    // missing Outro and SequenceCollection have no place, and Intro is not listed again as a
    // skipped sample because it stands before the first Sample.
    EXPECT_THAT(log.places, ElementsAre("MetaInfo 2:1", "Title 2:11", "SampleCollection 3:1",
                                        "Intro 4:3", "Sample 5:1"));
}

TEST(LoadDiagnostics, TellsOnlyTheRefusalOfARefusedDocument) {
    TempFolder folder;
    ScalableAudioDocument document;
    EventLog log;
    EXPECT_FALSE(LoadText(document, folder,
                          "<Playlist><MetaInfo><Title>a</Title></MetaInfo>"
                          "</Playlist>",
                          "playlist.xml", &log));
    // ElementsAre with one matcher demands exactly one event, so the well-formed MetaInfo inside
    // the wrong root must not be reported. Only the start of the reason is fixed, which leaves its
    // wording free after that.
    EXPECT_THAT(log.events, ElementsAre(::testing::StartsWith("refused: the root element is")));
}

}  // namespace
