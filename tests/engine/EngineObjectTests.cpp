#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "EngineProbe.h"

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

std::string InitError(const std::wstring& path) {
    EngineProbe engine;
    try {
        engine.InitEngine(path.c_str());
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(InitEngine, MeasuresArrangesTheDefaultAndTakesTheDefaultFade) {
    Playlist playlist;
    TwoSamples(playlist).Meta("DefaultDuration", "1").Meta("DefaultFadingDuration", "0.25");
    EngineProbe engine;
    engine.InitEngine(playlist.Write().c_str());
    const REFERENCE_TIME tenFrames = MeasuredTime(10 * 1024);
    EXPECT_EQ(engine.GetSampleDurationTable(),
              (std::map<SampleId, REFERENCE_TIME>{{1, tenFrames}, {2, tenFrames}, {3, tenFrames}}));
    EXPECT_EQ(engine.GetSequenceDurations(), std::vector<REFERENCE_TIME>{tenFrames});
    EXPECT_EQ(engine.RequestedDuration(), kUnitsPerSecond);
    // 0.83 s remain after the intro: four 0.17 s sequences, the outro covers the rest.
    EXPECT_EQ(engine.GetPlayList(), (std::vector<SampleId>{1, 3, 3, 3, 3, 2}));
    EXPECT_EQ(engine.FadingDuration(), 2500000);
    EXPECT_FALSE(engine.Started());
}

#ifndef _WIN32
std::size_t OpenFileDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        count += entry.is_symlink() ? 1 : 0;
    }
    return count;
}

TEST(InitEngine, AgainClosesTheFileAndDecoderOfThePlaybackBefore) {
    Playlist playlist;
    const std::wstring path = TwoSamples(playlist).Meta("DefaultDuration", "1").Write();
    EngineProbe engine;
    const std::size_t before = OpenFileDescriptors();
    ASSERT_TRUE(engine.InitAndStart(path.c_str(), 0, 0));
    EXPECT_EQ(OpenFileDescriptors(), before + 1);  // the intro
    EXPECT_THROW(engine.InitEngine(L"/nonexistent/playlist.xml"), std::runtime_error);
    EXPECT_EQ(OpenFileDescriptors(), before);
    ASSERT_TRUE(engine.InitAndStart(path.c_str(), 0, 0));
    DecodedBlock block{};
    EXPECT_EQ(engine.ProduceBlock(block), kBlockDelivered);
}
#endif

TEST(InitEngine, WithoutDefaultDurationArrangesNothingBetweenIntroAndOutro) {
    Playlist playlist;
    TwoSamples(playlist);
    EngineProbe engine;
    engine.InitEngine(playlist.Write().c_str());
    EXPECT_EQ(engine.GetPlayList(), (std::vector<SampleId>{1, 2}));
    EXPECT_EQ(engine.FadingDuration(), 0);
}

TEST(InitEngine, MissingSampleFilePlaysForNoTime) {
    Playlist playlist;
    TwoSamples(playlist);
    std::wstring path = playlist.Write();
    std::filesystem::remove(std::filesystem::path(path).parent_path() / "samples" / "s3.aac");
    EngineProbe engine;
    engine.InitEngine(path.c_str());
    EXPECT_EQ(engine.SampleDuration(3), 0);
    EXPECT_EQ(engine.GetSequenceDurations(), std::vector<REFERENCE_TIME>{0});
}

TEST(InitEngine, EveryFailureRaisesTheOneError) {
    struct Case {
        const char* name;
        std::function<void(Playlist&)> make;
    };
    const Case cases[] = {
        {"default duration not covered",
         [](Playlist& p) { TwoSamples(p).Meta("DefaultDuration", "1").Sequence("9"); }},
        {"sequence naming no sample", [](Playlist& p) { TwoSamples(p).Sequence("3,9"); }},
        {"default duration not a number",
         [](Playlist& p) { TwoSamples(p).Meta("DefaultDuration", "nan"); }},
        {"fading duration beyond the range",
         [](Playlist& p) { TwoSamples(p).Meta("DefaultFadingDuration", "1e300"); }},
        {"no sequence to fill with",
         [](Playlist& p) {
             p.Sample(1, AdtsFile(10, 0)).Intro(1).Outro(1).Meta("DefaultDuration", "5");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playlist playlist;
        c.make(playlist);
        EXPECT_EQ(InitError(playlist.Write()), "Error");
    }
    EXPECT_EQ(InitError(L"/nonexistent/playlist.xml"), "Error");
}

TEST(InitAndStart, PresetsApplyOnlyAboveZero) {
    Playlist playlist;
    TwoSamples(playlist).Meta("DefaultDuration", "0.3").Meta("DefaultFadingDuration", "0.1");
    const std::wstring path = playlist.Write();
    struct Case {
        REFERENCE_TIME presetDuration, presetFade, duration, fade;
    };
    const Case cases[] = {
        {0, 0, 3000000, 1000000},
        {-5, -5, 3000000, 1000000},
        {6000000, 2000000, 6000000, 2000000},
    };
    for (const Case& c : cases) {
        EngineProbe engine;
        ASSERT_TRUE(engine.InitAndStart(path.c_str(), c.presetDuration, c.presetFade));
        EXPECT_EQ(engine.RequestedDuration(), c.duration);
        EXPECT_EQ(engine.FadingDuration(), c.fade);
        EXPECT_TRUE(engine.Started());
    }
    // A default that cannot be covered fails even with a preset that could.
    Playlist uncovered;
    TwoSamples(uncovered).Meta("DefaultDuration", "100").Sequence("9");
    EngineProbe engine;
    EXPECT_FALSE(engine.InitAndStart(uncovered.Write().c_str(), 3000000, 0));
    // A preset that cannot be covered fails too.
    Playlist noSequence;
    noSequence.Sample(1, AdtsFile(10, 0)).Intro(1).Outro(1);
    EXPECT_FALSE(engine.InitAndStart(noSequence.Write().c_str(), 100 * kUnitsPerSecond, 0));
}

TEST(DecoderBinding, MissingLibraryIsReportedAndAMissingEntryPointFails) {
    const std::wstring bin = platform::ModuleFolder() + L"../";
    DecoderLibrary library;
#ifdef _WIN32
    // The report is a message box, which returns at once without a display.
    EXPECT_FALSE(library.LoadDecoderLibraryFrom(bin + L"no-such-folder/"));
#else
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(library.LoadDecoderLibraryFrom(bin + L"no-such-folder/"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("rbdec.so can not be loaded!"),
              std::string::npos);
#endif

    EXPECT_FALSE(library.LoadDecoderLibraryFrom(bin + L"incomplete/"));
    EXPECT_NE(library.decoderModule, nullptr);  // it stays loaded until freed
    library.FreeDecoderLibrary();

    EXPECT_TRUE(library.LoadDecoderLibrary());
    library.FreeDecoderLibrary();
}

}  // namespace
