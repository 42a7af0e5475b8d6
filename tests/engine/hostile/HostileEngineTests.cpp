// Playlists and sample files that are damaged or extreme, played through the whole engine with
// the fake decoder: each ends in its proper result, or fails cleanly (refused at the load, or a
// block status of 2), never in a crash, a hang or an exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EngineFixtures.h"

namespace {

enum class Ends { kRefused, kAtTheEnd, kWithFailure };

// Stereo at 44.1 kHz: an intro and an outro of 10 frames (7616 samples each) and a verse of
// 20 frames, arranged for one second: intro, verse, verse, outro, 88,200 values in all.
constexpr std::int64_t kOneSecond = 88200;
constexpr std::int64_t kIntroValues = 2 * 7616;
// Frames the engine must never deliver carry tags from here on.
constexpr std::uint32_t kUnreachableTag = 1000;

struct HostileCase {
    std::string name;
    std::vector<unsigned char> intro = AdtsFile(10, 0);
    std::vector<unsigned char> verse = AdtsFile(20, 100);
    std::vector<unsigned char> outro = AdtsFile(10, 200);
    SampleId introId = 1;
    SampleId verseId = 3;
    SampleId outroId = 2;
    std::string sequence = "3";
    std::vector<PlaylistSample> others;
    std::vector<SampleId> missing;  // files taken away before the load
    std::string duration = "1";
    std::string fade = "0";
    REFERENCE_TIME preset = 0;
    Ends ends = Ends::kAtTheEnd;
    std::int64_t values = kOneSecond;       // delivered before the end or the failure
    StartStep refusedAt = StartStep::None;  // kRefused: the step that refuses it
};

std::vector<unsigned char> Concatenate(std::vector<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<unsigned char> Frame(int length, int sampleCount = 0x7FF, std::uint32_t tag = 0) {
    std::vector<unsigned char> bytes;
    AdtsFrameFields fields;
    fields.frameLength = length;
    fields.sampleCount = sampleCount;
    fields.tag = tag;
    AppendAdtsFrame(bytes, fields);
    return bytes;
}

// Five good frames of the verse, the hostile bytes, then frames that must stay unheard.
std::vector<unsigned char> VerseBrokenBy(const std::vector<unsigned char>& hostile) {
    return Concatenate({AdtsFile(5, 100), hostile, AdtsFile(5, kUnreachableTag)});
}

std::vector<HostileCase> Cases() {
    std::vector<HostileCase> cases;
    auto add = [&cases](const std::string& name, Ends ends, std::int64_t values,
                        const std::function<void(HostileCase&)>& change) {
        HostileCase c;
        c.name = name;
        c.ends = ends;
        c.values = values;
        change(c);
        cases.push_back(c);
    };
    auto refuse = [&cases](const std::string& name, StartStep step,
                           const std::function<void(HostileCase&)>& change) {
        HostileCase c;
        c.name = name;
        c.ends = Ends::kRefused;
        c.values = 0;
        c.refusedAt = step;
        change(c);
        cases.push_back(c);
    };
    auto none = [](HostileCase&) {};
    add("ordinary", Ends::kAtTheEnd, kOneSecond, none);

    // Durations: infinities read as 0 s; NaN and values beyond the 64-bit range of 100 ns units
    // have no duration; one the arrangement cannot fill within its entry limit is refused.
    for (const char* text : {"inf", "-inf", "1e400", "-1e400", "-5"}) {
        add(std::string("duration ") + text, Ends::kAtTheEnd, 0,
            [text](HostileCase& c) { c.duration = text; });
    }
    for (const char* text : {"nan", "922337203685.4775808", "9.3e11", "1e300"}) {
        refuse(std::string("duration ") + text, StartStep::PlaylistRefused,
               [text](HostileCase& c) { c.duration = text; });
    }
    refuse("duration 922337203685", StartStep::LengthNotCovered,
           [](HostileCase& c) { c.duration = "922337203685"; });
    for (const char* text : {"nan", "1e300", "-922337203686"}) {
        refuse(std::string("fade ") + text, StartStep::PlaylistRefused,
               [text](HostileCase& c) { c.fade = text; });
    }
    for (const char* text : {"inf", "1e400", "922337203685"}) {
        add(std::string("fade ") + text, Ends::kAtTheEnd, kOneSecond,
            [text](HostileCase& c) { c.fade = text; });
    }
    refuse("preset of 2^63 - 1", StartStep::LengthNotCovered,
           [](HostileCase& c) { c.preset = std::numeric_limits<REFERENCE_TIME>::max(); });

    add("ids at the 32-bit limits", Ends::kAtTheEnd, kOneSecond, [](HostileCase& c) {
        c.introId = std::numeric_limits<SampleId>::max();
        c.outroId = std::numeric_limits<SampleId>::min();
        c.verseId = -1;
        c.sequence = "-1";
    });

    // The verse's file ends, for the reader, at the hostile bytes: five frames of it play,
    // 2496 samples, and fourteen of them fill the second.
    add("frame of length 0", Ends::kAtTheEnd, kOneSecond,
        [](HostileCase& c) { c.verse = VerseBrokenBy(Frame(0)); });
    add("frame of length 6", Ends::kAtTheEnd, kOneSecond,
        [](HostileCase& c) { c.verse = VerseBrokenBy(Frame(6)); });
    add("frame of length 6145", Ends::kAtTheEnd, kOneSecond,
        [](HostileCase& c) { c.verse = VerseBrokenBy(Frame(6145)); });
    add("frame longer than the rest of the file", Ends::kAtTheEnd, kOneSecond, [](HostileCase& c) {
        std::vector<unsigned char> cut = Frame(2000, 0x7FF, kUnreachableTag);
        cut.resize(100);
        c.verse = Concatenate({AdtsFile(5, 100), cut});
    });
    add("file that stops being ADTS", Ends::kAtTheEnd, kOneSecond, [](HostileCase& c) {
        const std::string text = "no frame here";
        c.verse = VerseBrokenBy(std::vector<unsigned char>(text.begin(), text.end()));
    });
    // The verse is arranged twice; its first three delivered frames come before the one whose
    // count (1500) exceeds what the decoder yields.
    add("sample count above 1024", Ends::kWithFailure, kIntroValues + 2 * 2496, [](HostileCase& c) {
        c.verse = Concatenate(
            {AdtsFile(5, 100), Frame(16, 1500, kUnreachableTag), AdtsFile(14, kUnreachableTag)});
    });

    add("missing file in the middle", Ends::kWithFailure, kIntroValues, [](HostileCase& c) {
        c.others = {{4, AdtsFile(20, 300)}};
        c.sequence = "3,4";
        c.missing = {3};
    });
    add("missing file at the end", Ends::kAtTheEnd, kOneSecond,
        [](HostileCase& c) { c.missing = {2}; });
    refuse("missing file at the start", StartStep::SampleFile,
           [](HostileCase& c) { c.missing = {1}; });
    refuse("empty file at the start", StartStep::SampleFile, [](HostileCase& c) { c.intro = {}; });

    // An intro that measures longer than it plays (two frames of 2046 samples, both taken by
    // the start-up), then a last entry that never delivers.
    // A verse that measures 33 ms and plays nothing, arranged some 1800 times for a minute:
    // the block after the intro gives up instead of opening every one of them.
    add("thousands of entries that play nothing", Ends::kWithFailure, kIntroValues,
        [](HostileCase& c) {
            c.verse = Concatenate({Frame(16, 2046, kUnreachableTag), Frame(16, 2046)});
            c.duration = "60";
        });

    std::vector<unsigned char> headerOnly = Frame(100);
    headerOnly.resize(16);
    for (const auto& [name, outro] :
         {std::pair{"last entry without frames", headerOnly},
          std::pair{"last entry whose frames all prime", AdtsFile(2, 200)}}) {
        add(name, Ends::kWithFailure, 0, [outro = outro](HostileCase& c) {
            c.intro = Concatenate({Frame(16, 2046), Frame(16, 2046)});
            c.outro = outro;
            c.sequence = "";
            c.duration = "0.005";
        });
    }
    return cases;
}

// Writes the case into playlist, which holds the files, and returns the document's path.
std::wstring WritePlaylist(const HostileCase& c, Playlist& playlist) {
    playlist.Sample(c.introId, c.intro).Sample(c.verseId, c.verse).Sample(c.outroId, c.outro);
    for (const PlaylistSample& other : c.others) {
        playlist.Sample(other.id, other.bytes);
    }
    playlist.Intro(c.introId).Outro(c.outroId);
    if (!c.sequence.empty()) {
        playlist.Sequence(c.sequence);
    }
    playlist.Meta("DefaultDuration", c.duration).Meta("DefaultFadingDuration", c.fade);
    std::wstring path = playlist.Write();
    const std::filesystem::path samples = std::filesystem::path(path).parent_path() / "samples";
    for (SampleId id : c.missing) {
        std::filesystem::remove(samples / ("s" + std::to_string(id) + ".aac"));
    }
    return path;
}

TEST(HostileEngine, EveryCaseEndsInItsResult) {
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Playlist playlist;
        std::wstring path = WritePlaylist(c, playlist);
        CLuSeamlessEngine engine;
        const StartResult result = engine.Start(path.c_str(), c.preset, 0);
        EXPECT_EQ(result.failed, c.refusedAt);
        if (c.ends == Ends::kRefused) {
            EXPECT_FALSE(result.Started());
            continue;
        }
        ASSERT_TRUE(result.Started());
        int status = kBlockDelivered;
        std::vector<float> values = PlayToEnd(engine, &status);
        EXPECT_EQ(status, c.ends == Ends::kAtTheEnd ? kEndOfStream : kBlockFailed);
        EXPECT_EQ(static_cast<std::int64_t>(values.size()), c.values);
        std::size_t unreachable = 0;
        for (float value : values) {
            unreachable += value >= kUnreachableTag * 1024.0f ? 1 : 0;
        }
        EXPECT_EQ(unreachable, 0u);
    }
}

TEST(HostileEngine, SeeksOutsideThePieceAreRefusedAndPlaybackGoesOn) {
    Playlist playlist;
    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(WritePlaylist(HostileCase(), playlist).c_str(), 0, 0).Started());
    const REFERENCE_TIME end = engine.Arranged().total;
    for (REFERENCE_TIME t : {REFERENCE_TIME{-1}, std::numeric_limits<REFERENCE_TIME>::min(), end,
                             std::numeric_limits<REFERENCE_TIME>::max()}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(engine.Seek(t));
    }
    ASSERT_TRUE(engine.Seek(kUnitsPerSecond / 2));
    EXPECT_EQ(static_cast<std::int64_t>(PlayToEnd(engine).size()), kOneSecond / 2);
}

