// Every failure through the C library ends in its status and reason, without a crash, and
// leaves the handle as it was.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <functional>

#include "LibraryFixtures.h"

namespace {

// A playlist in folder beside a copy of the demo's sample files.
std::string DemoVariant(const TempFolder& folder, const std::string& name, const std::string& meta,
                        const std::string& collection, const std::string& sequences) {
    // Copies the demo once per folder, so one test can write several variants side by side.
    if (!std::filesystem::exists(folder.File("demo.xml"))) {
        CopyDemo(folder);
    }
    // The parts go in as raw XML, so callers pass complete elements. With dir set to \".\", sample
    // names refer to files beside the playlist.
    return folder.Write(name, "<QuorScalableAudio><MetaInfo>" + meta +
                                  "</MetaInfo><SampleCollection dir=\".\">" + collection +
                                  "</SampleCollection><SequenceCollection>" + sequences +
                                  "</SequenceCollection></QuorScalableAudio>");
}

// Its only sequence plays for 0 s: nothing but the intro and the outro can be arranged.
std::string SilentPlaylist(const TempFolder& folder, const std::string& name,
                           const std::string& meta) {
    // The sequence's only sample is gone.aac, which cannot be opened, so it adds no time. The
    // intro and outro exist, which lets the playlist open as long as no length is asked of it.
    return DemoVariant(folder, name, meta,
                       "<Intro>1</Intro><Outro>2</Outro><Sample id=\"1\">intro.aac</Sample>"
                       "<Sample id=\"2\">outro.aac</Sample><Sample id=\"3\">gone.aac</Sample>",
                       "<Sequence>3</Sequence>");
}

TEST(OpenThroughLibrary, RefusedPlaylistsGiveTheStatusAndTheReason) {
    TempFolder folder;
    const std::string missing = folder.File("missing.xml");
    // The text stops inside a tag. The first tag fills columns 1 to 19 and the next \"<\" is
    // column 20, so the expected position is 1:21, where the element name begins.
    const std::string broken = folder.Write("broken.xml", "<QuorScalableAudio><Sample");
    // Here the absent file is the intro itself, which stops the open. In SilentPlaylist the same
    // absent file belongs to a sequence and the open succeeds.
    const std::string introless =
        DemoVariant(folder, "introless.xml", "",
                    "<Intro>1</Intro><Outro>2</Outro><Sample id=\"1\">gone.aac</Sample>"
                    "<Sample id=\"2\">outro.aac</Sample><Sample id=\"3\">loop-a.aac</Sample>",
                    "<Sequence>3</Sequence>");
    // Only samples 1 and 2 are defined, so the sequence's 3 points at nothing. This is refused as
    // a fault of the playlist, not of a sample file.
    const std::string unknown =
        DemoVariant(folder, "unknown.xml", "",
                    "<Intro>1</Intro><Outro>2</Outro><Sample id=\"1\">intro.aac</Sample>"
                    "<Sample id=\"2\">outro.aac</Sample>",
                    "<Sequence>3</Sequence>");
    // The default duration makes the open itself arrange 60 s, so the refusal comes there. The
    // next test opens the same playlist without it and meets the refusal in
    // luseamless_set_duration.
    const std::string uncovered =
        SilentPlaylist(folder, "uncovered.xml", "<DefaultDuration>60</DefaultDuration>");
    struct Case {
        std::string path;
        luseamless_status status;
        std::string reason;
    };
    const Case cases[] = {
        {missing, LUSEAMLESS_ERROR_PLAYLIST_UNREADABLE,
         missing + ": cannot be read: No such file or directory"},
        {broken, LUSEAMLESS_ERROR_PLAYLIST_REFUSED,
         broken + ":1:21: is not well-formed XML: failed to read Element name"},
        {introless, LUSEAMLESS_ERROR_SAMPLE_FILE,
         introless + ": playback cannot start: " + folder.File("gone.aac") + " cannot be opened"},
        {unknown, LUSEAMLESS_ERROR_PLAYLIST_REFUSED,
         unknown + ": sequence 1 names sample 3, which no sample defines"},
        {uncovered, LUSEAMLESS_ERROR_LENGTH_NOT_COVERED,
         uncovered + ": 60.000 s cannot be arranged from its sequences (see 'luseamless "
                     "arrange')"},
    };
    for (const Case& c : cases) {
        Handle piece;
        EXPECT_EQ(luseamless_open(c.path.c_str(), piece.Out()), c.status) << c.path;
        // A failed open still gives a handle, since that is what carries the reason. The calls
        // below need it, hence the assertion.
        ASSERT_NE(piece.Get(), nullptr);
        // Compared before the next call, because that call replaces the text with its own, which
        // repeats the reason after a prefix.
        EXPECT_EQ(std::string(piece.Error()), c.reason);
        // Nothing but closing works on it, and each call says why.
        std::size_t count = 0;
        EXPECT_EQ(luseamless_entry_count(piece.Get(), &count), LUSEAMLESS_ERROR_WRONG_ORDER);
        EXPECT_EQ(std::string(piece.Error()), "no playlist is open: " + c.reason);
    }
}

TEST(OpenThroughLibrary, LengthsTheSequencesCannotFillLeaveThePieceAsItWas) {
    TempFolder folder;
    const std::string silent = SilentPlaylist(folder, "silent.xml", "");
    Handle piece;
    ASSERT_EQ(luseamless_open(silent.c_str(), piece.Out()), LUSEAMLESS_OK) << piece.Error();
    // The frame count is not compared, but luseamless_length refuses a null pointer for it. The
    // check rests on the time before and after the refused setting.
    std::int64_t frames = 0;
    std::int64_t before = 0;
    ASSERT_EQ(luseamless_length(piece.Get(), &frames, &before), LUSEAMLESS_OK);
    EXPECT_EQ(luseamless_set_duration(piece.Get(), Units("60")),
              LUSEAMLESS_ERROR_LENGTH_NOT_COVERED);
    // The wording matches that of an open refused over its default duration, as both fail to
    // arrange the same 60 s.
    EXPECT_EQ(std::string(piece.Error()),
              silent +
                  ": 60.000 s cannot be arranged from its sequences (see 'luseamless "
                  "arrange')");
    std::int64_t after = 0;
    ASSERT_EQ(luseamless_length(piece.Get(), &frames, &after), LUSEAMLESS_OK);
    EXPECT_EQ(after, before);
    // A length that can be arranged still can.
    EXPECT_EQ(luseamless_set_duration(piece.Get(), Units("5")), LUSEAMLESS_OK) << piece.Error();
    // ReadAll's size counts single values, not frames: 5 s at 44100 frames of two channels make
    // 441000.
    EXPECT_EQ(ReadAll(piece.Get(), 4096).size(), 5u * 44100 * 2);
}

TEST(OpenThroughLibrary, AMissingDecoderLibraryIsNamed) {
    // Copies of the library alone, with the decoder beside it, and with the decoder where the
    // installed library finds it.
    TempFolder folder;
    // The decoder is expected beside the library the tests were built with, and both are copied
    // from there.
    const std::filesystem::path library = LUSEAMLESS_LIBRARY_FILE;
    const std::filesystem::path decoder = library.parent_path() / "rbdec.so";
    struct Case {
        const char* folder;
        const char* decoderFolder;  // null: none
        luseamless_status status;
    };
    // Each case has a folder of its own, so a copy cannot find the decoder placed for another. In
    // the last one the library lies in installed and its decoder one level down, in
    // installed/luseamless.
    const Case cases[] = {
        {"alone", nullptr, LUSEAMLESS_ERROR_DECODER_LIBRARY},
        {"beside", "beside", LUSEAMLESS_OK},
        {"installed", "installed/luseamless", LUSEAMLESS_OK},
    };
    for (const Case& c : cases) {
        const std::filesystem::path copy = folder.Path() / c.folder / library.filename();
        // copy_file does not create missing folders, so the parents are made first.
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(library, copy);
        if (c.decoderFolder != nullptr) {
            std::filesystem::create_directories(folder.Path() / c.decoderFolder);
            std::filesystem::copy_file(decoder, folder.Path() / c.decoderFolder / "rbdec.so");
        }
        // Loading the copy by its path makes it look for the decoder from its own place.
        // RTLD_LOCAL keeps its symbols out of the global scope, away from the library the tests
        // are linked with.
        void* loaded = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(loaded, nullptr) << dlerror();
        // Looked up through the handle so that the copy answers; a plain call would reach the
        // linked library. The decltype takes the signature from the header, so the cast follows
        // any change there.
        const auto open =
            reinterpret_cast<decltype(&luseamless_open)>(dlsym(loaded, "luseamless_open"));
        const auto error =
            reinterpret_cast<decltype(&luseamless_error)>(dlsym(loaded, "luseamless_error"));
        const auto close =
            reinterpret_cast<decltype(&luseamless_close)>(dlsym(loaded, "luseamless_close"));
        ASSERT_TRUE(open != nullptr && error != nullptr && close != nullptr);
        luseamless* piece = nullptr;
        // The error text is read from the handle even when the open has failed.
        EXPECT_EQ(open(DemoPlaylist().c_str(), &piece), c.status)
            << c.folder << ": " << error(piece);
        if (c.status != LUSEAMLESS_OK) {
            // Though two places are searched, the message names the one beside the library.
            EXPECT_EQ(std::string(error(piece)), "the decoder library " +
                                                     (copy.parent_path() / "rbdec.so").string() +
                                                     " is missing");
        }
        // Needed after a failed open as well, and before dlclose, which may unmap the code that
        // close runs.
        EXPECT_EQ(close(piece), LUSEAMLESS_OK);
        dlclose(loaded);
    }
}

TEST(CallsThroughLibrary, SettingsAfterTheFirstReadOrSeekAreRefused) {
    using Start = std::function<luseamless_status(luseamless*)>;
    // Room for one frame in either format: two 16-bit values take 4 bytes and two floats 8, out of
    // 128 here.
    std::vector<std::int16_t> values(64);
    std::size_t count = 0;
    // Each of these alone starts the piece, even a seek to 0 that moves nothing.
    const Start starts[] = {
        [&](luseamless* p) { return luseamless_read_s16(p, values.data(), 1, &count); },
        [&](luseamless* p) {
            return luseamless_read_float(p, reinterpret_cast<float*>(values.data()), 1, &count);
        },
        [](luseamless* p) { return luseamless_seek_time(p, 0); },
        [](luseamless* p) { return luseamless_seek_frame(p, 100); },
    };
    // A start cannot be taken back by the calls used here, so each way of starting gets a fresh
    // handle.
    for (const Start& start : starts) {
        Handle piece;
        ASSERT_EQ(luseamless_open(DemoPlaylist().c_str(), piece.Out()), LUSEAMLESS_OK);
        ASSERT_EQ(start(piece.Get()), LUSEAMLESS_OK) << piece.Error();
        EXPECT_EQ(luseamless_set_duration(piece.Get(), Units("10")), LUSEAMLESS_ERROR_WRONG_ORDER);
        EXPECT_EQ(luseamless_set_fade(piece.Get(), 0), LUSEAMLESS_ERROR_WRONG_ORDER);
        std::int64_t frames = 0;
        std::int64_t time = 0;
        ASSERT_EQ(luseamless_length(piece.Get(), &frames, &time), LUSEAMLESS_OK);
        // The refused 10 s must not show up here.
        EXPECT_EQ(time, Units("90"));  // the playlist's own
    }
}

TEST(CallsThroughLibrary, ValuesOutsideWhatACallTakesAreRefused) {
    Handle piece;
    ASSERT_EQ(luseamless_open(DemoPlaylist().c_str(), piece.Out()), LUSEAMLESS_OK);
    // Fixes the length the expected texts below quote: 30 s at 44100 frames a second are 1323000
    // frames.
    ASSERT_EQ(luseamless_set_duration(piece.Get(), Units("30")), LUSEAMLESS_OK);
    // Zero is refused for a duration. For a fade the value tried is -1, as the test above treats 0
    // as a matter of order only.
    EXPECT_EQ(luseamless_set_duration(piece.Get(), 0), LUSEAMLESS_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(luseamless_set_fade(piece.Get(), -1), LUSEAMLESS_ERROR_INVALID_ARGUMENT);
    luseamless_entry entry{};
    std::size_t count = 0;
    ASSERT_EQ(luseamless_entry_count(piece.Get(), &count), LUSEAMLESS_OK);
    // Indexes run from 0 to count - 1, so count itself is the first one past the end. The meta
    // entries below are probed the same way.
    EXPECT_EQ(luseamless_entry_at(piece.Get(), count, &entry), LUSEAMLESS_ERROR_OUT_OF_RANGE);
    const char* name = nullptr;
    const char* value = nullptr;
    ASSERT_EQ(luseamless_meta_count(piece.Get(), &count), LUSEAMLESS_OK);
    EXPECT_EQ(luseamless_meta_at(piece.Get(), count, &name, &value), LUSEAMLESS_ERROR_OUT_OF_RANGE);

    // Seeking by time and by frame share one signature, so a single pointer type serves both.
    struct Seek {
        luseamless_status (*call)(luseamless*, int64_t);
        std::int64_t to;
        const char* reason;
    };
    // Each call is tried on both sides of the piece: before 0, and beyond 30 s or 1323000 frames.
    // The texts give times in seconds for the one and plain frame numbers for the other.
    const Seek seeks[] = {
        {luseamless_seek_time, Units("-1"), "cannot start at -1.000 s: the piece begins at 0 s"},
        {luseamless_seek_time, Units("31"), "cannot start at 31.000 s: the piece lasts 30.000 s"},
        {luseamless_seek_frame, -1, "cannot start at frame -1: the piece has 1323000 frames"},
        {luseamless_seek_frame, 1323001,
         "cannot start at frame 1323001: the piece has 1323000 frames"},
    };
    for (const Seek& seek : seeks) {
        EXPECT_EQ(seek.call(piece.Get(), seek.to), LUSEAMLESS_ERROR_OUT_OF_RANGE);
        EXPECT_STREQ(piece.Error(), seek.reason);
    }
    // A read of no frame reads none, and the stream goes on.
    std::int16_t none[2];
    // count still holds the number of meta entries, so the call has to write the 0 itself.
    ASSERT_EQ(luseamless_read_s16(piece.Get(), none, 0, &count), LUSEAMLESS_OK);
    EXPECT_EQ(count, 0u);
    // The piece is still whole, at the length it had.
    ASSERT_EQ(luseamless_seek_time(piece.Get(), 0), LUSEAMLESS_OK);
    // 1323000 frames of two values each: neither the refused 0 s nor the refused seeks changed the
    // length.
    EXPECT_EQ(ReadAll(piece.Get(), 4096).size(), 1323000u * 2);
}

TEST(CallsThroughLibrary, NullArgumentsAreRefusedAndChangeNothing) {
    Handle piece;
    ASSERT_EQ(luseamless_open(DemoPlaylist().c_str(), piece.Out()), LUSEAMLESS_OK);
    luseamless* p = piece.Get();
    std::int16_t values[8];
    std::size_t count = 0;
    std::uint32_t word = 0;
    std::int64_t number = 0;
    const char* text = nullptr;
    using Call = std::function<luseamless_status(luseamless*)>;
    // The order matters, because the loops below pick calls by index. Entries 2 to 11 and 14 to 20
    // pass a null pointer besides the handle. Entries 0, 1, 12, 13 and 21 take only a handle or a
    // number, so on the real piece they would set, seek or close it. A call added in the middle
    // shifts these ranges.
    const Call calls[] = {
        [](luseamless* h) { return luseamless_set_duration(h, 10); },
        [](luseamless* h) { return luseamless_set_fade(h, 10); },
        [&](luseamless* h) { return luseamless_format(h, nullptr, &word); },
        [&](luseamless* h) { return luseamless_format(h, &word, nullptr); },
        [&](luseamless* h) { return luseamless_length(h, nullptr, &number); },
        [&](luseamless* h) { return luseamless_length(h, &number, nullptr); },
        [&](luseamless* h) { return luseamless_position(h, nullptr, &number); },
        [&](luseamless* h) { return luseamless_position(h, &number, nullptr); },
        [&](luseamless* h) { return luseamless_read_s16(h, nullptr, 1, &count); },
        [&](luseamless* h) { return luseamless_read_s16(h, values, 1, nullptr); },
        [&](luseamless* h) { return luseamless_read_float(h, nullptr, 1, &count); },
        [&](luseamless* h) {
            return luseamless_read_float(h, reinterpret_cast<float*>(values), 1, nullptr);
        },
        [](luseamless* h) { return luseamless_seek_time(h, 0); },
        [](luseamless* h) { return luseamless_seek_frame(h, 0); },
        [](luseamless* h) { return luseamless_entry_count(h, nullptr); },
        [](luseamless* h) { return luseamless_entry_at(h, 0, nullptr); },
        [&](luseamless* h) { return luseamless_meta(h, nullptr, &text); },
        [](luseamless* h) { return luseamless_meta(h, "Title", nullptr); },
        [](luseamless* h) { return luseamless_meta_count(h, nullptr); },
        [&](luseamless* h) { return luseamless_meta_at(h, 0, nullptr, &text); },
        [&](luseamless* h) { return luseamless_meta_at(h, 0, &text, nullptr); },
        [](luseamless* h) { return luseamless_close(h); },
    };
    for (const Call& call : calls) {
        // Every call refuses a null handle; those with pointers refuse a null one on the piece.
        EXPECT_EQ(call(nullptr), LUSEAMLESS_ERROR_NULL_ARGUMENT);
    }
    // Covers the format, length, position and read calls, and stops before the two seeks. A seek
    // would start the piece, and the luseamless_set_duration at the end would then be refused as
    // out of order.
    for (std::size_t i = 2; i < 12; ++i) {
        EXPECT_EQ(calls[i](p), LUSEAMLESS_ERROR_NULL_ARGUMENT) << "call " << i;
        EXPECT_STREQ(luseamless_error(p), "a pointer argument is NULL");
    }
    // Covers the entry and meta calls. The last entry, 21, is left out because it would close the
    // handle that the rest of the test still uses.
    for (std::size_t i = 14; i < 21; ++i) {
        EXPECT_EQ(calls[i](p), LUSEAMLESS_ERROR_NULL_ARGUMENT) << "call " << i;
    }
    // With no handle to hold a reason, the text for a null handle is this fixed answer.
    EXPECT_STREQ(luseamless_error(nullptr), "a pointer argument is NULL");
    // Starts as an arbitrary non-null address that is never followed, so the null found below must
    // have been written by luseamless_open.
    luseamless* opened = reinterpret_cast<luseamless*>(&word);
    EXPECT_EQ(luseamless_open(nullptr, &opened), LUSEAMLESS_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(luseamless_open(DemoPlaylist().c_str(), nullptr), LUSEAMLESS_ERROR_NULL_ARGUMENT);
    // Nothing was read or set: the settings still apply and the piece plays whole.
    EXPECT_EQ(luseamless_set_duration(p, Units("2")), LUSEAMLESS_OK);
    // A successful call replaces the earlier reason.
    EXPECT_STREQ(luseamless_error(p), "success");
    // 2 s give 88200 frames, or 176400 values, counted from the very beginning.
    EXPECT_EQ(ReadAll(p, 4096).size(), 2u * 44100 * 2);
}

TEST(PlaybackThroughLibrary, AFileTakenAwayEndsTheReadsWithTheReason) {
    TempFolder folder;
    const std::string playlist = CopyDemo(folder);
    // Rendered while the files are all in place, since the tool reads the same folder. The length
    // matches the 20 s set on the handle below, so both arrange the same piece.
    const std::vector<std::int16_t> expected = ToolRender(playlist, {"-d", "20"});
    Handle piece;
    ASSERT_EQ(luseamless_open(playlist.c_str(), piece.Out()), LUSEAMLESS_OK);
    ASSERT_EQ(luseamless_set_duration(piece.Get(), Units("20")), LUSEAMLESS_OK);
    // Loop B follows the intro and loop A at 12 s.
    std::filesystem::remove(folder.File("loop-b.aac"));
    std::vector<std::int16_t> read;
    std::vector<std::int16_t> values(3000 * 2);
    std::size_t count = 0;
    luseamless_status status;
    while ((status = luseamless_read_s16(piece.Get(), values.data(), 3000, &count)) ==
           LUSEAMLESS_OK) {
        // Only count frames are valid, and a read can come back short. 12 s are 529200 frames: 176
        // full reads give 528000, and the remaining 1200 must still arrive with LUSEAMLESS_OK
        // before a later call reports the failure.
        read.insert(read.end(), values.begin(), values.begin() + count * 2);
    }
    EXPECT_EQ(status, LUSEAMLESS_ERROR_PLAYBACK);
    EXPECT_EQ(std::string(piece.Error()),
              "playback failed at 12.000 s (see 'luseamless check " + playlist + "')");
    // The size has to hold before the comparison, because std::equal is given only the start of
    // expected and trusts it to be long enough.
    ASSERT_EQ(read.size(), 12u * 44100 * 2);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), expected.begin()));
    // The failure stays: reading again gives the same status instead of skipping the missing part.
    EXPECT_EQ(luseamless_read_s16(piece.Get(), values.data(), 3000, &count),
              LUSEAMLESS_ERROR_PLAYBACK);

    // A seek into the missing file fails; one before it plays on.
    EXPECT_EQ(luseamless_seek_time(piece.Get(), Units("13")), LUSEAMLESS_ERROR_SEEK);
    EXPECT_EQ(std::string(piece.Error()), "cannot start at 13.000 s: " + folder.File("loop-b.aac") +
                                              " cannot be played from there; it is missing or "
                                              "damaged");
    // 11 s falls in the part before loop B, whose files are still there. This seek also brings the
    // handle back from the failed read and the failed seek.
    ASSERT_EQ(luseamless_seek_time(piece.Get(), Units("11")), LUSEAMLESS_OK);
    ASSERT_EQ(luseamless_read_s16(piece.Get(), values.data(), 3000, &count), LUSEAMLESS_OK);
    // The matching place in the rendering is value 11 * 44100 * 2 = 970200. At most 3000 frames
    // are compared, far less than the second left before loop B.
    EXPECT_TRUE(
        std::equal(values.begin(), values.begin() + count * 2, expected.begin() + 11 * 44100 * 2));
}

}  // namespace
