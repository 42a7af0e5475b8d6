/*
 * Turns a luseamless URI into a path with optional lengths, and builds such a URI from them.
 * Parsing checks the scheme, fragment, host, path and parameters in that order, and the first
 * fault ends it with a text in why. The text is split at its delimiters before anything is
 * percent-decoded, so an escaped delimiter stays part of a name or path. After a failure parsed
 * may be partly filled.
 */
#include "PlaylistUri.h"

#include <gst/gst.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "ReferenceTime.h"

namespace {

// Percent-decoded text; false for a bad escape or an escaped NUL or slash.
bool Unescape(const std::string& text, std::string& decoded) {
    gchar* plain = g_uri_unescape_string(text.c_str(), "/");
    if (plain == nullptr) {
        return false;
    }
    decoded = plain;
    g_free(plain);
    return true;
}

// Seconds as a person writes them ("60", "2.5") to nanoseconds; false for anything else.
bool ReadSeconds(const std::string& text, std::int64_t& nanoseconds) {
    // g_ascii_strtod skips leading space and reads empty text as 0 without complaint, so both are
    // refused before it runs.
    if (text.empty() || g_ascii_isspace(text[0])) {
        return false;
    }
    char* end = nullptr;
    const double seconds = g_ascii_strtod(text.c_str(), &end);
    REFERENCE_TIME units = 0;
    // The end check refuses trailing text such as "60s"; the finite check refuses "inf" and "nan",
    // which g_ascii_strtod reads as numbers. The last condition keeps the multiplication below
    // within 64 bits.
    if (*end != '\0' || !std::isfinite(seconds) || seconds < 0.0 ||
        !SecondsToReferenceTime(seconds, units) ||
        units > std::numeric_limits<std::int64_t>::max() / kNanosecondsPerUnit) {
        return false;
    }
    nanoseconds = units * kNanosecondsPerUnit;
    return true;
}

// Splits at the first '='. An empty item, as after the last '&' in "duration=60&", has none and is
// refused.
bool ReadParameter(const std::string& item, PlaylistUri& parsed, std::string& why) {
    const std::size_t equals = item.find('=');
    std::string key;
    std::string value;
    if (equals == std::string::npos || !Unescape(item.substr(0, equals), key) ||
        !Unescape(item.substr(equals + 1), value)) {
        why = "'" + item + "' is not of the form name=seconds";
        return false;
    }
    const bool isDuration = key == "duration";
    if (!isDuration && key != "fade") {
        why = "unknown parameter '" + key + "': only duration and fade (in seconds) are known";
        return false;
    }
    // An optional tells a given 0 from nothing given, so "fade=0&fade=5" counts as twice.
    if (isDuration ? parsed.duration.has_value() : parsed.fade.has_value()) {
        why = key + " is given twice";
        return false;
    }
    std::int64_t nanoseconds = 0;
    if (!ReadSeconds(value, nanoseconds)) {
        why = key + "=" + value + " is not a length in seconds (such as 60 or 2.5)";
        return false;
    }
    if (isDuration) {
        parsed.duration = static_cast<std::uint64_t>(nanoseconds);
    } else {
        parsed.fade = nanoseconds;
    }
    return true;
}

// Whole nanoseconds as the shortest decimal seconds: 60000000000 as "60", 2500000000 as "2.5".
std::string SecondsText(std::uint64_t nanoseconds) {
    char text[48];
    std::snprintf(text, sizeof(text), "%llu.%09llu",
                  static_cast<unsigned long long>(nanoseconds / GST_SECOND),
                  static_cast<unsigned long long>(nanoseconds % GST_SECOND));
    std::string seconds = text;
    // Stripping stops at the point at the latest, so zeros before it survive: "60.000000000"
    // becomes "60." and then "60".
    seconds.erase(seconds.find_last_not_of('0') + 1);
    if (seconds.back() == '.') {
        seconds.pop_back();
    }
    return seconds;
}

}  // namespace

bool ParsePlaylistUri(const std::string& uri, PlaylistUri& parsed, std::string& why) {
    // Lengths from an earlier parse into the same object must not survive.
    parsed = PlaylistUri();
    const std::string prefix = std::string(kPlaylistUriScheme) + "://";
    if (g_ascii_strncasecmp(uri.c_str(), prefix.c_str(), prefix.size()) != 0) {
        why = "'" + uri + "' does not begin with " + prefix;
        return false;
    }
    const std::string rest = uri.substr(prefix.size());
    if (rest.find('#') != std::string::npos) {
        why = "'" + uri + "' has a fragment (#...), which a playlist URI cannot have";
        return false;
    }
    const std::size_t query = rest.find('?');
    const std::string hostAndPath = rest.substr(0, query);
    const std::size_t slash = hostAndPath.find('/');
    const std::string host = hostAndPath.substr(0, slash);
    if (!host.empty() && g_ascii_strcasecmp(host.c_str(), "localhost") != 0) {
        why = "'" + uri + "' names the host '" + host + "': only local playlists play (" + prefix +
              "/path/to/playlist.xml)";
        return false;
    }
    // The npos test has to come first: substr throws for a position past the end.
    if (slash == std::string::npos || !Unescape(hostAndPath.substr(slash), parsed.location) ||
        parsed.location == "/") {
        why = "'" + uri + "' names no playlist file (" + prefix + "/path/to/playlist.xml)";
        return false;
    }
    if (query == std::string::npos) {
        return true;
    }
    const std::string parameters = rest.substr(query + 1);
    std::size_t from = 0;
    // For "duration=60&fade=5" the first item ends at 11 and from becomes 12; the second finds no
    // '&', and substr cuts the oversized count to the rest. The <= lets an empty last item through
    // to be refused.
    while (from <= parameters.size()) {
        const std::size_t amp = parameters.find('&', from);
        const std::string item = parameters.substr(from, amp - from);
        if (!ReadParameter(item, parsed, why)) {
            why = "'" + uri + "': " + why;
            return false;
        }
        if (amp == std::string::npos) {
            break;
        }
        from = amp + 1;
    }
    return true;
}

std::string FormatPlaylistUri(const std::string& location, std::uint64_t duration,
                              std::int64_t fade) {
    // A relative location is resolved against the current directory.
    gchar* absolute = g_canonicalize_filename(location.c_str(), nullptr);
    gchar* escaped = g_uri_escape_string(absolute, "/", FALSE);
    std::string uri = std::string(kPlaylistUriScheme) + "://" + escaped;
    g_free(escaped);
    g_free(absolute);
    char separator = '?';
    if (duration > 0) {
        // std::string is needed here: a char added to a literal would only move the pointer.
        uri += separator + std::string("duration=") + SecondsText(duration);
        separator = '&';
    }
    if (fade >= 0) {
        uri += separator + std::string("fade=") + SecondsText(static_cast<std::uint64_t>(fade));
    }
    return uri;
}
