#pragma once
// luseamless:///path/to/playlist.xml?duration=60&fade=5: a playlist and its lengths in seconds,
// as a person writes them, for applications that open media by URI.

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* kPlaylistUriScheme = "luseamless";

struct PlaylistUri {
    std::string location;                   // the playlist's path, percent-decoded
    std::optional<std::uint64_t> duration;  // nanoseconds; 0 keeps the playlist's default
    std::optional<std::int64_t> fade;       // nanoseconds; 0 switches the fade-out off
};

// False, with why in words for the user, for a URI of another form.
bool ParsePlaylistUri(const std::string& uri, PlaylistUri& parsed, std::string& why);

// The URI of location (made absolute) with a duration other than 0 and a fade other than -1.
std::string FormatPlaylistUri(const std::string& location, std::uint64_t duration,
                              std::int64_t fade);
