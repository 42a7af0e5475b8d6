// Faults from below the engine while it plays: a decoder that fails on one frame, the C
// runtime's fread coming back short or failing for good, a sample file cut short on disk or
// taken away. Each ends in its status (end of stream, or 2 for a failure) within a bounded
// number of calls, and every value delivered before is one straight play delivers there: a
// file cut short plays up to its cut and the next entry follows from its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "ReadFaults.h"
#include "StartUpSamples.h"

namespace {

// Frames of this tag fail to decode (the decoder beside these tests is built so).
constexpr std::uint32_t kFailingTag = FAKE_DECODER_FAILING_TAG;
constexpr std::int64_t kPieceValues = 88200;  // one second, stereo at 44.1 kHz
// Per channel: what the intro delivers (10 frames).
constexpr std::int64_t kIntroSamples = 10 * 1024 - startup::kUndeliveredSamples;
// Frames of 400 bytes: a verse of 40,000 bytes, far more than the reader and the C runtime
// read ahead, playing for more than the piece.
constexpr int kVerseFrames = 100;
constexpr int kFrameBytes = 400;

std::vector<unsigned char> Frames(int count, std::uint32_t firstTag) {
    AdtsFrameFields shape;
    shape.frameLength = kFrameBytes;
    return AdtsFile(count, firstTag, shape);
}

// The verse, with frame `failing` (none when negative) tagged to fail.
std::vector<unsigned char> Verse(int failing = -1) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < kVerseFrames; ++i) {
        std::vector<unsigned char> frame =
            Frames(1, i == failing ? kFailingTag : 100 + static_cast<std::uint32_t>(i));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// Intro (10 frames), verse (100) and outro (30), arranged for one second: intro, verse, outro;
// the piece ends inside the verse.
struct FaultPlaylist {
    Playlist playlist;
    std::wstring path;
    std::filesystem::path verseFile;

    explicit FaultPlaylist(const std::vector<unsigned char>& verse = Verse()) {
        playlist.Sample(1, Frames(10, 0)).Sample(3, verse).Sample(2, Frames(30, 200));
        playlist.Intro(1).Outro(2).Sequence("3");
        playlist.Meta("DefaultDuration", "1").Meta("DefaultFadingDuration", "0");
        path = playlist.Write();
        const std::filesystem::path samples = std::filesystem::path(path).parent_path() / "samples";
        verseFile = samples / "s3.aac";
    }
};

struct Render {
    std::vector<float> values;
    int status = kBlockDelivered;  // kBlockDelivered: still delivering after the bound
};

// Plays on until a status other than a block, or until `most` values; every call is counted,
// so a hang shows as a test failure. before(n) runs ahead of the n-th call (from 0).
template <typename Before>
Render Play(CLuSeamlessEngine& engine, std::size_t most, Before before) {
    Render render;
    for (int call = 0; call < 10000 && render.values.size() < most; ++call) {
        before(call);
        DecodedBlock block{};
        render.status = engine.ProduceBlock(block);
        if (render.status != kBlockDelivered) {
            return render;
        }
        render.values.insert(render.values.end(), block.samples, block.samples + block.sampleCount);
    }
    return render;
}

Render Play(CLuSeamlessEngine& engine, std::size_t most = 100000) {
    return Play(engine, most, [](int) {});
}

// Straight play of the fault playlist's entries, well past the end of the piece: what follows
// the last entry is that entry again. A fake-decoded file whose frames are tagged from T on
// delivers T * 1024 + 2624 + p (+ c / 8 on channel c) for its sample p.
std::vector<float> StraightPlay() {
    std::vector<float> values;
    const auto append = [&values](std::uint32_t firstTag, int frames) {
        const std::int64_t delivered = frames * std::int64_t{1024} - startup::kUndeliveredSamples;
        for (std::int64_t p = 0; p < delivered; ++p) {
            const auto value = static_cast<float>(firstTag * 1024 + 2624 + p);
            values.push_back(value);
            values.push_back(value + 0.125f);
        }
    };
    append(0, 10);
    append(100, kVerseFrames);
    while (static_cast<std::int64_t>(values.size()) < 4 * kPieceValues) {
        append(200, 30);
    }
    return values;
}

// Whether values are those of straight play up to some point a, then those from some later
// point on: one stretch left out, the rest of an entry.
::testing::AssertionResult StraightPlayWithOneCut(const std::vector<float>& values,
                                                  const std::vector<float>& straight) {
    const std::size_t a = static_cast<std::size_t>(
        std::mismatch(values.begin(), values.end(), straight.begin()).first - values.begin());
    if (a == values.size()) {
        return ::testing::AssertionSuccess() << "no cut";
    }
    const std::size_t rest = values.size() - a;
    for (std::size_t b = a + 1; b + rest <= straight.size(); ++b) {
        if (std::equal(values.begin() + static_cast<std::ptrdiff_t>(a), values.end(),
                       straight.begin() + static_cast<std::ptrdiff_t>(b))) {
            return ::testing::AssertionSuccess() << "cut from " << a << " to " << b;
        }
    }
    return ::testing::AssertionFailure()
           << "values part from straight play at " << a << " and do not resume it anywhere";
}

bool IsPrefix(const std::vector<float>& values, const std::vector<float>& straight) {
    return values.size() <= straight.size() &&
           std::equal(values.begin(), values.end(), straight.begin());
}

class Faults : public ::testing::Test {
  protected:
    void TearDown() override { faults::DisarmReadFault(); }
};

TEST_F(Faults, ADecoderThatFailsOnOneFrameEndsThePieceThereWithAFailure) {
    const std::vector<float> straight = StraightPlay();
    // Per channel, what the verse delivers before frame n: nothing from the decoder's silent
    // first frame and the priming, 448 from the third frame, 1024 from each later one.
    auto before = [](int n) -> std::int64_t { return n <= 2 ? 0 : 448 + (n - 3) * 1024; };
    for (int n : {0, 1, 2, 3, 10, 19}) {
        SCOPED_TRACE("verse frame " + std::to_string(n));
        FaultPlaylist faulty(Verse(n));
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(faulty.path.c_str(), 0, 0).Started());
        const Render render = Play(engine);
        EXPECT_EQ(render.status, kBlockFailed);
        EXPECT_EQ(static_cast<std::int64_t>(render.values.size()), 2 * (kIntroSamples + before(n)));
        EXPECT_TRUE(IsPrefix(render.values, straight));
    }
}

