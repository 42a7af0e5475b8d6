/*
 * Wraps a playlist stream as a GStreamer push source: Start loads the piece, caps negotiation
 * picks 16-bit or float samples, DoSeek positions the stream and Create hands out buffers until
 * the segment ends. The properties and the URI handler write the same settings, of which Start
 * takes a copy, so they apply from the next load. The object lock guards these settings, the texts
 * shown as properties and the stream pointer. Segments are kept in time, so seeks in samples or
 * bytes are turned into times first. Stop deletes the stream and clears what came from the
 * playlist.
 */
#include "LuSeamlessSrc.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <string>

#include "FrameTimes.h"
#include "PlaylistStream.h"
#include "PlaylistUri.h"
#include "ReferenceTime.h"

GST_DEBUG_CATEGORY_STATIC(gst_luseamless_src_debug);
#define GST_CAT_DEFAULT gst_luseamless_src_debug

// GObject allocates this struct zero-filled and runs no C++ constructors, so the C++ objects are
// held by pointer, made in the instance init and Start and deleted in Stop and Finalize. The
// parent must stay the first member, because GObject casts between the two.
struct _GstLuSeamlessSrc {
    GstPushSrc parent;
    // Under the object lock: the settings, what the loaded playlist says for the properties, and
    // the sequence number of the latest seek, which the segment it starts carries. The length
    // is the base class's segment duration.
    PlaylistSettings* settings;
    // Owned copies that Describe makes, so that the properties can be read without the stream.
    // Null while stopped; title and author are also null when the playlist has no such entry.
    gchar* title;
    gchar* author;
    GstStructure* meta;
    // GST_SEQNUM_INVALID until a seek is accepted, and again after Stop.
    guint32 seekSeqnum;
    // Made by start and ended by stop; between them used only by the streaming thread (create,
    // do_seek, set_caps, which the stream lock keeps apart), and by get_caps and the queries for
    // its format, which never changes.
    PlaylistStream* stream;
};

namespace {
// Declared ahead because the type definition names it. The definition in turn has to precede the
// functions below, which use the parent class pointer it creates.
void InitUriHandler(gpointer iface, gpointer);
}  // namespace

G_DEFINE_TYPE_WITH_CODE(GstLuSeamlessSrc, gst_luseamless_src, GST_TYPE_PUSH_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, InitUriHandler))

namespace {

// GObject reserves property id 0, so the real ids start at 1.
enum {
    PROP_0,
    PROP_LOCATION,
    PROP_DURATION,
    PROP_FADE,
    PROP_TITLE,
    PROP_AUTHOR,
    PROP_META,
    PROP_BLOCKSIZE
};

// What the element can deliver before a playlist is known; GetCaps narrows this to one rate and
// one channel count after the load.
GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format = (string) { S16LE, F32LE }, "
                    "layout = (string) interleaved, rate = (int) [ 1, MAX ], "
                    "channels = (int) [ 1, MAX ]"));

GstLuSeamlessSrc* Self(gpointer object) {
    return GST_LUSEAMLESS_SRC(object);
}

// The message takes ownership of both strings, hence the duplicates. An empty debug text is passed
// as null, which means there is none.
void PostFailure(GstLuSeamlessSrc* self, const StreamFailure& failure) {
    gst_element_message_full(GST_ELEMENT(self), GST_MESSAGE_ERROR, failure.domain, failure.code,
                             g_strdup(failure.text.c_str()),
                             failure.debug.empty() ? nullptr : g_strdup(failure.debug.c_str()),
                             __FILE__, GST_FUNCTION, __LINE__);
}

// The settings are those of the playlist that the element loads on its way to PAUSED; in NULL
// and READY they may change, as filesrc's location may. Called with the object lock held.
bool Loaded(GstLuSeamlessSrc* self) {
    // The next state matters while READY to PAUSED is under way: the current state is still READY,
    // but Start may already have copied the settings. With no change pending the next state is
    // GST_STATE_VOID_PENDING, which compares below READY.
    return GST_STATE(self) > GST_STATE_READY || GST_STATE_NEXT(self) > GST_STATE_READY;
}

