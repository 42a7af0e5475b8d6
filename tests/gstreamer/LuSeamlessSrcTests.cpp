// luseamlesssrc in pipelines: the filter's values, time stamps, seeking, queries, errors, the
// URI handler, playbin, and state changes.
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "LuSeamlessEngine.h"
#include "ReferenceTime.h"
#include "SourcePipeline.h"
#include "TempFolder.h"
#include "ToolRunner.h"
#include "WavFiles.h"

// Last: it defines fail(), which the C++ library also names.
#include <gst/check/gstcheck.h>

namespace {

// These two fix the arithmetic of the whole suite. Positions are counted in frames, one value for
// each channel, so a 16-bit frame takes 4 bytes and a float frame 8. A demo with another rate or
// channel count would need new expected numbers in the cases below.
constexpr gint kRate = 44100;  // the demo's stream: stereo at 44.1 kHz
constexpr std::size_t kChannels = 2;

// Builds the start of a pipeline description. The location is quoted so that a path with spaces
// stays one value, and the space before the properties lets callers append " name=src" or " !
// sink" directly.
std::string Source(const std::string& properties) {
    return "luseamlesssrc location=\"" + DemoPlaylist() + "\" " + properties;
}

// Rounds down to the last frame that begins at or before time: 12.0005 s is 529222.05 frames and
// gives 529222. The scaling function keeps a wide intermediate product, so nanoseconds times the
// rate cannot overflow.
std::uint64_t FrameAt(GstClockTime time) {
    return gst_util_uint64_scale_int(time, kRate, GST_SECOND);
}

// Rounds down as well, so it does not undo FrameAt exactly. Frame 1 begins at 22675.7 ns and is
// stamped 22675, and FrameAt(22675) is 0. Tests therefore count in frames and turn them into times
// only for the comparison.
GstClockTime TimeOfFrame(std::uint64_t frame) {
    return gst_util_uint64_scale_int(frame, GST_SECOND, kRate);
}

// Seconds as the tool reads them from its command line, in nanoseconds.
GstClockTime ToolSeconds(const char* text) {
    // The text passes through 100 ns units on purpose: the tool has no finer time, so element and
    // tool are asked for the same instant. "12.0005" becomes 120005000 units, then 12000500000 ns.
    REFERENCE_TIME units = 0;
    fail_unless(SecondsToReferenceTime(std::strtod(text, nullptr), units));
    return static_cast<GstClockTime>(units) * 100;
}

// Compares exactly, without a tolerance, and reports only the first difference. It serves 16-bit
// values and floats alike, which is why the message casts both sides to double.
template <typename Value>
void ExpectSameValues(const std::vector<Value>& got, const std::vector<Value>& expected,
                      const std::string& what) {
    // This check has to come first: std::mismatch below is given no end for expected and would
    // read past it if got were longer.
    fail_unless(got.size() == expected.size(), "%s: %zu values where %zu are expected",
                what.c_str(), got.size(), expected.size());
    // One check for all values: every check costs the framework a message.
    const auto differ = std::mismatch(got.begin(), got.end(), expected.begin());
    // Reaching got.end() means that no value differed. Only before that point may the two
    // iterators be dereferenced for the message.
    if (differ.first != got.end()) {
        fail("%s: value %zu differs (%g, expected %g)", what.c_str(),
             static_cast<std::size_t>(differ.first - got.begin()),
             static_cast<double>(*differ.first), static_cast<double>(*differ.second));
    }
}

// The engine's floats for the demo, straight from ProduceBlock, in whole frames.
std::vector<float> EngineFloats(REFERENCE_TIME duration) {
    // A fresh engine for each call, so that no state of an earlier run enters the reference
    // values.
    CLuSeamlessEngine engine;
    fail_unless(engine.Start(Wide(DemoPlaylist()).c_str(), duration, 0).failed == StartStep::None);
    std::vector<float> values;
    DecodedBlock block{};
    // Any status other than kBlockDelivered ends the loop, so the result holds just the blocks
    // delivered before it.
    while (engine.ProduceBlock(block) == kBlockDelivered) {
        // sampleCount counts single values, not frames. Dividing and multiplying by the channel
        // count drops a trailing half frame: 2049 values become 2048.
        const std::size_t whole =
            static_cast<std::size_t>(block.sampleCount) / kChannels * kChannels;
        // The values are copied out before the next ProduceBlock call, so nothing here depends on
        // how long block.samples stays readable.
        values.insert(values.end(), block.samples, block.samples + whole);
        block = DecodedBlock{};
    }
    return values;
}

// Writes a playlist into folder that takes its samples from the demo's folder.
std::string DemoVariant(const TempFolder& folder, const std::string& collection,
                        const std::string& sequences) {
    // The demo's folder becomes the collection's dir, so a variant can name the demo's files by
    // their bare names although the document itself lies elsewhere. The document's name is fixed,
    // so give each variant a folder of its own.
    const std::string demo = DemoPlaylist();
    const std::string dir = demo.substr(0, demo.rfind('/'));
    return folder.Write("variant.xml", "<QuorScalableAudio><SampleCollection dir=\"" + dir + "\">" +
                                           collection + "</SampleCollection><SequenceCollection>" +
                                           sequences + "</SequenceCollection></QuorScalableAudio>");
}

}  // namespace

