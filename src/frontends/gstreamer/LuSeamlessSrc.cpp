#include "LuSeamlessSrc.h"

#include <gst/audio/audio.h>

#include <string>

#include "FailureReasons.h"
#include "PlaylistStream.h"
#include "PlaylistUri.h"
#include "ReferenceTime.h"

struct _GstLuSeamlessSrc {
    GstPushSrc parent;
    // Under the object lock: the settings, and what the loaded playlist says for the queries.
    PlaylistSettings* settings;
    GstClockTime length;  // GST_CLOCK_TIME_NONE until started
    gchar* title;
    gchar* author;
    GstStructure* meta;
    // Made by start and ended by stop; between them used only by the streaming thread (create,
    // do_seek, set_caps, which the stream lock keeps apart) and by get_caps.
    PlaylistStream* stream;
};

namespace {
void InitUriHandler(gpointer iface, gpointer);
}  // namespace

G_DEFINE_TYPE_WITH_CODE(GstLuSeamlessSrc, gst_luseamless_src, GST_TYPE_PUSH_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, InitUriHandler))

namespace {

enum { PROP_0, PROP_LOCATION, PROP_DURATION, PROP_FADE, PROP_TITLE, PROP_AUTHOR, PROP_META };

GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format = (string) { S16LE, F32LE }, "
                    "layout = (string) interleaved, rate = (int) [ 1, MAX ], "
                    "channels = (int) [ 1, MAX ]"));

GstLuSeamlessSrc* Self(gpointer object) {
    return GST_LUSEAMLESS_SRC(object);
}

void PostFailure(GstLuSeamlessSrc* self, const StreamFailure& failure) {
    gst_element_message_full(GST_ELEMENT(self), GST_MESSAGE_ERROR, failure.domain, failure.code,
                             g_strdup(failure.text.c_str()), nullptr, __FILE__, GST_FUNCTION,
                             __LINE__);
}

// The settings are those of the playlist that the element loads when it leaves NULL. Called
// with the object lock held.
bool Loaded(GstLuSeamlessSrc* self) {
    return GST_STATE(self) != GST_STATE_NULL || self->stream != nullptr;
}

bool RefuseOnceLoaded(GstLuSeamlessSrc* self, const char* name) {
    GST_OBJECT_LOCK(self);
    const bool loaded = Loaded(self);
    GST_OBJECT_UNLOCK(self);
    if (loaded) {
        GST_ELEMENT_WARNING(self, RESOURCE, SETTINGS,
                            ("%s cannot change once the element has left the NULL state; set it "
                             "before the pipeline starts",
                             name),
                            (nullptr));
    }
    return loaded;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* property) {
    GstLuSeamlessSrc* self = Self(object);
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

gchar* MetaText(const ScalableAudioDocument& document, const char* key) {
    auto entry = document.MetaInfoTable.find(key);
    return entry != document.MetaInfoTable.end() ? g_strdup(entry->second.c_str()) : nullptr;
}

// What the queries and the read-only properties answer; empty while stopped.
void Describe(GstLuSeamlessSrc* self, const PlaylistStream* stream) {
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
    self->length = GST_CLOCK_TIME_NONE;
    if (stream != nullptr) {
        self->title = MetaText(stream->Document(), "Title");
        self->author = MetaText(stream->Document(), "Author");
        self->meta = meta;
        self->length = stream->Length();
    }
    GST_OBJECT_UNLOCK(self);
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
    if (gst_tag_list_is_empty(tags)) {
        gst_tag_list_unref(tags);
        return;
    }
    // The base class sends it downstream in the stream, after the segment.
    gst_element_send_event(GST_ELEMENT(self), gst_event_new_tag(tags));
}

gboolean Start(GstBaseSrc* base) {
    GstLuSeamlessSrc* self = Self(base);
    GST_OBJECT_LOCK(self);
    const PlaylistSettings settings = *self->settings;
    GST_OBJECT_UNLOCK(self);
    auto* stream = new PlaylistStream();
    StreamFailure failure;
    if (!stream->Start(settings, failure)) {
        delete stream;
        PostFailure(self, failure);
        return FALSE;
    }
    GST_OBJECT_LOCK(self);
    self->stream = stream;
    GST_OBJECT_UNLOCK(self);
    Describe(self, stream);
    SendTags(self);
    gst_element_post_message(GST_ELEMENT(self), gst_message_new_duration_changed(GST_OBJECT(self)));
    return TRUE;
}

gboolean Stop(GstBaseSrc* base) {
    GstLuSeamlessSrc* self = Self(base);
    GST_OBJECT_LOCK(self);
    PlaylistStream* stream = self->stream;
    self->stream = nullptr;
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
    GST_OBJECT_LOCK(self);
    if (self->stream != nullptr) {
        const gint channels = static_cast<gint>(self->stream->Channels());
        caps = gst_caps_new_empty();
        for (GstAudioFormat format : {GST_AUDIO_FORMAT_S16LE, GST_AUDIO_FORMAT_F32LE}) {
            GstStructure* s = gst_structure_new(
                "audio/x-raw", "format", G_TYPE_STRING, gst_audio_format_to_string(format),
                "layout", G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT,
                static_cast<gint>(self->stream->Rate()), "channels", G_TYPE_INT, channels, nullptr);
            if (channels > 2) {
                // The decoder's channel order carries no positions.
                gst_structure_set(s, "channel-mask", GST_TYPE_BITMASK, guint64{0}, nullptr);
            }
            gst_caps_append_structure(caps, s);
        }
    }
    GST_OBJECT_UNLOCK(self);
    if (caps == nullptr) {
        caps = gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(base));
    }
    if (filter != nullptr) {
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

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
    self->stream->DeliverFloats(format == GST_AUDIO_FORMAT_F32LE);
    return TRUE;
}

gboolean IsSeekable(GstBaseSrc*) {
    return TRUE;
}

// Seeks the piece cannot follow (backwards play, a start beyond the end) are refused before
// anything is flushed, so the stream that was playing goes on untouched.
gboolean Event(GstBaseSrc* base, GstEvent* event) {
    GstLuSeamlessSrc* self = Self(base);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
        gdouble rate = 1.0;
        GstFormat format = GST_FORMAT_UNDEFINED;
        GstSeekType startType = GST_SEEK_TYPE_NONE;
        gint64 start = 0;
        gst_event_parse_seek(event, &rate, &format, nullptr, &startType, &start, nullptr, nullptr);
        if (rate < 0.0) {
            return FALSE;
        }
        GST_OBJECT_LOCK(self);
        const GstClockTime length = self->length;
        GST_OBJECT_UNLOCK(self);
        if (format == GST_FORMAT_TIME && startType == GST_SEEK_TYPE_SET &&
            GST_CLOCK_TIME_IS_VALID(length) && start > static_cast<gint64>(length)) {
            PostFailure(self,
                        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_SEEK,
                         SeekBeyondEnd(start / kNanosecondsPerUnit,
                                       static_cast<REFERENCE_TIME>(length) / kNanosecondsPerUnit)});
            return FALSE;
        }
    }
    return GST_BASE_SRC_CLASS(gst_luseamless_src_parent_class)->event(base, event);
}