// Takes the object lock itself, so the caller must not hold it. The lock is released before the
// warning is posted, because posting a message takes it again and it is not recursive.
bool RefuseOnceLoaded(GstLuSeamlessSrc* self, const char* name) {
    GST_OBJECT_LOCK(self);
    const bool loaded = Loaded(self);
    GST_OBJECT_UNLOCK(self);
    if (loaded) {
        GST_DEBUG_OBJECT(self, "%s refused: the playlist is loaded", name);
        GST_ELEMENT_WARNING(self, RESOURCE, SETTINGS,
                            ("%s cannot change once the playlist is loaded (PAUSED and later); set "
                             "it in the NULL or READY state",
                             name),
                            (nullptr));
    }
    return loaded;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* property) {
    GstLuSeamlessSrc* self = Self(object);
    // The block size lives in the base class and can be set in every state, so it bypasses the
    // refusal that protects the playlist settings.
    if (id == PROP_BLOCKSIZE) {
        gst_base_src_set_blocksize(GST_BASE_SRC(self), g_value_get_uint(value));
        return;
    }
    // Checked before the state, so that an unknown id gets GObject's own warning and not a message
    // about the loaded playlist.
    if (id != PROP_LOCATION && id != PROP_DURATION && id != PROP_FADE) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
        return;
    }
    if (RefuseOnceLoaded(self, property->name)) {
        return;
    }
    GST_OBJECT_LOCK(self);
    if (id == PROP_LOCATION) {
        const gchar* location = g_value_get_string(value);
        // A std::string cannot be built from null. The empty string stands for no location, and
        // GetProperty and GetUri give it back as null.
        self->settings->location = location != nullptr ? location : "";
    } else if (id == PROP_DURATION) {
        self->settings->duration = g_value_get_uint64(value);
    } else {
        self->settings->fade = g_value_get_int64(value);
    }
    GST_OBJECT_UNLOCK(self);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* property) {
    GstLuSeamlessSrc* self = Self(object);
    if (id == PROP_BLOCKSIZE) {
        g_value_set_uint(value, gst_base_src_get_blocksize(GST_BASE_SRC(self)));
        return;
    }
    // Held until the value is filled: GValue copies the strings and the structure, so Describe may
    // free the originals as soon as the lock is released.
    GST_OBJECT_LOCK(self);
    switch (id) {
        case PROP_LOCATION:
            g_value_set_string(value, self->settings->location.empty()
                                          ? nullptr
                                          : self->settings->location.c_str());
            break;
        case PROP_DURATION:
            g_value_set_uint64(value, self->settings->duration);
            break;
        case PROP_FADE:
            g_value_set_int64(value, self->settings->fade);
            break;
        case PROP_TITLE:
            g_value_set_string(value, self->title);
            break;
        case PROP_AUTHOR:
            g_value_set_string(value, self->author);
            break;
        case PROP_META:
            g_value_set_boxed(value, self->meta);
            break;
        default:
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
            break;
    }
    GST_OBJECT_UNLOCK(self);
}

// Returns a new string that the caller frees with g_free, or null when the key is missing. An
// entry with empty text gives an empty string, not null.
gchar* MetaText(const ScalableAudioDocument& document, const char* key) {
    auto entry = document.MetaInfoTable.find(key);
    return entry != document.MetaInfoTable.end() ? g_strdup(entry->second.c_str()) : nullptr;
}

// What the queries and the read-only properties answer; empty while stopped. The segment's
// duration places seeks from the end and keeps a start beyond the end at the end.
void Describe(GstLuSeamlessSrc* self, const PlaylistStream* stream) {
    // Filled before the lock is taken, since this needs just the stream's document; the lock then
    // covers no more than the exchange of old values for new ones.
    GstStructure* meta = nullptr;
    if (stream != nullptr) {
        meta = gst_structure_new_empty("meta");
        for (const auto& [key, text] : stream->Document().MetaInfoTable) {
            gst_structure_set(meta, key.c_str(), G_TYPE_STRING, text.c_str(), nullptr);
        }
    }
    GST_OBJECT_LOCK(self);
    g_clear_pointer(&self->title, g_free);
    g_clear_pointer(&self->author, g_free);
    g_clear_pointer(&self->meta, gst_structure_free);
    GstSegment& segment = GST_BASE_SRC(self)->segment;
    // -1 is an unknown duration. It stays that way after Stop, so the length of the last piece
    // cannot limit later seeks.
    segment.duration = -1;
    if (stream != nullptr) {
        self->title = MetaText(stream->Document(), "Title");
        self->author = MetaText(stream->Document(), "Author");
        self->meta = meta;
        segment.duration = static_cast<gint64>(stream->Length());
    }
    GST_OBJECT_UNLOCK(self);
    // Notified after the unlock, because a handler may read the property at once, and GetProperty
    // takes the same lock.
    g_object_notify(G_OBJECT(self), "title");
    g_object_notify(G_OBJECT(self), "author");
    g_object_notify(G_OBJECT(self), "meta");
}