// Runs the element through wavenc into a file and compares it with the tool's render of the same
// piece. The two sides state the same lengths in different units: 20500000000 ns for the element
// is 20.5 s for the tool.
GST_START_TEST(wav_data_equals_the_tool_render) {
    struct Case {
        const char* properties;
        std::vector<std::string> renderArguments;
    };
    const Case cases[] = {
        {"duration=30000000000", {"--duration", "30"}},
        {"duration=20500000000 fade=0", {"--duration", "20.5", "--fade", "0"}},
        {"fade=7000000000", {"--fade", "7"}},  // the playlist's own 90 s
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string wav = folder.File("element.wav");
        const std::string description =
            Source(c.properties) + " ! wavenc ! filesink location=\"" + wav + "\"";
        GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
        fail_unless(pipeline != nullptr);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        // Waiting for the EOS matters for the file as well as for the verdict: wavenc completes
        // the sizes in the WAV header only when the stream ends.
        GstMessage* end = WaitForEnd(pipeline);
        fail_unless_equals_int(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
        gst_message_unref(end);
        // Going to NULL makes filesink close the file, so this has to happen before ReadWav opens
        // it.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);

        const Wav written = ReadWav(wav);
        // wavenc takes floats too: S16LE is the element's first choice.
        fail_unless(written.read && written.channels == kChannels &&
                        written.sampleRate == static_cast<unsigned>(kRate) &&
                        (written.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16,
                    "%s: no 16-bit stereo 44.1 kHz WAV", c.properties);
        ExpectSameValues(written.values, Render(c.renderArguments), c.properties);
    }
}
GST_END_TEST;

// The caps filter forces the float format, which should pass the engine's values through
// unchanged. Both sides ask for 12 s, one in nanoseconds and the other in 100 ns units.
GST_START_TEST(f32le_equals_the_engine_floats) {
    const Capture capture = Play(Source("duration=12000000000"), "audio/x-raw,format=F32LE");
    fail_unless_equals_int(capture.ending, GST_MESSAGE_EOS);
    ExpectSameValues(capture.Floats(), EngineFloats(12 * kUnitsPerSecond), "F32LE");
}
GST_END_TEST;

// Walks through the buffers with a running frame count and checks each stamp against that count. A
// gap, an overlap or a rounding drift shows at the first buffer that has it.
GST_START_TEST(buffers_are_stamped_from_the_sample_count) {
    const Capture capture = Play(Source("duration=" + std::to_string(10 * GST_SECOND)));
    fail_unless_equals_int(capture.ending, GST_MESSAGE_EOS);
    fail_unless(!capture.buffers.empty());
    std::uint64_t frame = 0;
    for (std::size_t i = 0; i < capture.buffers.size(); ++i) {
        const CapturedBuffer& b = capture.buffers[i];
        // The pipeline asks for no format, so this relies on 16-bit output: 4096 bytes are 1024
        // frames.
        const std::uint64_t frames = b.bytes / (kChannels * sizeof(std::int16_t));
        // A buffer's duration is the difference of two rounded stamps, not its frame count scaled
        // by itself, so each buffer ends exactly where the next begins. With 1024 frames in each,
        // the first would last 23219954 ns and the second 23219955 ns.
        const bool stamped = b.offset == frame && b.offsetEnd == frame + frames &&
                             b.pts == TimeOfFrame(frame) &&
                             b.duration == TimeOfFrame(frame + frames) - b.pts;
        if (!stamped || b.discont != (i == 0)) {
            fail("buffer %zu at frame %" G_GUINT64_FORMAT ": pts %" GST_TIME_FORMAT
                 ", duration %" GST_TIME_FORMAT ", offsets %" G_GUINT64_FORMAT "-%" G_GUINT64_FORMAT
                 ", DISCONT %d (only the first has it)",
                 i, frame, GST_TIME_ARGS(b.pts), GST_TIME_ARGS(b.duration), b.offset, b.offsetEnd,
                 b.discont);
        }
        // Advances only after the checks, since frame has to be the first frame of the buffer
        // being checked.
        frame += frames;
    }
    // The piece ends exactly at the requested length.
    fail_unless_equals_uint64(frame, FrameAt(10 * GST_SECOND));
    fail_unless_equals_int64(capture.duration, 10 * GST_SECOND);
    fail_unless_equals_int64(capture.position, 10 * GST_SECOND);
}
GST_END_TEST;

// The starts lie on an entry's beginning, just before and just after one, inside the fade, and
// close to both ends of the piece. The last leaves very little to play: 29.999 s is frame 1322955,
// 45 frames before the end.
GST_START_TEST(accurate_seeks_give_the_tool_render_from_there) {
    // The demo arranged for 30 s: entries start at 4, 12, 18 and 26 s; the fade starts at 26 s.
    const char* starts[] = {"0.01", "4", "11.99", "12.0005", "17.9999", "27.3", "29.999"};
    for (const char* start : starts) {
        // The same text goes to both sides, here converted and in the render as an argument, so
        // the two cannot start at different times through a separately typed number.
        const GstClockTime t = ToolSeconds(start);
        const Capture capture = Play(Source("duration=30000000000"), "audio/x-raw", {{t}});
        fail_unless(capture.seekAccepted, "seek to %s s refused", start);
        fail_unless_equals_int(capture.ending, GST_MESSAGE_EOS);
        ExpectSameValues(capture.Pcm16(), Render({"--duration", "30", "--start", start}),
                         std::string("seek to ") + start);
        fail_unless(capture.buffers.front().discont, "%s: no DISCONT after the seek", start);
        // The first stamp is that of the frame, not the time asked for. A seek to 12.0005 s starts
        // at frame 529222 and is stamped 12.000498866 s, 1134 ns earlier.
        fail_unless(capture.buffers.front().pts == TimeOfFrame(FrameAt(t)), "%s: first pts", start);
        fail_unless_equals_int64(capture.position, 30 * GST_SECOND);
    }
}
GST_END_TEST;

// A stop position ends the data at that frame, whatever the way the end is announced: a plain seek
// ends with EOS, while a segment seek posts SEGMENT_DONE and sends no EOS, so that a player can
// loop.
GST_START_TEST(seeks_with_a_stop_end_there) {
    struct Case {
        GstSeekFlags flags;
        GstMessageType ending;
    };
    const auto flush = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    const Case cases[] = {
        {flush, GST_MESSAGE_EOS},
        {static_cast<GstSeekFlags>(flush | GST_SEEK_FLAG_SEGMENT), GST_MESSAGE_SEGMENT_DONE},
    };
    const GstClockTime start = 5 * GST_SECOND;
    const GstClockTime stop = 9500 * GST_MSECOND;
    std::vector<std::int16_t> expected = Render({"--duration", "30", "--start", "5"});
    // The tool renders from 5 s to the end of the piece, and the surplus is cut off here. Frames
    // 220500 to 418950 remain, which is 198450 frames or 396900 values.
    expected.resize((FrameAt(stop) - FrameAt(start)) * kChannels);
    for (const Case& c : cases) {
        const Capture capture =
            Play(Source("duration=30000000000"), "audio/x-raw", {{start, stop, c.flags}});
        fail_unless_equals_int(capture.ending, c.ending);
        ExpectSameValues(capture.Pcm16(), expected, "segment 5 s to 9.5 s");
        // The position stands at the stop and not at the piece's end. 9.5 s falls exactly on a
        // frame, so no rounding enters the comparison.
        fail_unless_equals_int64(capture.position, stop);
    }
    // A second seek starts a new stream with its own DISCONT.
    const Capture twice =
        Play(Source("duration=30000000000"), "audio/x-raw", {{20 * GST_SECOND}, {4 * GST_SECOND}});
    // The expected render begins at 4 s alone, so data left over from the seek to 20 s would fail
    // the comparison.
    ExpectSameValues(twice.Pcm16(), Render({"--duration", "30", "--start", "4"}), "seek twice");
    fail_unless(twice.buffers.front().discont);
}
GST_END_TEST;

GST_START_TEST(seeks_to_and_beyond_the_end_end_the_stream) {
    // A player may overshoot: the stream ends there, as wavparse's does, with a segment first.
    const GstClockTime end = 30 * GST_SECOND;
    // This request differs from the others in when it is sent: in READY, before the pipeline has
    // prerolled, so the element has to keep it until the stream starts. It asks for 31 s, one
    // second too far.
    SeekRequest inReady{end + GST_SECOND};
    inReady.inReady = true;
    struct Case {
        const char* what;
        SeekRequest seek;
    };
    const Case cases[] = {
        {"at the end", {end}},
        {"1 us beyond", {end + GST_USECOND}},
        {"a minute beyond", {end + 60 * GST_SECOND}},
        {"beyond, sent in READY", inReady},
    };
    for (const Case& c : cases) {
        const Capture capture = Play(Source("duration=30000000000"), "audio/x-raw", {c.seek});
        fail_unless(capture.seekAccepted, "%s: refused", c.what);
        // Checked before the events are searched, because the comparison of iterators below relies
        // on an EOS having arrived.
        fail_unless(capture.ending == GST_MESSAGE_EOS, "%s: no EOS (%s)", c.what,
                    capture.error.c_str());
        fail_unless(capture.data.empty(), "%s: data", c.what);
        const auto segment =
            std::find(capture.events.begin(), capture.events.end(), GST_EVENT_SEGMENT);
        // std::find returns the end iterator for an event that is absent. A missing segment is
        // then not less than the EOS position, so this one comparison covers both a wrong order
        // and no segment at all.
        fail_unless(
            segment < std::find(capture.events.begin(), capture.events.end(), GST_EVENT_EOS),
            "%s: no segment before the EOS", c.what);
        // The segment starts at the piece's end even where the request went further: a seek to 90
        // s reports 30 s.
        fail_unless_equals_uint64(capture.segment.start, end);
        fail_unless_equals_int64(capture.position, end);
    }

    // Backwards play is refused, and the piece plays on from where it stood.
    const SeekRequest backwards{10 * GST_SECOND, GST_CLOCK_TIME_NONE, GST_SEEK_FLAG_FLUSH, -1.0};
    const Capture refused = Play(Source("duration=5000000000"), "audio/x-raw", {backwards});
    fail_unless(!refused.seekAccepted);
    fail_unless_equals_int(refused.ending, GST_MESSAGE_EOS);
}
GST_END_TEST;

// The request holds the distance from the end as a positive time. With a piece of 30 s, 5 s back
// gives a start at 25 s, frame 1102500.
GST_START_TEST(seeks_from_the_end_count_back_from_it) {
    SeekRequest back{5 * GST_SECOND};
    back.fromEnd = true;
    const Capture capture = Play(Source("duration=30000000000"), "audio/x-raw", {back});
    fail_unless(capture.seekAccepted);
    fail_unless_equals_int(capture.ending, GST_MESSAGE_EOS);
    ExpectSameValues(capture.Pcm16(), Render({"--duration", "30", "--start", "25"}), "END -5 s");
    fail_unless_equals_uint64(capture.buffers.front().pts, 25 * GST_SECOND);
    // Segments carry the duration that places them.
    fail_unless_equals_int64(capture.segment.duration, 30 * GST_SECOND);
}
GST_END_TEST;

// Seeks by frame or byte number must not pass through a rounded time, which could land one frame
// early. The tool takes only seconds, so each case carries a time that leads the tool to the same
// frame.
GST_START_TEST(seeks_in_samples_and_bytes_start_at_that_frame) {
    struct Case {
        GstFormat format;
        std::uint64_t frame;
        bool fromEnd;
        const char* toolStart;  // the same frame for the tool
    };
    // Frame 15435 begins exactly at 0.35 s, a time that the engine places on the frame before
    // (the tool at 0.35 starts there too); the element starts at the frame asked for.
    const Case cases[] = {
        {GST_FORMAT_DEFAULT, 529222, false, "12.0005"},
        {GST_FORMAT_DEFAULT, 15435, false, "0.3500001"},
        {GST_FORMAT_DEFAULT, 220500, true, "25"},
        {GST_FORMAT_BYTES, 529222, false, "12.0005"},
        {GST_FORMAT_BYTES, 220500, true, "25"},
    };
    const std::uint64_t frameBytes = kChannels * sizeof(std::int16_t);
    for (const Case& c : cases) {
        // Bytes are counted in the 16-bit output: frame 529222 begins at byte 2116888.
        SeekRequest seek{c.format == GST_FORMAT_BYTES ? c.frame * frameBytes : c.frame};
        seek.format = c.format;
        seek.fromEnd = c.fromEnd;
        const std::string what = std::string(gst_format_get_name(c.format)) +
                                 (c.fromEnd ? " from the end " : " ") + std::to_string(c.frame);
        const Capture capture = Play(Source("duration=30000000000"), "audio/x-raw", {seek});
        fail_unless(capture.seekAccepted, "%s: refused", what.c_str());
        fail_unless_equals_int(capture.ending, GST_MESSAGE_EOS);
        ExpectSameValues(capture.Pcm16(), Render({"--duration", "30", "--start", c.toolStart}),
                         what);
        // From the end, the frame number is a distance: 1323000 frames in 30 s less 220500 leaves
        // 1102500.
        const std::uint64_t startFrame = c.fromEnd ? FrameAt(30 * GST_SECOND) - c.frame : c.frame;
        fail_unless_equals_uint64(capture.buffers.front().offset, startFrame);
        fail_unless_equals_uint64(capture.buffers.front().pts, TimeOfFrame(startFrame));
    }
}
GST_END_TEST;

// Runs the same questions for both sample formats. Time and frame answers must agree between them,
// and only the byte answers scale with the frame size.
GST_START_TEST(queries_answer_in_time_samples_and_bytes) {
    struct Case {
        const char* caps;
        gint64 frameBytes;
    };
    const Case cases[] = {{"audio/x-raw,format=S16LE", 4}, {"audio/x-raw,format=F32LE", 8}};
    const gint64 frames = 441000;  // 10 s
    for (const Case& c : cases) {
        GstElement* pipeline =
            gst_parse_launch((Source("duration=" + std::to_string(10 * GST_SECOND) + " name=src") +
                              " ! " + c.caps + " ! fakesink sync=false")
                                 .c_str(),
                             nullptr);
        GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
        // PAUSED is reached once the first buffer has arrived at the sink. By then the playlist is
        // loaded and the format is negotiated, and without the format the element could not answer
        // in bytes.
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        // set_state may return while the change is still going on, so this call waits for it, at
        // most 10 s.
        fail_unless_equals_int(gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND),
                               GST_STATE_CHANGE_SUCCESS);
        struct Answer {
            GstFormat format;
            gint64 value;
        };
        for (const Answer& a :
             {Answer{GST_FORMAT_TIME, 10 * GST_SECOND}, Answer{GST_FORMAT_DEFAULT, frames},
              Answer{GST_FORMAT_BYTES, frames * c.frameBytes}}) {
            gint64 duration = -1;
            fail_unless(gst_element_query_duration(src, a.format, &duration), "%s: %s", c.caps,
                        gst_format_get_name(a.format));
            fail_unless_equals_int64(duration, a.value);
        }
        // A seeking query carries its answer inside the query object, so it is parsed after the
        // element has filled it in and released only after that.
        GstQuery* seeking = gst_query_new_seeking(GST_FORMAT_TIME);
        fail_unless(gst_element_query(src, seeking));
        gboolean seekable = FALSE;
        gint64 seekStart = -1;
        gint64 seekEnd = -1;
        gst_query_parse_seeking(seeking, nullptr, &seekable, &seekStart, &seekEnd);
        fail_unless(seekable && seekStart == 0 && seekEnd == 10 * GST_SECOND);
        gst_query_unref(seeking);

        // A frame converts to its stamp, a time to the frame whose stamp is nearest.
        struct Conversion {
            GstFormat from;
            gint64 value;
            GstFormat to;
            gint64 expected;
        };
        // Stamps round down but times convert back to the nearest frame, so a stamp finds its own
        // frame again: 22675 ns is 0.99997 frames and gives 1, while 11337 ns is 0.49996 and gives
        // 0. The odd byte in the fifth case belongs to an unfinished frame and is dropped.
        const Conversion conversions[] = {
            {GST_FORMAT_TIME, GST_SECOND, GST_FORMAT_DEFAULT, kRate},
            {GST_FORMAT_DEFAULT, 1, GST_FORMAT_TIME, 22675},
            {GST_FORMAT_TIME, 22675, GST_FORMAT_DEFAULT, 1},
            {GST_FORMAT_TIME, 11337, GST_FORMAT_DEFAULT, 0},
            {GST_FORMAT_TIME, GST_SECOND, GST_FORMAT_BYTES, kRate * c.frameBytes},
            {GST_FORMAT_BYTES, kRate * c.frameBytes + 1, GST_FORMAT_TIME, GST_SECOND},
            {GST_FORMAT_DEFAULT, 3, GST_FORMAT_BYTES, 3 * c.frameBytes},
            {GST_FORMAT_BYTES, 3 * c.frameBytes, GST_FORMAT_DEFAULT, 3},
        };
        for (const Conversion& v : conversions) {
            gint64 converted = -1;
            fail_unless(gst_element_query_convert(src, v.from, v.value, v.to, &converted));
            fail_unless(converted == v.expected,
                        "%s: %" G_GINT64_FORMAT " %s is %" G_GINT64_FORMAT
                        " %s, expected %" G_GINT64_FORMAT,
                        c.caps, v.value, gst_format_get_name(v.from), converted,
                        gst_format_get_name(v.to), v.expected);
        }

        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstMessage* end = WaitForEnd(pipeline);
        fail_unless_equals_int(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
        gst_message_unref(end);
        gint64 position = -1;
        // Asked after the EOS but before NULL: the position is then the whole length, 441000
        // frames, and is still available.
        fail_unless(gst_element_query_position(src, GST_FORMAT_DEFAULT, &position));
        fail_unless_equals_int64(position, frames);
        fail_unless(gst_element_query_position(src, GST_FORMAT_BYTES, &position));
        fail_unless_equals_int64(position, frames * c.frameBytes);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        // gst_bin_get_by_name returned a reference of its own, which has to be given back besides
        // the pipeline's.
        gst_object_unref(src);
        gst_object_unref(pipeline);
    }
}
GST_END_TEST;

// A length of 0 is left out because it is the property's value for "use the playlist's own". Even
// 1 ns counts as a real length.
GST_START_TEST(every_length_but_0_is_that_length) {
    // The piece ends after the whole frames of the length; the duration says where.
    struct Case {
        guint64 duration;
        std::uint64_t frames;
    };
    // The first two lengths are shorter than one frame and give an empty stream that still ends
    // with EOS, not an error. The third shows that 99 ns beyond 10 s add no frame.
    const Case cases[] = {
        {1, 0},
        {99, 0},
        {10 * GST_SECOND + 99, 441000},
        {12000500000, 529222},
    };
    for (const Case& c : cases) {
        const Capture capture = Play(Source("duration=" + std::to_string(c.duration)));
        fail_unless_equals_int(capture.ending, GST_MESSAGE_EOS);
        fail_unless(capture.data.size() == c.frames * kChannels * sizeof(std::int16_t),
                    "%" G_GUINT64_FORMAT " ns: %zu bytes", c.duration, capture.data.size());
        // The reported duration is that of the whole frames and may fall short of the request:
        // 12000500000 ns gives 529222 frames and is reported as 12000498866 ns.
        fail_unless_equals_int64(capture.duration, TimeOfFrame(c.frames));
        fail_unless_equals_int64(capture.position, TimeOfFrame(c.frames));
    }
}
GST_END_TEST;

// Each kind of failure has to arrive as one error message with the right domain, code and exact
// text. Applications choose their reaction by domain and code, and users read the text, so a
// changed wording fails here too.
GST_START_TEST(bad_input_posts_the_reason) {
    TempFolder folder;
    struct Case {
        std::string location;
        const char* properties;
        GQuark domain;
        gint code;
        std::string text;
    };
    const std::string missing = folder.File("missing.xml");
    // The document breaks off inside its second tag. The first tag fills 19 columns and the next
    // bracket is the 20th, so the expected message points to column 21, where the unfinished name
    // begins.
    const std::string broken = folder.Write("broken.xml", "<QuorScalableAudio><Sample");
    // Its only sequence plays for 0 s, so nothing but the intro and the outro can be arranged.
    const std::string silent =
        DemoVariant(folder,
                    "<Intro>1</Intro><Outro>2</Outro><Sample id=\"1\">intro.aac</Sample>"
                    "<Sample id=\"2\">outro.aac</Sample><Sample id=\"3\">gone.aac</Sample>",
                    "<Sequence>3</Sequence>");
    // Here the absent file is the intro itself, so the failure comes when playback starts. In the
    // variant above, the absent file belongs to a sequence, and the failure is one of arranging.
    // The dir "." is relative to the document, hence the full path in the expected text.
    const std::string introless = folder.Write(
        "introless.xml", std::string("<QuorScalableAudio><SampleCollection dir=\".\">") +
                             "<Intro>1</Intro><Outro>1</Outro><Sample id=\"1\">gone.aac"
                             "</Sample></SampleCollection><SequenceCollection><Sequence>1"
                             "</Sequence></SequenceCollection></QuorScalableAudio>");
    const Case cases[] = {
        {missing, "", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ,
         missing + ": cannot be read: No such file or directory"},
        // The loader's own reason, where it found the fault.
        {broken, "", GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE,
         broken + ":1:21: is not well-formed XML: failed to read Element name"},
        {silent, "duration=60000000000", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_SETTINGS,
         silent + ": 60.000 s cannot be arranged from its sequences (see 'luseamless arrange')"},
        {introless, "", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ,
         introless + ": playback cannot start: " + folder.File("gone.aac") + " cannot be opened"},
        {"", "", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND,
         "no playlist to play: set the location property"},
    };
    for (const Case& c : cases) {
        // An empty location leaves the property out altogether, which tests the element as it is
        // when nobody has set one.
        const std::string source =
            c.location.empty() ? "luseamlesssrc"
                               : "luseamlesssrc location=\"" + c.location + "\" " + c.properties;
        // Play also checks that the pipeline goes back to NULL.
        const Capture capture = Play(source);
        fail_unless_equals_int(capture.ending, GST_MESSAGE_ERROR);
        fail_unless(capture.error == c.text, "got \"%s\", expected \"%s\"", capture.error.c_str(),
                    c.text.c_str());
        fail_unless(capture.errorDomain == c.domain && capture.errorCode == c.code, "%s",
                    c.text.c_str());
    }
}
GST_END_TEST;

// Follows one element through NULL, READY and PAUSED, because what may be set and what can be read
// depends on the state. The order of the steps is the test.
GST_START_TEST(properties_describe_the_loaded_playlist) {
    GstElement* pipeline = gst_parse_launch(
        (Source("duration=60000000000 name=src") + " ! fakesink name=sink").c_str(), nullptr);
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    gchar* title = nullptr;
    g_object_get(src, "title", &title, nullptr);
    fail_unless(title == nullptr, "a title before the playlist is loaded");

    // The settings change in NULL and READY, as filesrc's location does, and say so.
    for (const char* name : {"location", "duration", "fade"}) {
        const GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(src), name);
        fail_unless((property->flags & GST_PARAM_MUTABLE_READY) != 0, "%s: not mutable in READY",
                    name);
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_READY);
    // g_object_set takes its values as untyped arguments, so the constant must have the full 64
    // bits of the property. A plain int could be read wrongly.
    g_object_set(src, "duration", G_GUINT64_CONSTANT(30000000000), nullptr);
    // Does not wait. It also throws away the messages of other types that it passes over, so later
    // checks cannot count on finding those.
    fail_unless(gst_bus_pop_filtered(bus, GST_MESSAGE_WARNING) == nullptr,
                "a duration refused in READY");

    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    fail_unless_equals_int(gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND),
                           GST_STATE_CHANGE_SUCCESS);
    gchar* author = nullptr;
    GstStructure* meta = nullptr;
    // Reading the properties hands out copies, which are freed below: the strings with g_free, the
    // structure with its own function.
    g_object_get(src, "title", &title, "author", &author, "meta", &meta, nullptr);
    fail_unless_equals_string(title, "Loop Garden");
    fail_unless_equals_string(author, "LuSeamless demo generator");
    fail_unless(meta != nullptr);
    fail_unless_equals_string(gst_structure_get_string(meta, "DefaultDuration"), "90");
    fail_unless_equals_string(gst_structure_get_string(meta, "DefaultFadingDuration"), "4");
    g_free(title);
    g_free(author);
    gst_structure_free(meta);

    // Players see them as the stream's tags.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    // Tag events are sticky, so the pad still holds the last one after it has passed. The test can
    // read it in PAUSED without having watched the stream.
    GstEvent* tags = gst_pad_get_sticky_event(pad, GST_EVENT_TAG, 0);
    fail_unless(tags != nullptr, "no tags reached the sink");
    GstTagList* list = nullptr;
    // The list still belongs to the event, so the event may be released only after the last read
    // from the list. The strings taken from it are copies and are freed singly.
    gst_event_parse_tag(tags, &list);
    gchar* tagged = nullptr;
    fail_unless(gst_tag_list_get_string(list, GST_TAG_TITLE, &tagged));
    fail_unless_equals_string(tagged, "Loop Garden");
    g_free(tagged);
    fail_unless(gst_tag_list_get_string(list, GST_TAG_ARTIST, &tagged));
    fail_unless_equals_string(tagged, "LuSeamless demo generator");
    g_free(tagged);
    gst_event_unref(tags);
    gst_object_unref(pad);
    gst_object_unref(sink);

    // The length is fixed once the playlist is loaded, as the filter's while connected.
    g_object_set(src, "duration", G_GUINT64_CONSTANT(60000000000), nullptr);
    // Waits up to a second for the warning, and the value read back afterwards shows that the
    // refused 60 s left the 30 s in place.
    GstMessage* warning = gst_bus_timed_pop_filtered(bus, GST_SECOND, GST_MESSAGE_WARNING);
    fail_unless(warning != nullptr, "no warning for a refused duration");
    gst_message_unref(warning);
    guint64 duration = 0;
    g_object_get(src, "duration", &duration, nullptr);
    fail_unless_equals_uint64(duration, G_GUINT64_CONSTANT(30000000000));
    gint64 queried = 0;
    fail_unless(gst_element_query_duration(pipeline, GST_FORMAT_TIME, &queried));
    fail_unless_equals_int64(queried, 30 * GST_SECOND);

    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(src);
    gst_object_unref(pipeline);
}
GST_END_TEST;

