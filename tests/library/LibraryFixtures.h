#pragma once
// What the C library's tests share: a handle closed at the end of its scope, whole reads of a
// piece, the tool's render of the same piece and a copy of the demo to damage.

#include <cstdint>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "luseamless.h"

class Handle {
  public:
    Handle() = default;
    ~Handle() { luseamless_close(handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    luseamless** Out() { return &handle; }
    luseamless* Get() const { return handle; }
    const char* Error() const { return luseamless_error(handle); }

  private:
    luseamless* handle = nullptr;
};

// The committed demo playlist.
std::string DemoPlaylist();

// Copies the demo playlist and its sample files into folder; the playlist's path.
std::string CopyDemo(const TempFolder& folder);

// Opens playlist and applies the tool's render options -d, -f and -s (in seconds); fails the
// test on any status but LUSEAMLESS_OK.
void OpenAsRendered(Handle& piece, const std::string& playlist,
                    const std::vector<std::string>& options);

// Every frame from the piece's position on, read in reads of `frames` frames.
std::vector<std::int16_t> ReadAll(luseamless* piece, std::size_t frames);
std::vector<float> ReadAllFloats(luseamless* piece, std::size_t frames);

std::uint32_t Channels(luseamless* piece);

// The 16-bit values that `luseamless render playlist options...` writes.
std::vector<std::int16_t> ToolRender(const std::string& playlist,
                                     const std::vector<std::string>& options);

// Seconds from the command line in the library's units, rounded down as the tool does.
std::int64_t Units(const std::string& seconds);