// The title and author as stream tags, for players that show them.
void SendTags(GstLuSeamlessSrc* self) {
    GstTagList* tags = gst_tag_list_new_empty();
    GST_OBJECT_LOCK(self);
    if (self->title != nullptr) {
        gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_TITLE, self->title, nullptr);
    }
    if (self->author != nullptr) {
        gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_ARTIST, self->author, nullptr);
    }
    GST_OBJECT_UNLOCK(self);
    // An empty list is released here. Otherwise the tag event takes over the list, and sending
    // hands on the event.
    if (gst_tag_list_is_empty(tags)) {
        gst_tag_list_unref(tags);
        return;
    }
    // The base class sends it downstream in the stream, after the segment.
    gst_element_send_event(GST_ELEMENT(self), gst_event_new_tag(tags));
}

// Loads from a copy of the settings, so that the object lock is not held while the document is
// read. FALSE makes the change to PAUSED fail; the stream is then already deleted and the reason
// posted.
gboolean Start(GstBaseSrc* base) {
    GstLuSeamlessSrc* self = Self(base);
    GST_OBJECT_LOCK(self);
    const PlaylistSettings settings = *self->settings;
    GST_OBJECT_UNLOCK(self);
    GST_INFO_OBJECT(self,
                    "loading %s for %" G_GUINT64_FORMAT
                    " ns (0: the playlist's default), fade %" G_GINT64_FORMAT
                    " ns (-1: the playlist's)",
                    settings.location.c_str(), settings.duration, settings.fade);
    auto* stream = new PlaylistStream();
    StreamFailure failure;
    if (!stream->Start(settings, failure)) {
        GST_INFO_OBJECT(self, "refused: %s", failure.text.c_str());
        delete stream;
        PostFailure(self, failure);
        return FALSE;
    }
    GST_INFO_OBJECT(self,
                    "playing %u channels at %u Hz; the piece ends at frame %" G_GUINT64_FORMAT
                    ", %" GST_TIME_FORMAT,
                    stream->Channels(), stream->Rate(), stream->EndFrame(),
                    GST_TIME_ARGS(stream->Length()));
    // Published under the lock and only once started, so that GetCaps and Shape, which may run on
    // other threads, find either no stream or one whose channels, rate and end are known.
    GST_OBJECT_LOCK(self);
    self->stream = stream;
    GST_OBJECT_UNLOCK(self);
    // Must come before SendTags, which reads the title and author that this call stores in the
    // element.
    Describe(self, stream);
    SendTags(self);
    // The tool warns the author in the same words.
    const std::string outro = stream->UnheardOutro();
    if (!outro.empty()) {
        GST_ELEMENT_WARNING(self, RESOURCE, SETTINGS, ("%s", outro.c_str()), (nullptr));
    }
    // Until now the length was unknown to the application; the message tells it to query the
    // duration again.
    gst_element_post_message(GST_ELEMENT(self), gst_message_new_duration_changed(GST_OBJECT(self)));
    return TRUE;
}

gboolean Stop(GstBaseSrc* base) {
    GstLuSeamlessSrc* self = Self(base);
    // The pointer is cleared under the lock before the stream is deleted. A query that found the
    // pointer under the same lock has finished with it by then, and a later one sees null and
    // answers as stopped.
    GST_OBJECT_LOCK(self);
    PlaylistStream* stream = self->stream;
    self->stream = nullptr;
    // Without this, an empty segment after the next load would carry the number of a seek from the
    // previous run.
    self->seekSeqnum = GST_SEQNUM_INVALID;
    GST_OBJECT_UNLOCK(self);
    delete stream;
    Describe(self, nullptr);
    return TRUE;
}

