/*
 * Reads and writes playlist URIs. Reading checks the scheme, the fragment, the host and the path
 * in that order, then hands the query to ReadParameter item by item; the first failure ends it
 * with a fault and its words in why. The URI is cut at its raw delimiters before any part is
 * percent-decoded, so an escaped '?' or '&' stays part of the text. Writing goes the other way,
 * with EscapePath for the path and SecondsText for the lengths. Lengths pass through 100 ns units
 * in both directions.
 */
#include "PlaylistUri.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

#include "ReferenceTime.h"

namespace {

bool IsAsciiSpace(char c) {
    // A fixed ASCII list gives the same answer in every locale and takes bytes above 0x7F, which
    // std::isspace cannot be given as a negative char.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char AsciiLower(char c) {
    // Only A to Z change; bytes of multibyte characters pass through untouched.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = AsciiLower(c);
    // -1 marks a character that is no hex digit; 'F' is lowered to 'f' first and gives 15.
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Percent-decoded text; false for a bad escape or an escaped NUL or slash.
bool Unescape(const std::string& text, std::string& decoded) {
    decoded.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie inside the text, so a "%" or "%2" at its end counts as a bad
        // escape. The second digit is read only when the first is valid.
        const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low < 0) {
            return false;
        }
        // "%20" gives 2 * 16 + 0 = 32, a space.
        const char c = static_cast<char>(high * 16 + low);
        // A decoded NUL would end the path early in C functions, and a decoded slash would add a
        // folder step that the raw text did not show.
        if (c == '\0' || c == '/') {
            return false;
        }
        decoded += c;
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return true;
}

// Seconds as a person writes them ("60", "2.5") to nanoseconds; false for anything else.
bool ReadSeconds(const std::string& text, std::int64_t& nanoseconds) {
    if (text.empty() || IsAsciiSpace(text[0])) {
        return false;
    }
    // from_chars reads the C locale's numbers whatever the process's locale says.
    double seconds = 0.0;
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, seconds);
    REFERENCE_TIME units = 0;
    // from_chars stops at the first character it cannot use, so "60s" fails because read.ptr is
    // not at the end. It also accepts "inf" and "nan", which isfinite turns away. The last test
    // keeps the multiplication below from overflowing: at most 92233720368547758 units fit.
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(seconds) || seconds < 0.0 ||
        !SecondsToReferenceTime(seconds, units) ||
        units > std::numeric_limits<std::int64_t>::max() / kNanosecondsPerUnit) {
        return false;
    }
    // Going through whole units drops anything finer than 100 ns: "2.5" becomes 25000000 units and
    // then 2500000000 ns.
    nanoseconds = units * kNanosecondsPerUnit;
    return true;
}