TEST(HostileEngine, RestartBeforeASeekIsPlayedOutStartsFromTheTop) {
    Playlist playlist;
    const std::wstring path = WritePlaylist(HostileCase(), playlist);
    CLuSeamlessEngine straight;
    ASSERT_TRUE(straight.Start(path.c_str(), 0, 0).Started());
    const std::vector<float> values = PlayToEnd(straight);
    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(path.c_str(), 0, 0).Started());
    // Well inside a frame, so that the Seek leaves values to drop from the next block.
    ASSERT_TRUE(engine.Seek(3 * kUnitsPerSecond / 10));
    ASSERT_NE(engine.PlaybackCursor().pendingSkip, 0);
    ASSERT_TRUE(engine.StopPlayback());
    ASSERT_TRUE(engine.StartPlayback());
    EXPECT_EQ(engine.PlaybackCursor().pendingSkip, 0);
    EXPECT_EQ(PlayToEnd(engine), values);
}

constexpr SampleId kSilentId = 4;

// A file decoded to its end without yielding anything is not opened for its later entries: taken
// away once its first entry has played, it leaves the piece as straight play has it.
TEST(HostileEngine, AFileThatPlayedNothingIsNotOpenedAgain) {
    HostileCase c;
    c.others = {{kSilentId, Concatenate({Frame(16, 2046), Frame(16, 2046)})}};
    c.sequence = "4,3";
    Playlist playlist;
    const std::wstring path = WritePlaylist(c, playlist);
    CLuSeamlessEngine straight;
    ASSERT_TRUE(straight.Start(path.c_str(), 0, 0).Started());
    const std::vector<float> values = PlayToEnd(straight);

    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(path.c_str(), 0, 0).Started());
    // Intro, silent file, verse: up to the verse's first block.
    constexpr std::size_t kFirstVerseEntry = 2;
    const std::vector<ArrangedEntry>& entries = engine.Arranged().entries;
    ASSERT_GT(std::count_if(entries.begin() + kFirstVerseEntry + 1, entries.end(),
                            [](const ArrangedEntry& e) { return e.sampleId == kSilentId; }),
              0);
    std::vector<float> played;
    while (engine.PlaybackCursor().nextEntry <= kFirstVerseEntry) {
        DecodedBlock block{};
        ASSERT_EQ(engine.ProduceBlock(block), kBlockDelivered);
        played.insert(played.end(), block.samples, block.samples + block.sampleCount);
    }
    std::filesystem::remove(std::filesystem::path(path).parent_path() / "samples" / "s4.aac");
    int status = kBlockDelivered;
    const std::vector<float> rest = PlayToEnd(engine, &status);
    played.insert(played.end(), rest.begin(), rest.end());
    EXPECT_EQ(status, kEndOfStream);
    EXPECT_EQ(played, values);
}