// Takes the expected text from the tool's own output instead of repeating it here, so element and
// tool cannot drift apart in wording.
GST_START_TEST(a_length_that_cuts_the_outro_off_warns_as_the_tool_does) {
    // The demo arranges intro and outro for 3 s; the outro would begin at 4 s.
    const ToolRun arrange = RunTool({"arrange", DemoPlaylist(), "--duration", "3"});
    fail_unless_equals_int(arrange.exitCode, 0);
    // The warning is expected as the last line of the arrangement. The prefix check below then
    // catches the case where another line stands there.
    const std::string toolWarning = Lines(arrange.out).back();
    const std::string prefix = "warning: ";
    // rfind with position 0 can only match at the very start, which makes it a test for a prefix.
    fail_unless(toolWarning.rfind(prefix, 0) == 0, "the tool does not warn: %s",
                toolWarning.c_str());
    struct Case {
        const char* duration;
        std::string warning;  // empty: none
    };
    // At 30 s the outro fits, so the second case proves that the warning is not simply posted
    // every time.
    const Case cases[] = {{"3000000000", toolWarning.substr(prefix.size())}, {"30000000000", ""}};
    for (const Case& c : cases) {
        GstElement* pipeline = gst_parse_launch(
            (Source(std::string("duration=") + c.duration) + " ! fakesink").c_str(), nullptr);
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        fail_unless_equals_int(gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND),
                               GST_STATE_CHANGE_SUCCESS);
        GstBus* bus = gst_element_get_bus(pipeline);
        // Taken while the pipeline is still in PAUSED: going to NULL empties a pipeline's bus and
        // would lose the message.
        GstMessage* warning = gst_bus_pop_filtered(bus, GST_MESSAGE_WARNING);
        std::string text;
        if (warning != nullptr) {
            GError* error = nullptr;
            gst_message_parse_warning(warning, &error, nullptr);
            // Copied into the string before the error that owns the text is freed.
            text = error->message;
            g_error_free(error);
            gst_message_unref(warning);
        }
        fail_unless(text == c.warning, "%s ns: warned \"%s\", expected \"%s\"", c.duration,
                    text.c_str(), c.warning.c_str());
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
}
GST_END_TEST;