// The stream's own channels and rate once started, S16LE first so that a peer taking both
// gets the filter's values.
GstCaps* GetCaps(GstBaseSrc* base, GstCaps* filter) {
    GstLuSeamlessSrc* self = Self(base);
    GstCaps* caps = nullptr;
    // Held while the caps are built, since Stop could delete the stream as soon as the lock is
    // free.
    GST_OBJECT_LOCK(self);
    if (self->stream != nullptr) {
        const gint channels = static_cast<gint>(self->stream->Channels());
        caps = gst_caps_new_empty();
        for (GstAudioFormat format : {GST_AUDIO_FORMAT_S16LE, GST_AUDIO_FORMAT_F32LE}) {
            GstStructure* s = gst_structure_new(
                "audio/x-raw", "format", G_TYPE_STRING, gst_audio_format_to_string(format),
                "layout", G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT,
                static_cast<gint>(self->stream->Rate()), "channels", G_TYPE_INT, channels, nullptr);
            // Raw audio caps with more than two channels are invalid without a channel-mask; for
            // mono and stereo GStreamer assumes the usual layout.
            if (channels > 2) {
                // The decoder's channel order carries no positions.
                gst_structure_set(s, "channel-mask", GST_TYPE_BITMASK, guint64{0}, nullptr);
            }
            gst_caps_append_structure(caps, s);
        }
    }
    GST_OBJECT_UNLOCK(self);
    // Without a stream the channels and rate are open, so the pad template's ranges are the
    // answer.
    if (caps == nullptr) {
        caps = gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(base));
    }
    if (filter != nullptr) {
        // Intersecting in the filter's order lets the peer's preference decide between the two
        // formats. The result is a new reference, so the unfiltered caps are released.
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

// The element neither resamples nor remixes: channels and rate must equal the stream's, and just
// the sample format is negotiable. Refusing here makes the negotiation fail, which is better than
// samples that do not match their caps.
gboolean SetCaps(GstBaseSrc* base, GstCaps* caps) {
    GstLuSeamlessSrc* self = Self(base);
    GstAudioInfo info;
    if (self->stream == nullptr || !gst_audio_info_from_caps(&info, caps) ||
        static_cast<guint>(GST_AUDIO_INFO_CHANNELS(&info)) != self->stream->Channels() ||
        static_cast<guint>(GST_AUDIO_INFO_RATE(&info)) != self->stream->Rate()) {
        return FALSE;
    }
    const GstAudioFormat format = GST_AUDIO_INFO_FORMAT(&info);
    if (format != GST_AUDIO_FORMAT_S16LE && format != GST_AUDIO_FORMAT_F32LE) {
        return FALSE;
    }
    GST_DEBUG_OBJECT(self, "delivering %s", gst_audio_format_to_string(format));
    self->stream->DeliverFloats(format == GST_AUDIO_FORMAT_F32LE);
    return TRUE;
}

// Answered without looking at the stream; whether a particular seek is possible is decided by
// AcceptSeek, PrepareSeekSegment and DoSeek.
gboolean IsSeekable(GstBaseSrc*) {
    return TRUE;
}

// Backwards play is refused before anything is flushed, so the stream that was playing goes on
// untouched. Seeks reach the element through its pad (from the pipeline) or directly, in any
// state; both ways note the sequence number.
bool AcceptSeek(GstLuSeamlessSrc* self, GstEvent* event) {
    gdouble rate = 1.0;
    gst_event_parse_seek(event, &rate, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rate < 0.0) {
        GST_DEBUG_OBJECT(self, "refused: backwards play at rate %g", rate);
        return false;
    }
    GST_OBJECT_LOCK(self);
    // Stored before the base class handles the seek, so that the number is in place when the
    // streaming thread reaches the new segment and SendEmptySegment reads it.
    self->seekSeqnum = gst_event_get_seqnum(event);
    GST_OBJECT_UNLOCK(self);
    return true;
}

gboolean Event(GstBaseSrc* base, GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK && !AcceptSeek(Self(base), event)) {
        return FALSE;
    }
    return GST_BASE_SRC_CLASS(gst_luseamless_src_parent_class)->event(base, event);
}

gboolean SendEvent(GstElement* element, GstEvent* event) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK && !AcceptSeek(Self(element), event)) {
        // send_event owns the event it receives, so a refusal has to release it. Event above
        // merely borrows its event from the base class and must leave it alone.
        gst_event_unref(event);
        return FALSE;
    }
    return GST_ELEMENT_CLASS(gst_luseamless_src_parent_class)->send_event(element, event);
}

// Bytes of a frame in the negotiated format; 0 before the caps are set.
gint NegotiatedFrameBytes(GstBaseSrc* base) {
    GstCaps* caps = gst_pad_get_current_caps(GST_BASE_SRC_PAD(base));
    GstAudioInfo info;
    // info is filled in only when the parse succeeds, so it may be read only if known is true. The
    // caps are a reference of our own and can be released before that.
    const bool known = caps != nullptr && gst_audio_info_from_caps(&info, caps);
    if (caps != nullptr) {
        gst_caps_unref(caps);
    }
    // In stereo this is 4 bytes for S16LE and 8 for F32LE, so the same byte position names
    // different frames after a change of format.
    return known ? GST_AUDIO_INFO_BPF(&info) : 0;
}

// The stream's rate and end, 0 while stopped.
struct StreamShape {
    std::uint32_t rate = 0;
    std::uint64_t endFrame = 0;
};

// Copies both values under one lock, so that callers can go on calculating without the stream,
// which Stop may delete meanwhile. A rate of 0 tells them that nothing is loaded.
StreamShape Shape(GstLuSeamlessSrc* self) {
    StreamShape shape;
    GST_OBJECT_LOCK(self);
    if (self->stream != nullptr) {
        shape = {self->stream->Rate(), self->stream->EndFrame()};
    }
    GST_OBJECT_UNLOCK(self);
    return shape;
}