// A mono file in the stereo piece, which plays nothing: once half the piece's values are out, a
// frame of it counts the piece as ended, so its entry that starts there is opened and ends it.
TEST(HostileEngine, AFileThatPlayedNothingIsOpenedWhereItsFramesWouldEndThePiece) {
    HostileCase c;
    std::vector<unsigned char> mono;
    for (int i = 0; i < 2; ++i) {
        AdtsFrameFields fields;
        fields.sampleCount = 2046;
        fields.channelConfiguration = 1;
        AppendAdtsFrame(mono, fields);
    }
    c.others = {{kSilentId, mono}};
    c.sequence = "4,3";
    Playlist playlist;
    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(WritePlaylist(c, playlist).c_str(), 0, 0).Started());
    // Values out where the first entry of the mono file at or past half the piece starts.
    std::int64_t ending = 0;
    bool found = false;
    for (const ArrangedEntry& entry : engine.Arranged().entries) {
        if (entry.sampleId == kSilentId && ending >= kOneSecond / 2) {
            found = true;
            break;
        }
        ending +=
            entry.sampleId == kSilentId ? 0 : 2 * engine.Material().SampleFrames(entry.sampleId);
    }
    ASSERT_TRUE(found);
    int status = kBlockDelivered;
    EXPECT_EQ(static_cast<std::int64_t>(PlayToEnd(engine, &status).size()), ending);
    EXPECT_EQ(status, kEndOfStream);
}

}  // namespace
