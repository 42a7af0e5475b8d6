/*
 * Runs a source element into a fakesink and collects what arrives there, so that tests can compare
 * it with the tool's own rendering. Play owns one Capture and hands its address to two callbacks,
 * OnHandoff for buffers and OnEvent for events, which fill it while the pipeline streams. The main
 * path sets states, sends seeks and then waits on the bus through WaitForEnd, whose message Record
 * turns into the ending and error fields. The callbacks hold a bare pointer to the Capture, so the
 * pipeline has to reach NULL before Play returns.
 */
#include "SourcePipeline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TempFolder.h"
#include "ToolRunner.h"
#include "WavFiles.h"

// Last: it defines fail(), which the C++ library also names.
#include <gst/check/gstcheck.h>

namespace {

// Limits each single wait, not a whole run, so a stalled pipeline fails the test instead of
// hanging it.
constexpr GstClockTime kTimeout = 20 * GST_SECOND;

void OnHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    auto* capture = static_cast<Capture*>(data);
    GstMapInfo map;
    // The mapped bytes are valid only until the unmap, so they are copied out and map.size is read
    // before it.
    gst_buffer_map(buffer, &map, GST_MAP_READ);
    capture->data.insert(capture->data.end(), map.data, map.data + map.size);
    capture->buffers.push_back({GST_BUFFER_PTS(buffer), GST_BUFFER_DURATION(buffer),
                                GST_BUFFER_OFFSET(buffer), GST_BUFFER_OFFSET_END(buffer),
                                GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT), map.size});
    gst_buffer_unmap(buffer, &map);
}

GstPadProbeReturn OnEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* capture = static_cast<Capture*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        capture->events.clear();
    }
    capture->events.push_back(GST_EVENT_TYPE(event));
    // The parsed segment still belongs to the event, hence the copy. A later segment overwrites an
    // earlier one.
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        gst_segment_copy_into(segment, &capture->segment);
    }
    return GST_PAD_PROBE_OK;
}

// Finds the source by its role, since the caller's description need not name it. The caller owns
// the returned reference.
GstElement* FirstSource(GstElement* pipeline) {
    GstIterator* sources = gst_bin_iterate_sources(GST_BIN(pipeline));
    GValue first = G_VALUE_INIT;
    GstElement* source = nullptr;
    if (gst_iterator_next(sources, &first) == GST_ITERATOR_OK) {
        // The reference is duplicated before the unset drops the one held by the iterator's value.
        source = GST_ELEMENT(g_value_dup_object(&first));
        g_value_unset(&first);
    }
    gst_iterator_free(sources);
    fail_unless(source != nullptr, "no source in the pipeline");
    return source;
}

// With fromEnd, the unsigned start becomes a negative offset from the end: a start of 2 s is sent
// as -2 s with GST_SEEK_TYPE_END. Without a stop, the type NONE leaves the stop position as it is.
bool SendSeek(GstElement* element, const SeekRequest& seek) {
    const bool stops = GST_CLOCK_TIME_IS_VALID(seek.stop);
    const gint64 start = static_cast<gint64>(seek.start);
    return gst_element_seek(element, seek.rate, seek.format, seek.flags,
                            seek.fromEnd ? GST_SEEK_TYPE_END : GST_SEEK_TYPE_SET,
                            seek.fromEnd ? -start : start,
                            stops ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                            stops ? static_cast<gint64>(seek.stop) : GST_CLOCK_TIME_NONE);
}

}  // namespace

bool LoadPlugin() {
    GError* error = nullptr;
    GstPlugin* plugin = gst_plugin_load_file(LUSEAMLESS_GST_PLUGIN, &error);
    if (plugin == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", LUSEAMLESS_GST_PLUGIN, error->message);
        g_error_free(error);
        return false;
    }
    // Only this reference goes; the registry keeps the loaded plugin.
    gst_object_unref(plugin);
    return true;
}

std::string DemoPlaylist() {
    const char* source = std::getenv("LUSEAMLESS_SOURCE_DIR");
    // Checked first because a std::string cannot be built from a null pointer.
    fail_unless(source != nullptr, "LUSEAMLESS_SOURCE_DIR names no source tree");
    return std::string(source) + "/examples/demo/demo.xml";
}