// A value in samples or bytes as frames; false for other formats, and for bytes before the
// format is negotiated.
bool ToFrames(GstBaseSrc* base, GstFormat format, gint64 value, std::uint64_t& frames) {
    // Has to precede the casts: a negative value would become a huge unsigned frame number.
    if (value < 0) {
        return false;
    }
    if (format == GST_FORMAT_DEFAULT) {
        frames = static_cast<std::uint64_t>(value);
        return true;
    }
    // One zero covers two refusals: a format that is neither samples nor bytes, and bytes before
    // the caps are set. It also keeps the division below from dividing by zero.
    const gint frameBytes = format == GST_FORMAT_BYTES ? NegotiatedFrameBytes(base) : 0;
    if (frameBytes == 0) {
        return false;
    }
    // A position inside a frame counts as that frame: with 4-byte frames, byte 10 is frame 2.
    frames = static_cast<std::uint64_t>(value) / static_cast<std::uint64_t>(frameBytes);
    return true;
}

// Between time, samples and bytes, as audiotestsrc and wavparse convert: a time names the
// frame whose stamp lies nearest, a frame its stamp.
bool Convert(GstBaseSrc* base, GstFormat from, gint64 value, GstFormat to, gint64& result) {
    // -1 means no value in GStreamer, for instance an unknown duration, and stays -1 in every
    // format. Since this comes before the look at the rate, it works while stopped as well.
    if (from == to || value == -1) {
        result = value;
        return true;
    }
    const std::uint32_t rate = Shape(Self(base)).rate;
    std::uint64_t frames = 0;
    if (rate == 0 || value < 0) {
        return false;
    }
    // Conversions pass through frames as the common unit. At 48000 Hz the time 20833 ns becomes
    // frame 1, though 20833 is the rounded-down stamp of 20833.3; in 16-bit stereo that is byte 4.
    // Converting frame 1 back gives 20833 again, so the round trip holds.
    if (from == GST_FORMAT_TIME) {
        frames = NearestFrame(static_cast<GstClockTime>(value), rate);
    } else if (!ToFrames(base, from, value, frames)) {
        return false;
    }
    if (to == GST_FORMAT_TIME) {
        result = static_cast<gint64>(FrameTime(frames, rate));
        return true;
    }
    if (to == GST_FORMAT_DEFAULT) {
        result = static_cast<gint64>(frames);
        return true;
    }
    const gint frameBytes = to == GST_FORMAT_BYTES ? NegotiatedFrameBytes(base) : 0;
    if (frameBytes == 0) {
        return false;
    }
    result = static_cast<gint64>(frames * static_cast<std::uint64_t>(frameBytes));
    return true;
}

// One end of a seek in samples or bytes as a time: a start at its frame, a stop after the
// frames before it; from the end, counted back from the piece's last frame, within the piece.
bool SeekEndToTime(GstBaseSrc* base, const StreamShape& shape, GstFormat format, bool isStart,
                   GstSeekType& type, gint64& value) {
    // An end that the seek leaves alone keeps its type and value, and gst_segment_do_seek then
    // keeps the segment's present one.
    if (type == GST_SEEK_TYPE_NONE) {
        return true;
    }
    std::uint64_t frame = 0;
    if (type == GST_SEEK_TYPE_END) {
        std::uint64_t back = 0;
        // Also called for offsets of 0 or more, whose result is not used below, because it rejects
        // formats that cannot be converted.
        if (!ToFrames(base, format, value < 0 ? -value : value, back)) {
            return false;
        }
        // With an end at frame 48000, an offset of -4800 samples gives frame 43200. The minimum
        // stops the unsigned subtraction from wrapping when the offset is longer than the piece,
        // which then gives frame 0. Positive offsets would lie beyond the piece and give its end.
        frame = value < 0 ? shape.endFrame - std::min(back, shape.endFrame) : shape.endFrame;
        // The position is absolute from here on; left as END, gst_segment_do_seek would add the
        // duration to it once more.
        type = GST_SEEK_TYPE_SET;
    } else if (!ToFrames(base, format, value, frame)) {
        return false;
    }
    frame = std::min(frame, shape.endFrame);
    // The two ends need different rounding. At 44100 Hz frame 3 begins at 68027.2 ns. As a stop,
    // the stamp 68027 is enough, because FramesBefore rounds up to 3 frames. As a start it would
    // fall in frame 2, so StartOfFrame gives 68100, the first 100 ns step inside frame 3.
    value = static_cast<gint64>(isStart ? StartOfFrame(frame, shape.rate)
                                        : FrameTime(frame, shape.rate));
    return true;
}