gboolean DoSeek(GstBaseSrc* base, GstSegment* segment) {
    GstLuSeamlessSrc* self = Self(base);
    if (self->stream == nullptr || segment->format != GST_FORMAT_TIME || segment->rate < 0.0) {
        return FALSE;
    }
    StreamFailure failure;
    if (!self->stream->Seek(segment->start, segment->stop, failure)) {
        // The flush is done: refusing the seek now would leave the stream without a segment.
        // The error stops the pipeline, and the stream delivers nothing more.
        PostFailure(self, failure);
    }
    return TRUE;
}

gboolean Query(GstBaseSrc* base, GstQuery* query) {
    GstLuSeamlessSrc* self = Self(base);
    if (GST_QUERY_TYPE(query) == GST_QUERY_DURATION) {
        GstFormat format = GST_FORMAT_UNDEFINED;
        gst_query_parse_duration(query, &format, nullptr);
        GST_OBJECT_LOCK(self);
        const GstClockTime length = self->length;
        GST_OBJECT_UNLOCK(self);
        if (format != GST_FORMAT_TIME || !GST_CLOCK_TIME_IS_VALID(length)) {
            return FALSE;
        }
        gst_query_set_duration(query, GST_FORMAT_TIME, static_cast<gint64>(length));
        return TRUE;
    }
    return GST_BASE_SRC_CLASS(gst_luseamless_src_parent_class)->query(base, query);
}

GstFlowReturn Create(GstPushSrc* push, GstBuffer** buffer) {
    GstLuSeamlessSrc* self = Self(push);
    if (self->stream == nullptr) {
        return GST_FLOW_FLUSHING;
    }
    StreamFailure failure;
    switch (self->stream->Produce(*buffer, failure)) {
        case PlaylistStream::Next::Buffer:
            return GST_FLOW_OK;
        case PlaylistStream::Next::End:
            return GST_FLOW_EOS;
        case PlaylistStream::Next::Failure:
            break;
    }
    // A failed seek has already said why.
    if (!failure.text.empty()) {
        PostFailure(self, failure);
    }
    return GST_FLOW_ERROR;
}

void Finalize(GObject* object) {
    GstLuSeamlessSrc* self = Self(object);
    delete self->stream;
    delete self->settings;
    g_free(self->title);
    g_free(self->author);
    if (self->meta != nullptr) {
        gst_structure_free(self->meta);
    }
    G_OBJECT_CLASS(gst_luseamless_src_parent_class)->finalize(object);
}

// The URI handler: luseamless:///path/to/playlist.xml?duration=60&fade=5.

GstURIType UriType(GType) {
    return GST_URI_SRC;
}

const gchar* const* UriProtocols(GType) {
    static const gchar* const protocols[] = {kPlaylistUriScheme, nullptr};
    return protocols;
}

gchar* GetUri(GstURIHandler* handler) {
    GstLuSeamlessSrc* self = Self(handler);
    GST_OBJECT_LOCK(self);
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
    if (!ParsePlaylistUri(uri != nullptr ? uri : "", parsed, why)) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "%s", why.c_str());
        return FALSE;
    }
    GST_OBJECT_LOCK(self);
    const bool loaded = Loaded(self);
    if (!loaded) {
        self->settings->location = parsed.location;
        self->settings->duration = parsed.duration.value_or(0);
        self->settings->fade = parsed.fade.value_or(-1);
    }
    GST_OBJECT_UNLOCK(self);
    if (loaded) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_STATE,
                    "the URI cannot change once the element has left the NULL state");
        return FALSE;
    }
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

    const auto settable = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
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

    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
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
    baseClass->do_seek = DoSeek;
    baseClass->query = Query;
    GST_PUSH_SRC_CLASS(klass)->create = Create;
}

static void gst_luseamless_src_init(GstLuSeamlessSrc* self) {
    self->settings = new PlaylistSettings();
    self->length = GST_CLOCK_TIME_NONE;
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}
