#pragma once
// luseamless:///path/to/playlist.xml?duration=60&fade=5: a playlist and its lengths in seconds,
// as a person writes them, for applications that open media by URI. On Windows the path begins
// with its drive: luseamless:///C:/Music/calm.xml.

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* kPlaylistUriScheme = "luseamless";

struct PlaylistUri {
    std::string location;                   // the playlist's path, percent-decoded
    std::optional<std::uint64_t> duration;  // nanoseconds; 0 keeps the playlist's default
    std::optional<std::int64_t> fade;       // nanoseconds; 0 switches the fade-out off
};

// Why a URI is refused, for front ends that answer with a code of their own.
enum class PlaylistUriFault {
    None,
    Form,       // not a local luseamless: URI naming a file
    Parameter,  // a parameter that is unknown, given twice or not a length in seconds
};

// What is wrong with a URI of another form, with why in words for the user.
PlaylistUriFault ReadPlaylistUri(const std::string& uri, PlaylistUri& parsed, std::string& why);
// The same as a yes or no.
bool ParsePlaylistUri(const std::string& uri, PlaylistUri& parsed, std::string& why);

// The URI of location (made absolute) with a duration other than 0 and a fade other than -1.
// Each length is written so that reading it back gives the same 100 ns unit.
std::string FormatPlaylistUri(const std::string& location, std::uint64_t duration,
                              std::int64_t fade);

// A parsed location as a path of this system: on Windows /C:/Music/calm.xml is
// C:\Music\calm.xml; elsewhere the location itself.
std::string PlaylistUriLocalPath(const std::string& location);
