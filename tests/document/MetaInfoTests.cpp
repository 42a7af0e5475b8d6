/*
 * Checks how the MetaInfo element of a document becomes a table of names and texts, and how that
 * table is read back as durations and as C strings. The loading tests wrap a body in a root, load
 * it through a temporary folder and look at the result. The DefaultDuration tests fill
 * MetaInfoTable directly, which keeps the parser out of them; LookupMetaInfo is tried on both a
 * hand-filled and a loaded table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "DocumentFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// A failed load is recorded with EXPECT_TRUE, since the ASSERT macros cannot be used in a function
// that returns a value. The table comes back by value and so outlives the local document.
std::map<std::string, std::string> MetaInfoOf(const std::string& rootBody) {
    TempFolder folder;
    ScalableAudioDocument document;
    EXPECT_TRUE(LoadText(document, folder, Root(rootBody)));
    return document.MetaInfoTable;
}

// Group holds an element but no text of its own, so neither it nor Inner gives an entry. The map
// is sorted by key, so the expected pairs stand in alphabetical order, not document order.
TEST(MetaInfo, ReadsEveryElementWithTextWhateverItsName) {
    EXPECT_THAT(MetaInfoOf("<MetaInfo><Title>Calm</Title><!-- between -->"
                           "<Composer>A &amp; B</Composer><Empty/><Group><Inner>1</Inner></Group>"
                           "<Code><![CDATA[<x>]]></Code>"
                           "<Spaced>  two \n\t words  here </Spaced></MetaInfo>"),
                ElementsAre(Pair("Code", "<x>"), Pair("Composer", "A & B"),
                            Pair("Spaced", "two words here"), Pair("Title", "Calm")));
}

// A comment or loose text in first place stops the reading altogether: the entries after it are
// lost, and the getters give 0 instead of 60 and 5.
TEST(MetaInfo, IsEmptyWhenTheFirstChildOfMetaInfoIsNoElement) {
    EXPECT_THAT(MetaInfoOf("<MetaInfo><!-- defaults --><DefaultDuration>60</DefaultDuration>"
                           "</MetaInfo>"),
                IsEmpty());
    EXPECT_THAT(MetaInfoOf("<MetaInfo>note<DefaultDuration>60</DefaultDuration></MetaInfo>"),
                IsEmpty());

    TempFolder folder;
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(document, folder,
                         Root("<MetaInfo><!-- c --><DefaultDuration>60</DefaultDuration>"
                              "<DefaultFadingDuration>5</DefaultFadingDuration></MetaInfo>")));
    EXPECT_EQ(document.GetDefaultDuration(), 0.0);
    EXPECT_EQ(document.GetDefaultFadingDuration(), 0.0);
}

TEST(MetaInfo, ReadsOnlyTheFirstMetaInfo) {
    EXPECT_THAT(MetaInfoOf("<Other><A>0</A></Other><MetaInfo><A>1</A></MetaInfo>"
                           "<MetaInfo><B>2</B></MetaInfo>"),
                ElementsAre(Pair("A", "1")));
}

// The second Mood has no text and leaves calm in place, whereas the second Title has text and
// wins.
TEST(MetaInfo, KeepsTheLaterOfTwoEntriesWithText) {
    EXPECT_THAT(MetaInfoOf("<MetaInfo><Title>First</Title><Title>Second</Title>"
                           "<Mood>calm</Mood><Mood/></MetaInfo>"),
                ElementsAre(Pair("Mood", "calm"), Pair("Title", "Second")));
}

TEST(DefaultDuration, ReadsTheLeadingNumberOfTheText) {
    struct Case {
        const char* text;  // null: no entry
        double seconds;
    };
    // Parsing stops at the first character that does not fit, so 120s gives 120; hexadecimal is
    // accepted, so 0x10 gives 16. Infinity gives 0 whether spelled out or reached by overflow, as
    // with 1e400.
    const Case cases[] = {
        {nullptr, 0.0},  {"180", 180.0},     {"90.5", 90.5}, {"1e2", 100.0},
        {"120s", 120.0}, {"x", 0.0},         {"-3", -3.0},   {"0x10", 16.0},
        {"inf", 0.0},    {"-Infinity", 0.0}, {"1e400", 0.0}, {"-1e400", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "no entry");
        for (const char* key : {"DefaultDuration", "DefaultFadingDuration"}) {
            SCOPED_TRACE(key);
            ScalableAudioDocument document;
            if (c.text != nullptr) {
                document.MetaInfoTable[key] = c.text;
            }
            const bool fading = std::strcmp(key, "DefaultFadingDuration") == 0;
            EXPECT_EQ(document.GetDefaultDuration(), fading ? 0.0 : c.seconds);
            EXPECT_EQ(document.GetDefaultFadingDuration(), fading ? c.seconds : 0.0);
            // A lookup through operator[] would add the missing key; the size check catches that.
            EXPECT_EQ(document.MetaInfoTable.size(), c.text != nullptr ? 1u : 0u);
        }
    }
}

TEST(DefaultDuration, PassesNotANumberThrough) {
    ScalableAudioDocument document;
    document.MetaInfoTable["DefaultDuration"] = "nan";
    document.MetaInfoTable["DefaultFadingDuration"] = "NaN";
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(document.GetDefaultDuration()));
    EXPECT_TRUE(std::isnan(document.GetDefaultFadingDuration()));
}

TEST(DefaultDuration, IsZeroForAnEmptyValue) {
    ScalableAudioDocument document;
    document.MetaInfoTable["DefaultDuration"] = "";
    EXPECT_EQ(document.GetDefaultDuration(), 0.0);
}

// The result is the text length plus the terminating null, whatever size is passed in: Calm gives
// 5 even for a null buffer. With too little room but at least one byte, the first byte becomes
// null and the rest stays; at size 0 or below nothing is written. A missing key gives -1.
TEST(LookupMetaInfo, ReportsTheRoomNeededAndCopiesOnlyWhenItFits) {
    struct Case {
        const char* what;
        const char* key;
        bool nullBuffer;
        std::int32_t size;
        std::int32_t result;
        const char* buffer;  // the 8 bytes of the buffer afterwards
    };
    // The buffer starts as eight '#'; "Calm" needs five bytes.
    const Case cases[] = {
        {"null buffer", "Title", true, 8, 5, "########"},
        {"null buffer of size 0", "Title", true, 0, 5, "########"},
        {"exact size", "Title", false, 5, 5, "Calm\0###"},
        {"larger", "Title", false, 8, 5, "Calm\0###"},
        {"one byte short", "Title", false, 4, 5, "\0#######"},
        {"size 1", "Title", false, 1, 5, "\0#######"},
        {"size 0", "Title", false, 0, 5, "########"},
        {"negative size", "Title", false, -1, 5, "########"},
        {"missing key", "Composer", false, 8, -1, "########"},
        {"key in other letter case", "title", false, 8, -1, "########"},
        {"empty value", "Empty", false, 8, -1, "########"},
        {"default duration as written", "DefaultDuration", false, 8, 6, "180.0\0##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScalableAudioDocument document;
        document.MetaInfoTable = {{"Title", "Calm"}, {"Empty", ""}, {"DefaultDuration", "180.0"}};
        char buffer[8];
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(document.LookupMetaInfo(c.key, c.nullBuffer ? nullptr : buffer, c.size),
                  c.result);
        // All eight bytes are compared by explicit length, because a C string comparison would
        // stop at the first null byte and miss changes behind it.
        EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(c.buffer, sizeof(buffer)));
        EXPECT_EQ(document.MetaInfoTable.size(), 3u);
    }
}

TEST(LookupMetaInfo, FindsEntriesOfALoadedDocument) {
    TempFolder folder;
    ScalableAudioDocument document;
    ASSERT_TRUE(LoadText(document, folder,
                         Root("<MetaInfo><DefaultDuration>180.0</DefaultDuration>"
                              "<Empty><![CDATA[]]></Empty></MetaInfo>")));
    char buffer[16] = {};
    EXPECT_EQ(document.LookupMetaInfo("DefaultDuration", buffer, sizeof(buffer)), 6);
    EXPECT_STREQ(buffer, "180.0");
    EXPECT_EQ(document.LookupMetaInfo("Empty", nullptr, 0), -1);
}

}  // namespace
