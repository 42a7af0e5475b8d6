/*
 * Checks how sequence texts become lists of sample ids, from a single number up to a whole
 * document. IntegerValue reads one leading number, ReadSequenceText splits a text into ids, and
 * SequencesOf loads a document and returns the lists it holds. Odd input is part of the contract:
 * misplaced separators yield extra zeros instead of an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST(IntegerValue, ReadsLikeAtoiWithinThe32BitRange) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Out-of-range numbers stop at the nearest limit. The lowest value is written as -2147483647 -
    // 1 because 2147483648 does not fit a 32-bit int.
    const Case cases[] = {
        {"42", 42},
        {"  +12x", 12},
        {"\t-5,3", -5},
        {"", 0},
        {"x1", 0},
        {"- 1", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IntegerValue(c.text), c.value);
    }
}

TEST(ReadSequenceText, InfersTheWidthOfEachIdFromItsValue) {
    struct Case {
        const char* text;
        std::vector<SampleId> ids;
    };
    // After an id the reader moves on by the digits its value needs, at most four, plus one
    // separator. In "1, 2, 3" the reads start at positions 0, 2, 4 and 6; position 4 is a comma
    // and gives 0. In 007,8 the value 7 counts as one digit, so the third character is read as a
    // second 7.
    const Case cases[] = {
        {"3,4,12,250,1000", {3, 4, 12, 250, 1000}},
        {"3 4", {3, 4}},
        {"3,4,", {3, 4}},
        {"1, 2, 3", {1, 2, 0, 3}},
        {"007,8", {7, 7, 8}},
        {"12345,1", {12345, 0}},
        {"x", {0}},
        {"7", {7}},
        {"1000", {1000}},
        {"9,10,99,100,999,1000,9999", {9, 10, 99, 100, 999, 1000, 9999}},
        {"0,-1,5", {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadSequenceText(c.text), c.ids);
    }
}

TEST(ReadSequenceText, GivesNoIdForNoText) {
    EXPECT_THAT(ReadSequenceText(""), IsEmpty());
}

std::vector<std::vector<SampleId>> SequencesOf(const std::string& rootBody) {
    TempFolder folder;
    ScalableAudioDocument document;
    EXPECT_TRUE(LoadText(document, folder, Root(rootBody)));
    return document.SequenceList;
}

TEST(SequenceList, HoldsOneListPerSequenceWithTextInDocumentOrder) {
    EXPECT_THAT(
        SequencesOf("<SequenceCollection><Sequence>3,4</Sequence>"
                    "<Sequence>   </Sequence><Sequence/><Sequence><!-- c --></Sequence>"
                    "<Sequence>x</Sequence><Sequence> 1   2 </Sequence>"
                    "<Sequence><![CDATA[5,6]]></Sequence></SequenceCollection>"),
        ElementsAre(ElementsAre(3, 4), ElementsAre(0), ElementsAre(1, 2), ElementsAre(5, 6)));
}

TEST(SequenceList, ReadsEveryElementFromTheFirstSequenceOn) {
    // Loop stands before the first Sequence and is passed over; Chain comes after it and counts.
    // The second collection is not read.
    EXPECT_THAT(SequencesOf("<SequenceCollection><Loop>9</Loop><!-- c -->"
                            "<Sequence>1,2</Sequence><Chain>3</Chain><Sequence>4</Sequence>"
                            "</SequenceCollection><SequenceCollection><Sequence>8</Sequence>"
                            "</SequenceCollection>"),
                ElementsAre(ElementsAre(1, 2), ElementsAre(3), ElementsAre(4)));
}

TEST(SequenceList, IsEmptyWithoutSequences) {
    EXPECT_THAT(SequencesOf(""), IsEmpty());
    EXPECT_THAT(SequencesOf("<SequenceCollection/>"), IsEmpty());
    EXPECT_THAT(SequencesOf("<SequenceCollection><Chain>1</Chain></SequenceCollection>"),
                IsEmpty());
    // A Sequence directly below the root lies outside a collection and is ignored.
    EXPECT_THAT(SequencesOf("<Sequence>1</Sequence>"), IsEmpty());
}

}  // namespace