// Seeks in samples and bytes, which the base class would convert through the queries; a
// start's time must name its frame for the engine too.
gboolean PrepareSeekSegment(GstBaseSrc* base, GstEvent* event, GstSegment* segment) {
    gdouble rate = 1.0;
    GstFormat format = GST_FORMAT_UNDEFINED;
    GstSeekFlags flags = GST_SEEK_FLAG_NONE;
    GstSeekType startType = GST_SEEK_TYPE_NONE;
    GstSeekType stopType = GST_SEEK_TYPE_NONE;
    gint64 start = 0;
    gint64 stop = 0;
    gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType, &stop);
    // Seeks in time need no conversion, so the base class prepares them, including those that
    // arrive before the playlist is loaded.
    if (format == GST_FORMAT_TIME) {
        return GST_BASE_SRC_CLASS(gst_luseamless_src_parent_class)
            ->prepare_seek_segment(base, event, segment);
    }
    // Read once, so that start and stop are calculated with the same rate and end. While stopped
    // there is no rate to convert with, and a seek in samples or bytes is refused.
    const StreamShape shape = Shape(Self(base));
    if (shape.rate == 0 || !SeekEndToTime(base, shape, format, true, startType, start) ||
        !SeekEndToTime(base, shape, format, false, stopType, stop)) {
        GST_DEBUG_OBJECT(base, "refused: a seek in %s", gst_format_get_name(format));
        return FALSE;
    }
    GST_DEBUG_OBJECT(base,
                     "a seek in %s starts at %" GST_TIME_FORMAT ", stops at %" GST_TIME_FORMAT,
                     gst_format_get_name(format), GST_TIME_ARGS(start), GST_TIME_ARGS(stop));
    GST_OBJECT_LOCK(base);
    // gst_segment_do_seek limits both ends to the duration in the segment it is given, and that
    // segment may not carry one yet, so the length that Describe stored is copied in. The lock
    // guards the element's own segment; the one passed in belongs to the caller.
    segment->duration = base->segment.duration;
    GST_OBJECT_UNLOCK(base);
    return gst_segment_do_seek(segment, rate, GST_FORMAT_TIME, flags, startType,
                               static_cast<guint64>(start), stopType, static_cast<guint64>(stop),
                               nullptr);
}

gboolean DoSeek(GstBaseSrc* base, GstSegment* segment) {
    GstLuSeamlessSrc* self = Self(base);
    // What the stream's Seek relies on: a loaded piece, times and forward play. AcceptSeek has
    // turned down negative rates before, but the segment is checked here on its own.
    if (self->stream == nullptr || segment->format != GST_FORMAT_TIME || segment->rate < 0.0) {
        return FALSE;
    }
    GST_DEBUG_OBJECT(
        self,
        "segment %" GST_SEGMENT_FORMAT ": frames from %" G_GUINT64_FORMAT " of %" G_GUINT64_FORMAT,
        segment, FrameAt(segment->start, self->stream->Rate()), self->stream->EndFrame());
    StreamFailure failure;
    // The stop may be GST_CLOCK_TIME_NONE, when the segment has no end of its own; it is passed on
    // as it is.
    if (!self->stream->Seek(segment->start, segment->stop, failure)) {
        // The flush is done: refusing the seek now would leave the stream without a segment.
        // The error stops the pipeline, and the stream delivers nothing more.
        PostFailure(self, failure);
    }
    return TRUE;
}

// Position and duration in every format come from the base class through the conversion.
gboolean Query(GstBaseSrc* base, GstQuery* query) {
    // Conversions are answered here, because the base class does not know the frame size and rate.
    // Other queries go to the parent.
    if (GST_QUERY_TYPE(query) == GST_QUERY_CONVERT) {
        GstFormat from = GST_FORMAT_UNDEFINED;
        GstFormat to = GST_FORMAT_UNDEFINED;
        gint64 value = 0;
        gint64 result = 0;
        gst_query_parse_convert(query, &from, &value, &to, nullptr);
        if (!Convert(base, from, value, to, result)) {
            GST_LOG_OBJECT(base, "cannot convert %" G_GINT64_FORMAT " %s to %s", value,
                           gst_format_get_name(from), gst_format_get_name(to));
            return FALSE;
        }
        gst_query_set_convert(query, from, value, to, result);
        return TRUE;
    }
    return GST_BASE_SRC_CLASS(gst_luseamless_src_parent_class)->query(base, query);
}

// The base class sends a segment before the first buffer; one that holds none still goes
// downstream before the end of the stream.
void SendEmptySegment(GstLuSeamlessSrc* self) {
    // The segment is copied into the event under the lock that guards it. The event is pushed
    // after the unlock, since pushing runs downstream code that may query this element and need
    // the same lock.
    GST_OBJECT_LOCK(self);
    GstEvent* event = gst_event_new_segment(&GST_BASE_SRC(self)->segment);
    if (self->seekSeqnum != GST_SEQNUM_INVALID) {
        // With the seek's own number on the event, an application can match the segment to the
        // seek it sent.
        gst_event_set_seqnum(event, self->seekSeqnum);
    }
    GST_OBJECT_UNLOCK(self);
    GST_DEBUG_OBJECT(self, "the segment is empty: it ends where it starts");
    gst_pad_push_event(GST_BASE_SRC_PAD(self), event);
}