bool ReadParameter(const std::string& item, PlaylistUri& parsed, std::string& why) {
    // The first '=' divides the item before decoding, so an escaped "%3D" stays within the name or
    // the value. An empty item, as in "a=1&&b=2", has no '=' and is refused here.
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
    // The optionals record what has been seen, so a second "duration=0" is caught even though its
    // value is 0.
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

// Nanoseconds as the shortest decimal seconds ("60", "2.5") that read back as the same unit.
std::string SecondsText(std::uint64_t nanoseconds) {
    std::string seconds =
        ExactSecondsText(static_cast<REFERENCE_TIME>(nanoseconds / kNanosecondsPerUnit));
    // The seven decimals always include a point, which stops the erasing before the whole seconds:
    // "60.0000000" becomes "60." and then "60", and "2.5000000" becomes "2.5".
    seconds.erase(seconds.find_last_not_of('0') + 1);
    if (seconds.back() == '.') {
        seconds.pop_back();
    }
    return seconds;
}

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// A path with slashes, every other byte but the unreserved ones percent-encoded. A Windows
// drive ("/C:") keeps its colon, as file: URIs write it.
std::string EscapePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    const bool drive = path.size() >= 3 && path[0] == '/' && path[2] == ':' &&
                       std::isalpha(static_cast<unsigned char>(path[1]));
    std::string escaped;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (IsUnreserved(c) || c == '/' || (drive && i == 2)) {
            escaped += c;
        } else {
            // As an unsigned value, a byte above 0x7F shifts to a valid index into kHex: 0xC3
            // gives 12 and 3, hence "%C3".
            const auto byte = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

}  // namespace

PlaylistUriFault ReadPlaylistUri(const std::string& uri, PlaylistUri& parsed, std::string& why) {
    // Clears lengths left from an earlier use, which ReadParameter would otherwise report as given
    // twice. After a fault, parsed may still hold the parts read before it.
    parsed = PlaylistUri();
    const std::string prefix = std::string(kPlaylistUriScheme) + "://";
    if (!EqualIgnoringAsciiCase(uri.substr(0, prefix.size()), prefix)) {
        why = "'" + uri + "' does not begin with " + prefix;
        return PlaylistUriFault::Form;
    }
    const std::string rest = uri.substr(prefix.size());
    // Only a raw '#' counts; "%23" in the path is a character of the file name.
    if (rest.find('#') != std::string::npos) {
        why = "'" + uri + "' has a fragment (#...), which a playlist URI cannot have";
        return PlaylistUriFault::Form;
    }
    // Without a '?' query is npos, and substr then takes the whole rest. The same holds for a
    // missing slash when the host is cut out below.
    const std::size_t query = rest.find('?');
    const std::string hostAndPath = rest.substr(0, query);
    const std::size_t slash = hostAndPath.find('/');
    const std::string host = hostAndPath.substr(0, slash);
    if (!host.empty() && !EqualIgnoringAsciiCase(host, "localhost")) {
        why = "'" + uri + "' names the host '" + host + "': only local playlists play (" + prefix +
              "/path/to/playlist.xml)";
        return PlaylistUriFault::Form;
    }
    // The path keeps its leading slash, and the root alone names no file. Unescape runs only once
    // a slash is known to exist, since substr would throw at npos.
    if (slash == std::string::npos || !Unescape(hostAndPath.substr(slash), parsed.location) ||
        parsed.location == "/") {
        why = "'" + uri + "' names no playlist file (" + prefix + "/path/to/playlist.xml)";
        return PlaylistUriFault::Form;
    }
    if (query == std::string::npos) {
        return PlaylistUriFault::None;
    }
    const std::string parameters = rest.substr(query + 1);
    std::size_t from = 0;
    // The bound is inclusive so that a last empty item is still read: both a bare "?" and a
    // trailing '&' are refused as not of the form name=seconds.
    while (from <= parameters.size()) {
        const std::size_t amp = parameters.find('&', from);
        const std::string item = parameters.substr(from, amp - from);
        if (!ReadParameter(item, parsed, why)) {
            why = "'" + uri + "': " + why;
            return PlaylistUriFault::Parameter;
        }
        if (amp == std::string::npos) {
            break;
        }
        from = amp + 1;
    }
    return PlaylistUriFault::None;
}

bool ParsePlaylistUri(const std::string& uri, PlaylistUri& parsed, std::string& why) {
    return ReadPlaylistUri(uri, parsed, why) == PlaylistUriFault::None;
}

std::string FormatPlaylistUri(const std::string& location, std::uint64_t duration,
                              std::int64_t fade) {
    // The path's own bytes on every system: UTF-8 on Windows, where a narrow path would be read
    // in the ANSI code page.
    std::string absolute = std::filesystem::absolute(std::filesystem::u8path(location))
                               .lexically_normal()
                               .generic_u8string();
    if (absolute.empty() || absolute[0] != '/') {
        absolute.insert(0, "/");
    }
    std::string uri = std::string(kPlaylistUriScheme) + "://" + EscapePath(absolute);
    char separator = '?';
    if (duration > 0) {
        // The std::string makes this a concatenation; a char added to a bare literal would move
        // the pointer instead.
        uri += separator + std::string("duration=") + SecondsText(duration);
        separator = '&';
    }
    // A fade of 0 is written because it switches the fade-out off, unlike a duration of 0, which
    // is left out as the default. After a duration the separator is '&', otherwise still '?'.
    if (fade >= 0) {
        uri += separator + std::string("fade=") + SecondsText(static_cast<std::uint64_t>(fade));
    }
    return uri;
}

std::string PlaylistUriLocalPath(const std::string& location) {
#ifdef _WIN32
    std::string path = location;
    // Drops the slash before a drive only; other paths keep theirs and just have their slashes
    // turned.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':') {
        path.erase(0, 1);
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
#else
    return location;
#endif
}
