#include "SegmentNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SegmentNamesTest, PlainNamesPass) {
    for (const char* name : {"A", "loop-a", "Loop B_2", "bridge.v2", "comb", "com10", "console"}) {
        std::string error;
        EXPECT_TRUE(authoring::CheckLoopName(name, error)) << name << ": " << error;
    }
}

// A name becomes a file in the output folder: none may reach out of it, stand for another
// file there, or open a device on Windows.
TEST(SegmentNamesTest, NamesThatAreNoPlainFileNameAreRefused) {
    const std::string tooLong(65, 'a');
    for (const std::string name :
         {"",    "..",     ".",       "../up", "a/b",  "a\\b",         "/abs",  "c:x",
          "a,b", "-a",     ".hidden", "a.",    "a ",   " a",           "intro", "OUTRO",
          "con", "aux.v2", "NUL",     "com1",  "Lpt9", "a\tb",         "a\nb",  "\xC3\xA9",
          "a*",  "a?",     "a\"b",    "a<b",   "a|b",  tooLong.c_str()}) {
        std::string error;
        EXPECT_FALSE(authoring::CheckLoopName(name, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(SegmentNamesTest, NamesDifferingOnlyInCaseAreOneFile) {
    EXPECT_TRUE(authoring::SameFileName("Loop", "lOOP"));
    EXPECT_FALSE(authoring::SameFileName("Loop", "Loop2"));
}

}  // namespace