GST_START_TEST(uris_name_the_playlist_and_its_lengths) {
    struct Valid {
        const char* uri;
        const char* location;
        guint64 duration;
        gint64 fade;
    };
    // Lengths in a URI are in seconds, fractions allowed, and become nanoseconds: 2.5 gives 2500
    // ms. A length left out reads as 0 and a fade left out as -1, which keeps it apart from
    // fade=0, a real setting. Percent escapes decode to the bytes of the path.
    const Valid valid[] = {
        {"luseamless:///music/demo.xml?duration=60&fade=5", "/music/demo.xml", 60 * GST_SECOND,
         5 * GST_SECOND},
        {"luseamless:///my%20music/d%C3%A9mo.xml", "/my music/d\xC3\xA9mo.xml", 0, -1},
        {"luseamless://localhost/demo.xml?fade=0", "/demo.xml", 0, 0},
        {"luseamless:///demo.xml?duration=2.5", "/demo.xml", 2500 * GST_MSECOND, -1},
    };
    for (const Valid& v : valid) {
        GstElement* src = gst_element_make_from_uri(GST_URI_SRC, v.uri, nullptr, nullptr);
        fail_unless(src != nullptr, "%s: no element", v.uri);
        gchar* location = nullptr;
        guint64 duration = 0;
        gint64 fade = 0;
        g_object_get(src, "location", &location, "duration", &duration, "fade", &fade, nullptr);
        fail_unless_equals_string(location, v.location);
        fail_unless_equals_uint64(duration, v.duration);
        fail_unless_equals_int64(fade, v.fade);
        g_free(location);
        gst_object_unref(src);
    }

    // Each entry breaks one rule: an unknown name, text that is no number, a negative length, a
    // unit after the number, a name given twice, a name without a value, a foreign host, a broken
    // escape, a fragment, no path, and a number too large for a double.
    const char* invalid[] = {
        "luseamless:///demo.xml?length=60",
        "luseamless:///demo.xml?duration=abc",
        "luseamless:///demo.xml?duration=-1",
        "luseamless:///demo.xml?fade=5s",
        "luseamless:///demo.xml?duration=1&duration=2",
        "luseamless:///demo.xml?duration",
        "luseamless://server/demo.xml",
        "luseamless:///bad%zz.xml",
        "luseamless:///demo.xml#start",
        "luseamless://",
        "luseamless:///demo.xml?duration=1e400",
    };
    GstElement* src = gst_element_factory_make("luseamlesssrc", nullptr);
    for (const char* uri : invalid) {
        // Declared inside the loop because an error pointer must be null when it is passed in.
        GError* error = nullptr;
        fail_if(gst_uri_handler_set_uri(GST_URI_HANDLER(src), uri, &error), "%s accepted", uri);
        // The reason has to quote the offending part, and the apostrophe stands for that. The null
        // test comes first, as the message can only be read from an error that exists.
        fail_unless(error != nullptr && error->domain == GST_URI_ERROR &&
                        std::string(error->message).find('\'') != std::string::npos,
                    "%s: no reason", uri);
        g_error_free(error);
    }

    // The cast to gint64 matters for the same reason as above: the fade is a signed 64-bit
    // property read from untyped arguments.
    g_object_set(src, "location", "/my music/demo.xml", "duration", 60 * GST_SECOND, "fade",
                 gint64{2500 * GST_MSECOND}, nullptr);
    gchar* uri = gst_uri_handler_get_uri(GST_URI_HANDLER(src));
    // The way back from properties to a URI: the space is escaped again while the slashes stay,
    // and 2500 ms is written as 2.5.
    fail_unless_equals_string(uri, "luseamless:///my%20music/demo.xml?duration=60&fade=2.5");
    g_free(uri);
    gst_object_unref(src);
}
GST_END_TEST;

