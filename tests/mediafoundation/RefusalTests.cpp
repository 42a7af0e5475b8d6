// URLs and playlists that cannot be played, opened as a host opens them: each is refused with
// the code of its reason and the sentence that names it, and leaves nothing open or alive.
#include <gtest/gtest.h>

#include "ComposedPlaylist.h"
#include "FilterModule.h"
#include "LuSeamlessMediaFoundation.h"
#include "MediaFoundationHost.h"
#include "ProcessUsage.h"

namespace {

// Opens each bad URL through two entry points, the Source Reader's and the source resolver's, and
// compares the outcome with a row holding the expected code and a part of the expected sentence.
// The first two tests only build rows, from query strings and from playlists made or damaged for
// the purpose, and ExpectRefused runs them. The last test needs no rows: it repeats two refusals
// many times and compares the process's handles and memory before and after.
struct Refused {
    std::string name;
    std::wstring url;
    HRESULT code;
    std::wstring reason;  // a part of the sentence
};

// Adds the scheme only and escapes nothing. What stands before the first slash is the host, so a
// plain path must come with a leading slash, as Slashed gives it.
std::wstring Url(const std::wstring& pathAndQuery) {
    return L"luseamless://" + pathAndQuery;
}

std::wstring Slashed(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return L"/" + path;
}

class Refusal : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(run.Started()); }

    // Every case refused by the Source Reader, and by the resolver, with its code and reason.
    void ExpectRefused(const std::vector<Refused>& cases) {
        ComPtr<IMFSourceResolver> resolver;
        ASSERT_EQ(MFCreateSourceResolver(&resolver), S_OK);
        for (const Refused& c : cases) {
            // The checks below do not stop the loop, so one wrong case still lets the others run;
            // the trace tells which case a failure belongs to.
            SCOPED_TRACE(c.name);
            ComPtr<IMFSourceReader> reader;
            EXPECT_EQ(MFCreateSourceReaderFromURL(c.url.c_str(), nullptr, &reader), c.code);
            EXPECT_EQ(reader, nullptr);
            // Taken between the two attempts, so that the sentence belongs to the Source Reader's
            // refusal; the resolver's refusal is compared by code and outputs only.
            const std::wstring said = ErrorDescription();
            EXPECT_NE(said.find(c.reason), std::wstring::npos)
                << std::string(said.begin(), said.end());
            // Starts as something other than the expected MF_OBJECT_INVALID, so the check below
            // holds only if the resolver wrote the value.
            MF_OBJECT_TYPE type = MF_OBJECT_MEDIASOURCE;
            ComPtr<IUnknown> object;
            EXPECT_EQ(resolver->CreateObjectFromURL(c.url.c_str(), MF_RESOLUTION_MEDIASOURCE,
                                                    nullptr, &type, &object),
                      c.code);
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(type, MF_OBJECT_INVALID);
        }
    }

    MediaFoundationRun run;
};

TEST_F(Refusal, UrlsOfAnotherFormNameWhatIsWrong) {
    const std::wstring demo = Slashed(SourcePath(L"examples/demo/demo.xml"));
    ExpectRefused({
        {"unknown parameter", Url(demo + L"?length=60"), LUSEAMLESS_E_URL_PARAMETER,
         L"unknown parameter 'length': only duration and fade (in seconds) are known"},
        {"no number", Url(demo + L"?duration=abc"), LUSEAMLESS_E_URL_PARAMETER,
         L"duration=abc is not a length in seconds"},
        {"negative", Url(demo + L"?fade=-1"), LUSEAMLESS_E_URL_PARAMETER,
         L"fade=-1 is not a length in seconds"},
        {"with a unit", Url(demo + L"?fade=5s"), LUSEAMLESS_E_URL_PARAMETER,
         L"fade=5s is not a length"},
        {"too long", Url(demo + L"?duration=1e400"), LUSEAMLESS_E_URL_PARAMETER,
         L"duration=1e400 is not a length"},
        {"given twice", Url(demo + L"?duration=1&duration=2"), LUSEAMLESS_E_URL_PARAMETER,
         L"duration is given twice"},
        {"no value", Url(demo + L"?duration"), LUSEAMLESS_E_URL_PARAMETER,
         L"'duration' is not of the form name=seconds"},
        {"a host", Url(L"server" + demo), LUSEAMLESS_E_URL_FORM, L"names the host 'server'"},
        {"a bad escape", Url(L"/C:/bad%zz.xml"), LUSEAMLESS_E_URL_FORM, L"names no playlist file"},
        {"no path", Url(L""), LUSEAMLESS_E_URL_FORM, L"names no playlist file"},
        {"a fragment", Url(demo + L"#start"), LUSEAMLESS_E_URL_FORM, L"has a fragment"},
    });
}