TEST_F(Faults, ASeekNextToAFrameThatFailsToDecodeFailsOrFailsTheBlock) {
    FaultPlaylist faulty(Verse(5));
    // Per channel, in the verse: frame 5 delivers its samples 2496 to 3519, frame 6 those
    // from 3520. The times fall a fraction of a unit after those samples begin.
    const auto timeOf = [](std::int64_t sample) { return TimeReaching(sample, 44100); };
    {
        SCOPED_TRACE("target in the failing frame");
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(faulty.path.c_str(), 0, 0).Started());
        ASSERT_TRUE(engine.Seek(timeOf(kIntroSamples + 3000)));
        EXPECT_EQ(Play(engine).status, kBlockFailed);
    }
    {
        // The decoder would start on the failing frame: it would yield nothing for the target's
        // frame, and every value after would come one frame late.
        SCOPED_TRACE("target in the frame after it");
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(faulty.path.c_str(), 0, 0).Started());
        EXPECT_FALSE(engine.Seek(timeOf(kIntroSamples + 4000)));
    }
}

TEST_F(Faults, AShortReadCutsTheFileAndTheNextEntryFollows) {
    const FaultPlaylist playlist;
    const std::vector<float> straight = StraightPlay();
    struct Case {
        int call;  // the n-th fread after playback started: 1 opens the verse, then refills
        std::size_t kept;
    };
    for (const Case& c : {Case{1, 1000}, Case{1, 3000}, Case{1, 6143}, Case{2, 0}, Case{2, 399},
                          Case{4, 100}, Case{5, 10}}) {
        SCOPED_TRACE("fread " + std::to_string(c.call) + " keeps " + std::to_string(c.kept));
        faults::DisarmReadFault();
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(playlist.path.c_str(), 0, 0).Started());
        faults::ArmReadFault(c.call, c.kept, faults::ReadFault::kShortOnce);
        const Render render = Play(engine);
        ASSERT_TRUE(faults::ReadFaultStruck());
        EXPECT_EQ(faults::ReadFaultPath(), playlist.verseFile.string());
        EXPECT_EQ(render.status, kEndOfStream);
        EXPECT_EQ(static_cast<std::int64_t>(render.values.size()), kPieceValues);
        EXPECT_TRUE(StraightPlayWithOneCut(render.values, straight));
        EXPECT_FALSE(IsPrefix(render.values, straight)) << "the cut leaves values out";
    }
}

// A verse of five frames, arranged several times between intro and outro: its first entry reads
// 16 bytes, no whole frame, and plays nothing; the later ones still open it and play it.
TEST_F(Faults, AFileCutShortByAReadPlaysAgainAtItsNextEntry) {
    Playlist playlist;
    playlist.Sample(1, Frames(10, 0)).Sample(3, Frames(5, 100)).Sample(2, Frames(30, 200));
    playlist.Intro(1).Outro(2).Sequence("3");
    playlist.Meta("DefaultDuration", "1").Meta("DefaultFadingDuration", "0");
    const std::wstring path = playlist.Write();
    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(path.c_str(), 0, 0).Started());
    faults::ArmReadFault(1, 16, faults::ReadFault::kShortOnce);
    const Render render = Play(engine);
    ASSERT_TRUE(faults::ReadFaultStruck());
    EXPECT_EQ(render.status, kEndOfStream);
    const std::vector<ArrangedEntry>& entries = engine.Arranged().entries;
    const auto verses = std::count_if(entries.begin(), entries.end(),
                                      [](const ArrangedEntry& e) { return e.sampleId == 3; });
    ASSERT_GE(verses, 2);
    const float verseStart = 100 * 1024 + 2624;
    EXPECT_EQ(std::count(render.values.begin(), render.values.end(), verseStart), verses - 1);
}