GST_START_TEST(playbin_plays_a_uri_to_its_end) {
    gchar* path = g_uri_escape_string(DemoPlaylist().c_str(), "/", FALSE);
    const std::string uri = std::string("luseamless://") + path + "?duration=10&fade=2";
    g_free(path);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    fail_unless(playbin != nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    // Without the clock the ten seconds pass as fast as the data can be produced.
    g_object_set(sink, "sync", FALSE, nullptr);
    // The playbin takes over the new sink with this call, so the sink needs no release of its own
    // here.
    g_object_set(playbin, "uri", uri.c_str(), "audio-sink", sink, nullptr);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    GstMessage* end = WaitForEnd(playbin);
    fail_unless_equals_int(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
    gint64 position = 0;
    gint64 duration = 0;
    // Both are asked of the playbin, not of the element, so the answers have to travel through
    // everything that playbin puts between them. They come before NULL, where there is no stream
    // left to ask about.
    fail_unless(gst_element_query_position(playbin, GST_FORMAT_TIME, &position));
    fail_unless(gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration));
    fail_unless_equals_int64(position, 10 * GST_SECOND);
    fail_unless_equals_int64(duration, 10 * GST_SECOND);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
}
GST_END_TEST;

// Looks for what only repetition shows: threads that do not stop, a start that hangs now and then,
// and references that are never given back.
GST_START_TEST(null_to_playing_a_thousand_times) {
    GstElement* pipeline = gst_parse_launch(
        (Source("duration=5000000000 name=src") + " ! fakesink sync=false").c_str(), nullptr);
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    gpointer alive = src;
    // glib sets alive to null when the element is destroyed. The test's own reference is dropped
    // right after this, so that only the pipeline keeps the element alive.
    g_object_add_weak_pointer(G_OBJECT(src), &alive);
    gst_object_unref(src);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        // Each start must be complete before it is taken down again. Otherwise the loop would only
        // interrupt starts and never reach PLAYING for certain.
        fail_unless_equals_int(gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND),
                               GST_STATE_CHANGE_SUCCESS);
        fail_unless_equals_int(gst_element_set_state(pipeline, GST_STATE_NULL),
                               GST_STATE_CHANGE_SUCCESS);
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    fail_unless(error == nullptr, "an error while cycling");
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    // Only meaningful after the pipeline is released: a reference still held anywhere, for
    // instance by an unreleased pad or message, would keep the pointer set.
    fail_unless(alive == nullptr, "the element outlived its pipeline");
}
GST_END_TEST;

