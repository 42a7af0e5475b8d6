/*
 * Checks how the engine loads a playlist, applies presets, changes the length and reports
 * failures, and how the decoder library is bound. The engine tests compose a playlist with its
 * sample files, write it to disk and pass the path to Load or Start. They then compare the
 * arranged entries, durations and started state, or the fields of the StartResult. Load leaves the
 * engine stopped, while a successful Start also begins playback. The binding test works on a
 * DecoderLibrary directly and needs folders next to the test program's own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "EngineFixtures.h"
#include "Platform.h"

namespace {

Playlist& TwoSamples(Playlist& playlist) {
    // Intro 1 and outro 2 of about 0.17 s each, a sequence of sample 3.
    return playlist.Sample(1, AdtsFile(10, 0))
        .Sample(2, AdtsFile(10, 0))
        .Sample(3, AdtsFile(10, 0))
        .Intro(1)
        .Outro(2)
        .Sequence("3");
}

// One sample as intro and outro, and nothing to fill with.
Playlist& NoSequence(Playlist& playlist) {
    return playlist.Sample(1, AdtsFile(10, 0)).Intro(1).Outro(1);
}

// Sample ids in playing order. A sequence taken several times appears several times, so the result
// shows both the order and the number of repeats.
std::vector<SampleId> EntryIds(const CLuSeamlessEngine& engine) {
    std::vector<SampleId> ids;
    for (const ArrangedEntry& entry : engine.Arranged().entries) {
        ids.push_back(entry.sampleId);
    }
    return ids;
}

TEST(Load, MeasuresArrangesTheDefaultAndTakesTheDefaultFade) {
    Playlist playlist;
    TwoSamples(playlist).Meta("DefaultDuration", "1").Meta("DefaultFadingDuration", "0.25");
    CLuSeamlessEngine engine;
    ASSERT_EQ(engine.Load(playlist.Write().c_str()).failed, StartStep::None);
    const REFERENCE_TIME tenFrames = MeasuredTime(10 * 1024);
    EXPECT_EQ(engine.Material().sampleDurations,
              (std::map<SampleId, REFERENCE_TIME>{{1, tenFrames}, {2, tenFrames}, {3, tenFrames}}));
    ASSERT_EQ(engine.Material().sequences.size(), 1u);
    EXPECT_EQ(engine.Material().sequences[0].ids, std::vector<SampleId>{3});
    EXPECT_EQ(engine.Material().sequences[0].duration, tenFrames);
    EXPECT_EQ(engine.RequestedDuration(), kUnitsPerSecond);
    // 0.83 s remain after the intro: four 0.17 s sequences, the outro covers the rest.
    EXPECT_EQ(EntryIds(engine), (std::vector<SampleId>{1, 3, 3, 3, 3, 2}));
    // The total is the sum of whole entries, about 1.04 s, and so may exceed the requested 1 s.
    // With only three sequences it would be 0.86 s and fall short.
    EXPECT_EQ(engine.Arranged().total, 6 * tenFrames);
    EXPECT_TRUE(engine.Arranged().covered);
    EXPECT_EQ(engine.FadingDuration(), kUnitsPerSecond / 4);
    EXPECT_FALSE(engine.Started());
}

#ifndef _WIN32
// Counts the links in /proc/self/fd. Reading the folder takes a descriptor of its own, which is
// part of the count each time, so only differences between two calls mean anything.
std::size_t OpenFileDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        count += entry.is_symlink() ? 1 : 0;
    }
    return count;
}

TEST(Load, AgainClosesTheFileAndDecoderOfThePlaybackBefore) {
    Playlist playlist;
    const std::wstring path = TwoSamples(playlist).Meta("DefaultDuration", "1").Write();
    CLuSeamlessEngine engine;
    const std::size_t before = OpenFileDescriptors();
    ASSERT_TRUE(engine.Start(path.c_str(), 0, 0).Started());
    // Only the entry being played holds a file open; the sequence and the outro add no descriptor
    // yet.
    EXPECT_EQ(OpenFileDescriptors(), before + 1);  // the intro
    // The load fails, yet the earlier playback is already torn down by then: its descriptor is
    // gone although no new playlist took its place.
    EXPECT_EQ(engine.Load(L"/nonexistent/playlist.xml").failed, StartStep::PlaylistUnreadable);
    EXPECT_EQ(OpenFileDescriptors(), before);
    // The failed load must leave the engine usable, so the same object starts again and delivers a
    // block.
    ASSERT_TRUE(engine.Start(path.c_str(), 0, 0).Started());
    DecodedBlock block{};
    EXPECT_EQ(engine.ProduceBlock(block), kBlockDelivered);
}
#endif

// With no length to reach, the sequence is not used although it is defined, and the fade stays at
// 0.
TEST(Load, WithoutDefaultDurationArrangesNothingBetweenIntroAndOutro) {
    Playlist playlist;
    TwoSamples(playlist);
    CLuSeamlessEngine engine;
    ASSERT_EQ(engine.Load(playlist.Write().c_str()).failed, StartStep::None);
    EXPECT_EQ(EntryIds(engine), (std::vector<SampleId>{1, 2}));
    EXPECT_EQ(engine.FadingDuration(), 0);
}

TEST(Load, MissingSampleFilePlaysForNoTime) {
    Playlist playlist;
    TwoSamples(playlist);
    std::wstring path = playlist.Write();
    // Sample files are stored as s followed by the id, in a samples folder beside the document.
    // The file can be removed only after Write has created it.
    std::filesystem::remove(std::filesystem::path(path).parent_path() / "samples" / "s3.aac");
    CLuSeamlessEngine engine;
    ASSERT_EQ(engine.Load(path.c_str()).failed, StartStep::None);
    EXPECT_EQ(engine.Material().SampleDuration(3), 0);
    // The sequence stays in the material with a duration of 0 instead of being dropped, so Load
    // succeeds as long as no length has to be filled.
    ASSERT_EQ(engine.Material().sequences.size(), 1u);
    EXPECT_EQ(engine.Material().sequences[0].duration, 0);
}

TEST(Load, NamesTheStepThatFailedAndWhy) {
    struct Case {
        const char* name;
        std::function<void(Playlist&)> make;
        StartStep step;
        std::string element;
        std::string reason;
        // The length that could not be covered; 0 when the playlist is refused before any
        // arranging.
        REFERENCE_TIME length;
    };
    const Case cases[] = {
        {"default duration not covered",
         [](Playlist& p) {
             // The only sequence plays for no time: it fills nothing.
             p.Sample(1, AdtsFile(10, 0)).Sample(3, {}).Intro(1).Outro(1).Sequence("3");
             // Intro and outro together give about 0.35 s of the 1 s asked for.
             p.Meta("DefaultDuration", "1");
         },
         StartStep::LengthNotCovered, "DefaultDuration", "", kUnitsPerSecond},
        {"sequence naming no sample", [](Playlist& p) { TwoSamples(p).Sequence("3,9"); },
         StartStep::PlaylistRefused, "Sequence",
         "sequence 2 names sample 9, which no sample defines", 0},
        {"default duration not a number",
         [](Playlist& p) { TwoSamples(p).Meta("DefaultDuration", "nan"); },
         StartStep::PlaylistRefused, "DefaultDuration", "is not a usable time", 0},
        {"fading duration beyond the range",
         [](Playlist& p) { TwoSamples(p).Meta("DefaultFadingDuration", "1e300"); },
         StartStep::PlaylistRefused, "DefaultFadingDuration", "is not a usable time", 0},
        {"no sequence to fill with",
         [](Playlist& p) { NoSequence(p).Meta("DefaultDuration", "5"); },
         StartStep::LengthNotCovered, "DefaultDuration", "", 5 * kUnitsPerSecond},
    };
    // A new playlist and engine for each case, so that no state carries over from the failure
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playlist playlist;
        c.make(playlist);
        const std::wstring path = playlist.Write();
        CLuSeamlessEngine engine;
        const StartResult result = engine.Load(path.c_str());
        EXPECT_EQ(result.failed, c.step);
        EXPECT_EQ(result.file, path);
        EXPECT_EQ(result.element, c.element);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.length, c.length);
        EXPECT_FALSE(result.Started());
    }
    CLuSeamlessEngine engine;
    const StartResult unreadable = engine.Load(L"/nonexistent/playlist.xml");
    EXPECT_EQ(unreadable.failed, StartStep::PlaylistUnreadable);
    EXPECT_EQ(unreadable.file, L"/nonexistent/playlist.xml");
}

TEST(Start, PresetsApplyOnlyAboveZero) {
    Playlist playlist;
    TwoSamples(playlist).Meta("DefaultDuration", "0.3").Meta("DefaultFadingDuration", "0.1");
    const std::wstring path = playlist.Write();
    constexpr REFERENCE_TIME kTenth = kUnitsPerSecond / 10;
    struct Case {
        REFERENCE_TIME presetDuration, presetFade, duration, fade;
    };
    // Zero and negative presets keep the document's 0.3 s and 0.1 s; positive ones replace them.
    const Case cases[] = {
        {0, 0, 3 * kTenth, kTenth},
        {-5, -5, 3 * kTenth, kTenth},
        {6 * kTenth, 2 * kTenth, 6 * kTenth, 2 * kTenth},
    };
    for (const Case& c : cases) {
        CLuSeamlessEngine engine;
        ASSERT_EQ(engine.Start(path.c_str(), c.presetDuration, c.presetFade).failed,
                  StartStep::None);
        EXPECT_EQ(engine.RequestedDuration(), c.duration);
        EXPECT_EQ(engine.FadingDuration(), c.fade);
        EXPECT_TRUE(engine.Started());
    }
    // A default that cannot be covered fails even with a preset that could.
    Playlist uncovered;
    uncovered.Sample(1, AdtsFile(10, 0)).Sample(2, AdtsFile(10, 0)).Sample(3, {});
    uncovered.Intro(1).Outro(2).Sequence("3").Meta("DefaultDuration", "100");
    CLuSeamlessEngine engine;
    // The preset of 0.3 s would fit into the 0.35 s of intro and outro, but the default is checked
    // first. The result therefore carries the default's element and its 100 s, not the preset.
    StartResult result = engine.Start(uncovered.Write().c_str(), 3 * kTenth, 0);
    EXPECT_EQ(result.failed, StartStep::LengthNotCovered);
    EXPECT_EQ(result.element, "DefaultDuration");
    EXPECT_EQ(result.length, 100 * kUnitsPerSecond);
    EXPECT_FALSE(engine.Started());
    // A preset that cannot be covered fails too.
    Playlist noSequence;
    // This document has no default duration, so loading passes and the preset is what fails. The
    // element is empty because the length came from the caller and not from the document.
    result = engine.Start(NoSequence(noSequence).Write().c_str(), 100 * kUnitsPerSecond, 0);
    EXPECT_EQ(result.failed, StartStep::LengthNotCovered);
    EXPECT_EQ(result.element, "");
    EXPECT_EQ(result.length, 100 * kUnitsPerSecond);
    EXPECT_FALSE(engine.Started());
}

// False from SetDuration has two meanings. While stopped, the new length is kept but the piece
// does not cover it; while started, nothing has changed.
TEST(SetDuration, KeepsAPieceThatFallsShortAndIsRefusedWhileStarted) {
    Playlist playlist;
    CLuSeamlessEngine engine;
    ASSERT_EQ(engine.Load(NoSequence(playlist).Write().c_str()).failed, StartStep::None);
    // Stopped: arranged even though nothing fills the length.
    EXPECT_FALSE(engine.SetDuration(10 * kUnitsPerSecond));
    EXPECT_EQ(engine.RequestedDuration(), 10 * kUnitsPerSecond);
    EXPECT_EQ(EntryIds(engine), (std::vector<SampleId>{1, 1}));
    EXPECT_FALSE(engine.Arranged().covered);
    // 0.1 s is shorter than the intro alone, so this length is covered.
    EXPECT_TRUE(engine.SetDuration(kUnitsPerSecond / 10));

    ASSERT_TRUE(engine.StartPlayback());
    // Held as a copy, so the comparison below would notice if the refused call had rearranged the
    // piece.
    const Arrangement before = engine.Arranged();
    EXPECT_FALSE(engine.SetDuration(kUnitsPerSecond / 5));
    EXPECT_EQ(engine.RequestedDuration(), kUnitsPerSecond / 10);
    EXPECT_EQ(engine.Arranged().total, before.total);
    EXPECT_EQ(engine.Arranged().entries.size(), before.entries.size());
}

TEST(DecoderBinding, TellsAMissingLibraryOneThatDoesNotLoadAndAMissingEntryPoint) {
    const std::wstring bin = platform::ModuleFolder() + L"../";
    // One object goes through the four outcomes in turn, so a failed attempt must not hinder the
    // next one.
    DecoderLibrary library;
#ifdef _WIN32
    // The report is a message box, which returns at once without a display.
    EXPECT_EQ(library.LoadDecoderLibraryFrom(bin + L"no-such-folder/"), DecoderBinding::Missing);
#else
    // Tools and elements report the failed step in their own words: the library says nothing.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(library.LoadDecoderLibraryFrom(bin + L"no-such-folder/"), DecoderBinding::Missing);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
#endif

    // A file by the library's name that is no library.
    TempFolder folder;
    WriteBytes((folder.Path() / platform::kDecoderLibraryName).string(), {1, 2, 3});
    // Appending an empty name gives the path a trailing separator, like the other folders passed
    // here.
    EXPECT_EQ(library.LoadDecoderLibraryFrom(Wide((folder.Path() / "").string())),
              DecoderBinding::NotLoadable);

    // Expects a folder named incomplete, one level above the test program's, with a library that
    // loads but lacks an entry point.
    EXPECT_EQ(library.LoadDecoderLibraryFrom(bin + L"incomplete/"),
              DecoderBinding::EntryPointMissing);
    EXPECT_NE(library.decoderModule, nullptr);  // it stays loaded until freed
    // A missing entry point does not unload the module, so the caller has to free it. Doing so
    // here lets the last check start without a module held over.
    library.FreeDecoderLibrary();

    EXPECT_EQ(library.LoadDecoderLibrary(), DecoderBinding::Bound);
    library.FreeDecoderLibrary();
}

}  // namespace