GstFlowReturn Create(GstPushSrc* push, GstBuffer** buffer) {
    GstLuSeamlessSrc* self = Self(push);
    if (self->stream == nullptr) {
        // Without a stream this ends the streaming quietly: the base class posts no error for
        // FLUSHING, as it does for GST_FLOW_ERROR.
        return GST_FLOW_FLUSHING;
    }
    StreamFailure failure;
    // Each outcome maps to one flow return. On GST_FLOW_EOS the base class ends the stream, or
    // posts segment-done when the seek asked for a segment, so neither has to be done here.
    switch (self->stream->Produce(*buffer, failure)) {
        case PlaylistStream::Next::Buffer:
            return GST_FLOW_OK;
        case PlaylistStream::Next::End:
            GST_DEBUG_OBJECT(self, "the stream ends");
            return GST_FLOW_EOS;
        case PlaylistStream::Next::EmptySegment:
            SendEmptySegment(self);
            // Returned after the segment event has been pushed, so that downstream sees the
            // segment before the end.
            return GST_FLOW_EOS;
        case PlaylistStream::Next::Failure:
            break;
    }
    // A failed seek has already said why.
    if (!failure.text.empty()) {
        PostFailure(self, failure);
    }
    // Stops the streaming task. The base class adds just a general flow error, so the specific
    // reason has to be posted before this.
    return GST_FLOW_ERROR;
}

void Finalize(GObject* object) {
    GstLuSeamlessSrc* self = Self(object);
    // Null if Stop has run or nothing was ever loaded, which delete accepts, as g_free does below.
    // gst_structure_free does not, hence the check on meta.
    delete self->stream;
    delete self->settings;
    g_free(self->title);
    g_free(self->author);
    if (self->meta != nullptr) {
        gst_structure_free(self->meta);
    }
    // Comes last, because the instance may not be touched once the parent has finalized it.
    G_OBJECT_CLASS(gst_luseamless_src_parent_class)->finalize(object);
}

// The URI handler: luseamless:///path/to/playlist.xml?duration=60&fade=5.

GstURIType UriType(GType) {
    return GST_URI_SRC;
}

const gchar* const* UriProtocols(GType) {
    // Static because the caller keeps using the list after the return; the null marks its end.
    static const gchar* const protocols[] = {kPlaylistUriScheme, nullptr};
    return protocols;
}

gchar* GetUri(GstURIHandler* handler) {
    GstLuSeamlessSrc* self = Self(handler);
    GST_OBJECT_LOCK(self);
    // Copied so that the URI is put together outside the lock. The caller owns the returned
    // string.
    const PlaylistSettings settings = *self->settings;
    GST_OBJECT_UNLOCK(self);
    if (settings.location.empty()) {
        return nullptr;
    }
    return g_strdup(FormatPlaylistUri(settings.location, settings.duration, settings.fade).c_str());
}

gboolean SetUri(GstURIHandler* handler, const gchar* uri, GError** error) {
    GstLuSeamlessSrc* self = Self(handler);
    PlaylistUri parsed;
    std::string why;
    // Parsed before the lock is taken and before anything is stored, so a malformed URI leaves the
    // settings as they were. Null is treated as an empty URI.
    if (!ParsePlaylistUri(uri != nullptr ? uri : "", parsed, why)) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "%s", why.c_str());
        return FALSE;
    }
    GST_OBJECT_LOCK(self);
    // Checked and stored under one lock, so that a state change cannot slip in between.
    const bool loaded = Loaded(self);
    if (!loaded) {
        self->settings->location = parsed.location;
        // A URI describes all three settings: a parameter it omits goes back to the playlist's
        // default. After a duration of 60 seconds, a URI without one sets 0, and a missing fade
        // sets -1.
        self->settings->duration = parsed.duration.value_or(0);
        self->settings->fade = parsed.fade.value_or(-1);
    }
    GST_OBJECT_UNLOCK(self);
    if (loaded) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_STATE,
                    "the URI cannot change once the element has left the NULL state");
        return FALSE;
    }
    // Sent after the unlock, and for all three names even when a value has stayed the same.
    for (const char* name : {"location", "duration", "fade"}) {
        g_object_notify(G_OBJECT(self), name);
    }
    return TRUE;
}