TEST_F(Refusal, PlaylistsThatCannotBePlayedSayWhyAndStayClosed) {
    TempFolder folder;
    const std::wstring garbage = Wide(folder.Write("garbage.xml", "no playlist at all"));
    ComposedPlaylistOptions noSequence;
    noSequence.withSequence = false;  // nothing fills the 180 s between intro and outro
    const ComposedPlaylist unfillable(noSequence);
    // withSequence is still false here. With a default of 1 s the playlist's own length is
    // covered, so only the 600 s asked for in the URL can be the reason for the refusal.
    noSequence.defaultDuration = "1";  // intro and outro cover that much
    const ComposedPlaylist shortOnly(noSequence);
    ComposedPlaylistOptions noChannels;
    noChannels.channelConfiguration = 0;
    const ComposedPlaylist formatless(noChannels);
    const ComposedPlaylist introless;
    // Keeps the playlist's path up to and including its last backslash, which gives the intro.aac
    // beside it.
    const std::wstring intro =
        introless.Path().substr(0, introless.Path().rfind(L'\\') + 1) + L"intro.aac";
    ASSERT_TRUE(DeleteFileW(intro.c_str()));

    ExpectRefused({
        {"missing", PlaylistUrl(Wide(folder.File("missing.xml"))), LUSEAMLESS_E_PLAYLIST_UNREADABLE,
         L"missing.xml: cannot be read"},
        {"no playlist", PlaylistUrl(garbage), LUSEAMLESS_E_PLAYLIST_REFUSED, L"garbage.xml"},
        {"length not covered", PlaylistUrl(unfillable.Path()), LUSEAMLESS_E_LENGTH_NOT_COVERED,
         L"180.000 s cannot be arranged from its sequences"},
        {"a requested length not covered", PlaylistUrl(shortOnly.Path(), 600 * kUnitsPerSecond),
         LUSEAMLESS_E_LENGTH_NOT_COVERED, L"600.000 s cannot be arranged"},
        {"no stream format", PlaylistUrl(formatless.Path()), LUSEAMLESS_E_NO_STREAM_FORMAT,
         L"declares no channel count or sample rate"},
        {"intro missing", PlaylistUrl(introless.Path()), LUSEAMLESS_E_SAMPLE_FILE,
         L"intro.aac cannot be opened"},
    });

    // Nothing of a refused playlist stays open: its files can go at once.
    for (const std::wstring& path :
         {garbage, unfillable.Path(), shortOnly.Path(), formatless.Path()}) {
        // Windows does not delete a file that someone holds open without sharing deletion, so a
        // handle left by a refusal shows here.
        EXPECT_TRUE(DeleteFileW(path.c_str())) << std::string(path.begin(), path.end());
    }
}

TEST_F(Refusal, RefusalsLeaveNoHandleOrObjectBehind) {
    const std::wstring missing = PlaylistUrl(SourcePath(L"examples/demo/missing.xml"));
    const std::wstring unknown = PlaylistUrl(SourcePath(L"examples/demo/demo.xml")) + L"?x=1";
    const auto refuseBoth = [&] {
        for (const std::wstring& url : {missing, unknown}) {
            ComPtr<IMFSourceReader> reader;
            EXPECT_HRESULT_FAILED(MFCreateSourceReaderFromURL(url.c_str(), nullptr, &reader));
        }
    };
    // 40 refusals first, so that what is loaded or cached once is already in the measurement they
    // are compared with.
    for (int i = 0; i < 20; ++i) {
        refuseBoth();
    }
    const ProcessUsage warm = MeasureUsage();
    // 400 more refusals: a single handle lost in each would raise the count by 400.
    for (int i = 0; i < 200; ++i) {
        refuseBoth();
    }
    const ProcessUsage end = MeasureUsage();
    EXPECT_LE(end.handles, warm.handles + kHandleSlack);
    EXPECT_LE(end.privateBytes, warm.privateBytes + kMemorySlackBytes);
    const FilterModule module(ModulePath());  // the module COM loaded
    // S_OK means that no object or lock keeps the module in use, after all 440 refusals.
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

}  // namespace