TEST_F(Faults, AFileThatCannotBeReadWhereItOpensOrFromSomePointOnFailsTheBlock) {
    const FaultPlaylist playlist;
    const std::vector<float> straight = StraightPlay();
    struct Case {
        int call;
        faults::ReadFault fault;  // with nothing kept
        std::int64_t values;
    };
    // Per channel: the intro, then what the verse's frames read by then deliver. The first read
    // takes 15 whole frames of it and each later one the frame that makes room: fread n brings
    // nothing, so the frames up to n + 12 play, and the outro cannot be opened.
    const auto upToFrame = [](int last) { return kIntroSamples + 448 + (last - 2) * 1024; };
    for (const Case& c : {Case{1, faults::ReadFault::kShortOnce, kIntroSamples},
                          Case{1, faults::ReadFault::kFromThenOn, kIntroSamples},
                          Case{2, faults::ReadFault::kFromThenOn, upToFrame(14)},
                          Case{5, faults::ReadFault::kFromThenOn, upToFrame(17)}}) {
        SCOPED_TRACE("fread " + std::to_string(c.call) +
                     (c.fault == faults::ReadFault::kShortOnce ? " reads nothing"
                                                               : " and every later one fail"));
        faults::DisarmReadFault();
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(playlist.path.c_str(), 0, 0).Started());
        faults::ArmReadFault(c.call, 0, c.fault);
        const Render render = Play(engine);
        EXPECT_EQ(render.status, kBlockFailed);
        EXPECT_EQ(static_cast<std::int64_t>(render.values.size()), 2 * c.values);
        EXPECT_TRUE(IsPrefix(render.values, straight));
    }
}

TEST_F(Faults, ASampleFileCutShortOnDiskWhilePlayingPlaysToItsCut) {
    const std::vector<float> straight = StraightPlay();
    // The verse is cut once its first values are out, after the reader's first read of it.
    for (std::uintmax_t size : {0u, 1000u, 9000u, 12000u, 16000u}) {
        SCOPED_TRACE("verse cut to " + std::to_string(size) + " bytes");
        const FaultPlaylist playlist;
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(playlist.path.c_str(), 0, 0).Started());
        bool cut = false;
        const Render render = Play(engine, 100000, [&](int) {
            if (!cut && engine.PlaybackCursor().samplesDelivered > 2 * kIntroSamples) {
                std::filesystem::resize_file(playlist.verseFile, size);
                cut = true;
            }
        });
        ASSERT_TRUE(cut);
        EXPECT_EQ(render.status, kEndOfStream);
        EXPECT_EQ(static_cast<std::int64_t>(render.values.size()), kPieceValues);
        EXPECT_TRUE(StraightPlayWithOneCut(render.values, straight));
        if (size == 0) {
            // Far less than the verse plays had been read when it was cut.
            EXPECT_FALSE(IsPrefix(render.values, straight)) << "the cut leaves values out";
        }
    }
}

TEST_F(Faults, ANextFileEmptiedTakenAwayOrMadeAFolderWhilePlayingFailsTheBlock) {
    const std::vector<float> straight = StraightPlay();
    const auto emptyFile = [](const std::filesystem::path& file) {
        std::filesystem::resize_file(file, 0);
    };
    const auto takeAway = [](const std::filesystem::path& file) { std::filesystem::remove(file); };
    const auto makeFolder = [](const std::filesystem::path& file) {
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
    };
    for (const auto& [name, change] :
         {std::pair{"emptied", +emptyFile}, std::pair{"taken away", +takeAway},
          std::pair{"made a folder", +makeFolder}}) {
        SCOPED_TRACE(name);
        const FaultPlaylist playlist;
        CLuSeamlessEngine engine;
        ASSERT_TRUE(engine.Start(playlist.path.c_str(), 0, 0).Started());
        const Render render = Play(engine, 100000, [&](int call) {
            if (call == 1) {
                change(playlist.verseFile);
            }
        });
        EXPECT_EQ(render.status, kBlockFailed);
        // The intro plays whole; the block after its last one fails.
        EXPECT_EQ(static_cast<std::int64_t>(render.values.size()), 2 * kIntroSamples);
        EXPECT_TRUE(IsPrefix(render.values, straight));
    }
}

}  // namespace