// A trailing partial sample is dropped: 7 bytes give 3 values. The copy reads the bytes in the
// machine's own order, so the caps have to ask for that 16-bit format.
std::vector<std::int16_t> Capture::Pcm16() const {
    std::vector<std::int16_t> values(data.size() / sizeof(std::int16_t));
    std::memcpy(values.data(), data.data(), values.size() * sizeof(std::int16_t));
    return values;
}

std::vector<float> Capture::Floats() const {
    std::vector<float> values(data.size() / sizeof(float));
    std::memcpy(values.data(), data.data(), values.size() * sizeof(float));
    return values;
}

// Messages of other types are discarded while waiting. The caller must unref the one returned.
GstMessage* WaitForEnd(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, kTimeout,
                                   static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR |
                                                               GST_MESSAGE_SEGMENT_DONE));
    gst_object_unref(bus);
    fail_unless(message != nullptr, "the pipeline neither ended nor failed");
    return message;
}

namespace {

void Record(Capture& capture, GstMessage* message) {
    capture.ending = GST_MESSAGE_TYPE(message);
    if (capture.ending == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        capture.error = error->message;
        capture.errorDomain = error->domain;
        capture.errorCode = error->code;
        g_error_free(error);
    }
}

}  // namespace

Capture Play(const std::string& source, const std::string& caps,
             const std::vector<SeekRequest>& seeks) {
    Capture capture;
    // fakesink emits its handoff signal only with signal-handoffs on, and sync=false lets buffers
    // through without waiting for the clock.
    const std::string description =
        source + " ! " + caps + " ! fakesink name=sink signal-handoffs=true sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    fail_unless(pipeline != nullptr, "%s: %s", description.c_str(),
                error != nullptr ? error->message : "");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), &capture);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    // Attached before any state change, so the events sent ahead of the first buffer are seen too.
    gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnEvent, &capture, nullptr);
    gst_object_unref(sinkPad);
    GstElement* element = FirstSource(pipeline);

    gst_element_set_state(pipeline, GST_STATE_READY);
    for (const SeekRequest& seek : seeks) {
        if (seek.inReady) {
            // A refusal here fails the test at once, while a later seek's refusal is only noted in
            // seekAccepted.
            fail_unless(SendSeek(element, seek), "a seek in READY refused");
        }
    }
    // Going to PAUSED may finish asynchronously, so the second call waits for the preroll. If it
    // fails, the duration stays -1, PLAYING is skipped and the wait below picks up the posted
    // error.
    const bool prerolled =
        gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(pipeline, nullptr, nullptr, kTimeout) == GST_STATE_CHANGE_SUCCESS;
    if (prerolled) {
        gst_element_query_duration(pipeline, GST_FORMAT_TIME, &capture.duration);
        for (const SeekRequest& seek : seeks) {
            if (seek.inReady) {
                continue;
            }
            capture.seekAccepted = SendSeek(pipeline, seek);
            // Stopping here keeps a later seek from overwriting the refusal.
            if (!capture.seekAccepted) {
                break;
            }
            // A flushing seek makes the sink preroll again; the next seek or PLAYING waits for
            // that.
            gst_element_get_state(pipeline, nullptr, nullptr, kTimeout);
        }
    }
    // After a refused seek the stream plays on from where it stood, or has posted its error.
    if (prerolled) {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }
    GstMessage* end = WaitForEnd(pipeline);
    Record(capture, end);
    gst_message_unref(end);
    // Asked before the change to NULL, after which the source has no position to report.
    gst_element_query_position(element, GST_FORMAT_TIME, &capture.position);
    fail_unless_equals_int(gst_element_set_state(pipeline, GST_STATE_NULL),
                           GST_STATE_CHANGE_SUCCESS);
    gst_object_unref(element);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return capture;
}

std::vector<std::int16_t> Render(const std::vector<std::string>& arguments) {
    TempFolder folder;
    const std::string output = folder.File("render.wav");
    std::vector<std::string> command = {"render", DemoPlaylist(), "-o", output, "--quiet"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ToolRun run = RunTool(command);
    // Checked before the file is read, so a failed run is not mistaken for an unreadable result.
    fail_unless_equals_int(run.exitCode, 0);
    const Wav wav = ReadWav(output);
    fail_unless(wav.read, "cannot read %s", output.c_str());
    return wav.values;
}