void InitUriHandler(gpointer iface, gpointer) {
    auto* handler = static_cast<GstURIHandlerInterface*>(iface);
    handler->get_type = UriType;
    handler->get_protocols = UriProtocols;
    handler->get_uri = GetUri;
    handler->set_uri = SetUri;
}

}  // namespace

static void gst_luseamless_src_class_init(GstLuSeamlessSrcClass* klass) {
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = SetProperty;
    objectClass->get_property = GetProperty;
    objectClass->finalize = Finalize;

    // GST_PARAM_MUTABLE_READY merely tells applications when a change is allowed; RefuseOnceLoaded
    // enforces it. The static strings flag spares GObject copies of the literals.
    const auto settable = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                   GST_PARAM_MUTABLE_READY);
    const auto readable = static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(
        objectClass, PROP_LOCATION,
        g_param_spec_string("location", "Location", "Path of the playlist document (XML)", nullptr,
                            settable));
    g_object_class_install_property(
        objectClass, PROP_DURATION,
        g_param_spec_uint64("duration", "Duration",
                            "Length of the piece in nanoseconds; 0 keeps the playlist's "
                            "DefaultDuration",
                            0, G_MAXUINT64, 0, settable));
    g_object_class_install_property(
        objectClass, PROP_FADE,
        g_param_spec_int64("fade", "Fade",
                           "Length of the fade-out that ends the piece, in nanoseconds; -1 keeps "
                           "the playlist's DefaultFadingDuration, 0 switches it off",
                           -1, G_MAXINT64, -1, settable));
    g_object_class_install_property(
        objectClass, PROP_TITLE,
        g_param_spec_string("title", "Title",
                            "The playlist's Title, once it is loaded (PAUSED and later)", nullptr,
                            readable));
    g_object_class_install_property(
        objectClass, PROP_AUTHOR,
        g_param_spec_string("author", "Author",
                            "The playlist's Author, once it is loaded (PAUSED and later)", nullptr,
                            readable));
    g_object_class_install_property(
        objectClass, PROP_META,
        g_param_spec_boxed("meta", "Meta-information",
                           "Every MetaInfo entry of the playlist as a string field, once it is "
                           "loaded (PAUSED and later)",
                           GST_TYPE_STRUCTURE, readable));
    // The base class's property, with its range and default, described as what it does here.
    const auto* blocksize =
        G_PARAM_SPEC_UINT(g_object_class_find_property(objectClass, "blocksize"));
    // Takes the place of the inherited property for this class, so accesses arrive in SetProperty
    // and GetProperty, which forward them to the base class. The inherited one has to be looked up
    // before this call, as afterwards the same name finds the new one.
    g_object_class_install_property(
        objectClass, PROP_BLOCKSIZE,
        g_param_spec_uint("blocksize", "Block size",
                          "Ignored: every buffer holds whole decoded blocks of the piece",
                          blocksize->minimum, blocksize->maximum, blocksize->default_value,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    elementClass->send_event = SendEvent;
    gst_element_class_add_static_pad_template(elementClass, &srcTemplate);
    gst_element_class_set_static_metadata(
        elementClass, "LuSeamless playlist source", "Source/Audio",
        "Plays a LuSeamless playlist: its AAC loops joined without gaps into a piece of the "
        "requested length, faded out and ending exactly on time",
        "LuSeamless");

    GstBaseSrcClass* baseClass = GST_BASE_SRC_CLASS(klass);
    baseClass->start = Start;
    baseClass->stop = Stop;
    baseClass->get_caps = GetCaps;
    baseClass->set_caps = SetCaps;
    baseClass->is_seekable = IsSeekable;
    baseClass->event = Event;
    baseClass->prepare_seek_segment = PrepareSeekSegment;
    baseClass->do_seek = DoSeek;
    baseClass->query = Query;
    // The push source's create takes no offset or length, which suits a stream that decides its
    // own buffer sizes.
    GST_PUSH_SRC_CLASS(klass)->create = Create;

    // Has to run before the first log call of an instance; class initialization precedes them all.
    GST_DEBUG_CATEGORY_INIT(gst_luseamless_src_debug, "luseamlesssrc", 0,
                            "LuSeamless playlist source: loading, format, seeks, the end");
}

static void gst_luseamless_src_init(GstLuSeamlessSrc* self) {
    // Made with the instance, since properties and the URI can be set and read before Start. It
    // lives until Finalize and so survives Stop, which lets the element load the same playlist
    // again.
    self->settings = new PlaylistSettings();
    self->seekSeqnum = GST_SEQNUM_INVALID;
    // The base class works in bytes unless told otherwise. DoSeek refuses segments that are not in
    // time, and the duration that Describe stores is in nanoseconds.
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}
