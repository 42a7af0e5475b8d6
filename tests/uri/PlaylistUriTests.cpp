// luseamless: URIs as the front ends read and write them: a written URI reads back as the same
// playlist and the same 100 ns units, Windows paths keep their drive, and the parameters' faults
// are told apart from the form's.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PlaylistUri.h"
#include "ReferenceTime.h"

namespace {

// Formats a length as a URI and parses it again, expecting the exact number of nanoseconds both as
// duration and as fade.
TEST(PlaylistUri, WrittenLengthsReadBackAsTheSameUnits) {
    // Lengths typed in seconds become units rounded down; some of those units have no short
    // decimal form that rounds down to them again.
    const char* typed[] = {"60", "2.5", "33.3333", "0.1", "12.345", "0.0000001", "59.98", "1e-7"};
    for (const char* seconds : typed) {
        SCOPED_TRACE(seconds);
        REFERENCE_TIME units = 0;
        ASSERT_TRUE(SecondsToReferenceTime(std::strtod(seconds, nullptr), units));
        // The neighbours one unit away are tried too, as they seldom have a short decimal form:
        // 2.5 s is 25000000 units, so 24999999 and 25000001 must survive as well.
        for (REFERENCE_TIME length : {units, units - 1, units + 1}) {
            const std::uint64_t nanoseconds =
                static_cast<std::uint64_t>(length) * kNanosecondsPerUnit;
            const std::string uri = FormatPlaylistUri("/music/demo.xml", nanoseconds,
                                                      static_cast<std::int64_t>(nanoseconds));
            PlaylistUri parsed;
            std::string why;
            ASSERT_TRUE(ParsePlaylistUri(uri, parsed, why)) << uri << ": " << why;
            EXPECT_EQ(parsed.duration.value_or(0), nanoseconds) << uri;  // 0 is left out
            EXPECT_EQ(parsed.fade, static_cast<std::int64_t>(nanoseconds)) << uri;
        }
    }
}

// The two UTF-8 bytes of the accented letter are escaped one by one as %C3%A9 and the space as
// %20, while slashes stay. On Windows backslashes become slashes and the drive gains a leading
// slash, which the parsed location keeps.
TEST(PlaylistUri, PathsArePercentEncodedAndDecoded) {
#ifdef _WIN32
    const char* path = "C:\\my music\\d\xC3\xA9mo.xml";
    const char* encoded = "luseamless:///C:/my%20music/d%C3%A9mo.xml";
    const char* decoded = "/C:/my music/d\xC3\xA9mo.xml";
#else
    const char* path = "/my music/d\xC3\xA9mo.xml";
    const char* encoded = "luseamless:///my%20music/d%C3%A9mo.xml";
    const char* decoded = path;
#endif
    // A duration of 0 and a fade of -1 stand for not given: the URI has no query, and parsing
    // leaves both fields unset.
    const std::string uri = FormatPlaylistUri(path, 0, -1);
    EXPECT_EQ(uri, encoded);
    PlaylistUri parsed;
    std::string why;
    ASSERT_TRUE(ParsePlaylistUri(uri, parsed, why)) << why;
    EXPECT_EQ(parsed.location, decoded);
    EXPECT_FALSE(parsed.duration);
    EXPECT_FALSE(parsed.fade);
}

TEST(PlaylistUri, WindowsPathsKeepTheirDrive) {
    PlaylistUri parsed;
    std::string why;
    ASSERT_TRUE(
        ParsePlaylistUri("luseamless:///C:/Music/calm%20mix.xml?duration=60&fade=5", parsed, why))
        << why;
    // Parsing gives the same location on all platforms, leading slash included; turning it into a
    // local path is a separate step.
    EXPECT_EQ(parsed.location, "/C:/Music/calm mix.xml");
#ifdef _WIN32
    // The conversion drops the slash before the drive and restores the backslashes.
    EXPECT_EQ(PlaylistUriLocalPath(parsed.location), "C:\\Music\\calm mix.xml");
    // A fade of 0 is a real request for no fade and is written out, unlike the duration of 0
    // beside it.
    EXPECT_EQ(FormatPlaylistUri("C:\\Music\\calm mix.xml", 0, 0),
              "luseamless:///C:/Music/calm%20mix.xml?fade=0");
#else
    EXPECT_EQ(PlaylistUriLocalPath("/music/calm.xml"), "/music/calm.xml");
#endif
}

// Separates a URI whose query is at fault from one whose scheme or path is.
TEST(PlaylistUri, FaultsOfTheParametersAreToldFromThoseOfTheForm) {
    // Numbers are read strictly: a plus sign, an escaped leading space and nan are refused, as is
    // an empty parameter after a trailing ampersand. In the path an escaped slash, an escaped NUL
    // and an incomplete escape are faults of the form, and so is a path without a name. Scheme
    // case does not matter, and localhost is accepted as host.
    const struct {
        const char* uri;
        PlaylistUriFault fault;
    } cases[] = {
        {"luseamless:///demo.xml?duration=60&fade=0", PlaylistUriFault::None},
        {"LUSEAMLESS://localhost/demo.xml", PlaylistUriFault::None},
        {"luseamless:///demo.xml?length=60", PlaylistUriFault::Parameter},
        {"luseamless:///demo.xml?duration=+5", PlaylistUriFault::Parameter},
        {"luseamless:///demo.xml?duration=%2060", PlaylistUriFault::Parameter},
        {"luseamless:///demo.xml?fade=nan", PlaylistUriFault::Parameter},
        {"luseamless:///demo.xml?duration=60&", PlaylistUriFault::Parameter},
        {"file:///demo.xml", PlaylistUriFault::Form},
        {"luseamless:///a%2Fb.xml", PlaylistUriFault::Form},
        {"luseamless:///a%00.xml", PlaylistUriFault::Form},
        {"luseamless:///bad%2.xml", PlaylistUriFault::Form},
        {"luseamless:///", PlaylistUriFault::Form},
    };
    for (const auto& c : cases) {
        PlaylistUri parsed;
        std::string why;
        EXPECT_EQ(ReadPlaylistUri(c.uri, parsed, why), c.fault) << c.uri << ": " << why;
        // The explanation is filled exactly when there is a fault, so why must stay empty for the
        // accepted URIs.
        EXPECT_EQ(why.empty(), c.fault == PlaylistUriFault::None) << c.uri;
    }
}

}  // namespace
