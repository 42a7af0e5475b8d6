/*
 * Loads documents whose root holds a SampleCollection and checks what is taken from it: the intro
 * and outro ids, the map from sample id to file name, and the sample folder. CollectionOf wraps a
 * body in the collection element, loads it and hands back the results as a Collection, which the
 * table-driven test compares field by field. The last test works on the document directly because
 * it also needs the path of the file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DocumentFixture.h"

namespace {

struct Collection {
    SampleId intro;
    SampleId outro;
    std::map<SampleId, std::string> samples;
};

Collection CollectionOf(const std::string& collectionBody) {
    TempFolder folder;
    ScalableAudioDocument document;
    EXPECT_TRUE(LoadText(
        document, folder,
        Root("<SampleCollection dir=\"loops\">" + collectionBody + "</SampleCollection>")));
    // The order must follow the fields of Collection: intro and outro have the same type, so
    // swapping them would still compile.
    return {document.IntroSampleId, document.OutroSampleId, document.SampleTable};
}

TEST(SampleCollection, ReadsIntroOutroAndTheSampleList) {
    struct Case {
        const char* what;
        const char* body;
        SampleId intro;
        SampleId outro;
        std::map<SampleId, std::string> samples;
    };
    // The sample list starts at the first node named Sample; from there an element's name no
    // longer matters, but it needs a non-zero id and text. So Loop 9 is passed over while Loop 2
    // and Intro 3 become samples. Comments and text match by their content: a comment reading
    // Intro hides the real Intro, giving 0 instead of 5, and the text Sample ahead of the element
    // leaves the map empty. Ids too large for 32 bits end at 2147483647.
    const Case cases[] = {
        {"plain",
         "<Intro>1</Intro><Outro>2</Outro><Sample id=\"1\">a.aac</Sample>"
         "<Sample id=\"2\">b.aac</Sample>",
         1,
         2,
         {{1, "a.aac"}, {2, "b.aac"}}},
        {"no intro, outro or sample", "", 0, 0, {}},
        {"intro and outro with leading numbers",
         "<Intro>12abc</Intro><Outro> -7 </Outro>",
         12,
         -7,
         {}},
        {"intro and outro not numeric", "<Intro>x</Intro><Outro>two</Outro>", 0, 0, {}},
        {"intro and outro without text", "<Intro/><Outro><!-- later --></Outro>", 0, 0, {}},
        {"only the first intro counts", "<Intro>3</Intro><Intro>4</Intro>", 3, 0, {}},
        {"comment named like the intro comes first", "<!--Intro--><Intro>5</Intro>", 0, 0, {}},
        {"duplicate id keeps the later name",
         "<Sample id=\"3\">old.aac</Sample><Sample id=\"3\">new.aac</Sample>",
         0,
         0,
         {{3, "new.aac"}}},
        {"id 0, not numeric, missing, no text: skipped",
         "<Sample id=\"0\">zero.aac</Sample><Sample id=\"x1\">x.aac</Sample>"
         "<Sample>none.aac</Sample><Sample id=\"4\"/><Sample id=\"5\"><!-- c --></Sample>"
         "<Sample id=\"6\">six.aac</Sample>",
         0,
         0,
         {{6, "six.aac"}}},
        {"negative id and id with a leading number",
         "<Sample id=\"-5\">minus.aac</Sample><Sample id=\"7b\">seven.aac</Sample>"
         "<Sample id=\" 8\">eight.aac</Sample>",
         0,
         0,
         {{-5, "minus.aac"}, {7, "seven.aac"}, {8, "eight.aac"}}},
        {"id beyond 32 bits is limited",
         "<Sample id=\"99999999999\">big.aac</Sample>",
         0,
         0,
         {{2147483647, "big.aac"}}},
        {"every element after the first sample is a sample",
         "<Loop id=\"9\">before.aac</Loop><Sample id=\"1\">a.aac</Sample><!-- c -->"
         "<Loop id=\"2\">loop.aac</Loop><Intro id=\"3\">1</Intro><Outro>2</Outro>",
         1,
         2,
         {{1, "a.aac"}, {2, "loop.aac"}, {3, "1"}}},
        {"file names keep their text, white space condensed",
         "<Sample id=\"1\">  my   loop.aac </Sample><Sample id=\"2\">a&amp;b.aac</Sample>",
         0,
         0,
         {{1, "my loop.aac"}, {2, "a&b.aac"}}},
        {"text node named like a sample comes first",
         "Sample<Sample id=\"1\">a.aac</Sample>",
         0,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collection collection = CollectionOf(c.body);
        EXPECT_EQ(collection.intro, c.intro);
        EXPECT_EQ(collection.outro, c.outro);
        // Whole maps are compared, so a surplus entry fails as well as a missing one.
        EXPECT_EQ(collection.samples, c.samples);
    }
}

TEST(SampleCollection, ReadsOnlyTheFirstSampleCollection) {
    TempFolder folder;
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(document, folder,
                         Root("<SampleCollection dir=\"a\"><Intro>1</Intro>"
                              "<Sample id=\"1\">a.aac</Sample></SampleCollection>"
                              "<SampleCollection dir=\"b\"><Intro>2</Intro>"
                              "<Sample id=\"2\">b.aac</Sample></SampleCollection>"),
                         "calm.xml"));
    const std::wstring path = WidePath(folder, "calm.xml");
    // The name calm.xml has 8 characters; cutting them off leaves the folder with its separator,
    // to which dir a and a backslash are added.
    EXPECT_EQ(document.SampleFolder, path.substr(0, path.size() - 8) + L"a\\");
    EXPECT_EQ(document.IntroSampleId, 1);
    EXPECT_EQ(document.SampleTable, (std::map<SampleId, std::string>{{1, "a.aac"}}));
}

}  // namespace