// Run alone under the leak checker (gstreamer.leak_check), which must report it: the tests are
// kept free of other libraries' leaks by what they load, never by hiding leaks from glib's
// allocator. The size is its mark.
GST_START_TEST(leaks_on_purpose) {
    // The pointer is dropped right after the check, so nothing can free the block and the test
    // itself still passes.
    fail_unless(g_malloc(12345) != nullptr);
}
GST_END_TEST;

// Registers the tests. One that is defined above but not added here is compiled and never run.
static Suite* LuSeamlessSrcSuite() {
    Suite* suite = suite_create("luseamlesssrc");
    // Each group runs in a child process of its own, whose leaks a leak checker reports as it
    // exits; sanitized builds take their time.
    const auto group = [suite](const char* name) {
        // The suite takes over the group, so the returned pointer is only for adding tests. The
        // limit of 300 s has to cover the slowest test, such as the thousand cycles.
        TCase* tcase = tcase_create(name);
        tcase_set_timeout(tcase, 300);
        suite_add_tcase(suite, tcase);
        return tcase;
    };
    TCase* output = group("output");
    tcase_add_test(output, wav_data_equals_the_tool_render);
    tcase_add_test(output, f32le_equals_the_engine_floats);
    tcase_add_test(output, buffers_are_stamped_from_the_sample_count);
    TCase* seeking = group("seeking");
    tcase_add_test(seeking, accurate_seeks_give_the_tool_render_from_there);
    tcase_add_test(seeking, seeks_with_a_stop_end_there);
    tcase_add_test(seeking, seeks_to_and_beyond_the_end_end_the_stream);
    tcase_add_test(seeking, seeks_from_the_end_count_back_from_it);
    tcase_add_test(seeking, seeks_in_samples_and_bytes_start_at_that_frame);
    TCase* formats = group("formats");
    tcase_add_test(formats, queries_answer_in_time_samples_and_bytes);
    tcase_add_test(formats, every_length_but_0_is_that_length);
    TCase* control = group("control");
    tcase_add_test(control, bad_input_posts_the_reason);
    tcase_add_test(control, properties_describe_the_loaded_playlist);
    tcase_add_test(control, a_length_that_cuts_the_outro_off_warns_as_the_tool_does);
    tcase_add_test(control, uris_name_the_playlist_and_its_lengths);
    tcase_add_test(control, playbin_plays_a_uri_to_its_end);
    TCase* lifecycle = group("lifecycle");
    tcase_add_test(lifecycle, null_to_playing_a_thousand_times);
    tcase_add_test(lifecycle, leaks_on_purpose);
    return suite;
}

int main(int argc, char** argv) {
    gst_check_init(&argc, &argv);
    // Comes after gst_check_init, since a plugin can be loaded only once GStreamer is initialised.
    // Without the plugin every test would fail for the same reason, so the run stops here.
    if (!LoadPlugin()) {
        return 1;
    }
    // It ends with gst_deinit, so that a leak checker sees only what leaked.
    return gst_check_run_suite(LuSeamlessSrcSuite(), "luseamlesssrc", __FILE__) != 0 ? 1 : 0;
}
