#include "FfmpegDecoding.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ChildProcess.h"
#include "ScratchFolder.h"

namespace authoring {

namespace {

std::vector<std::string> DecoderArguments(const std::string& path) {
    // "file:" keeps a name such as "-x", "pipe:1" or "http://..." a plain file name, and the
    // whitelist keeps playlists and references inside the file from opening anything else.
    return {"ffmpeg",    "-nostdin", "-hide_banner", "-loglevel", "error", "-protocol_whitelist",
            "file",      "-i",       "file:" + path, "-map",      "0:a:0", "-c:a",
            "pcm_f32le", "-f",       "wav",          "pipe:1"};
}

// Reads fd to its end into bytes; 0 or the errno of a failed read.
int ReadToEnd(int fd, std::vector<unsigned char>& bytes) {
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

}  // namespace

bool DecodeToWav(const std::string& path, std::vector<unsigned char>& wav, std::string& error) {
    ScratchFolder scratch;
    if (!scratch.Made()) {
        error = "cannot make a temporary folder";
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    wav.clear();
    int readError = 0;
    bool writeEndOpen = true;
    const bool ran =
        RunProcess(DecoderArguments(path), fds[1], scratch.File("decoder.log"), error, [&] {
            // Our copy of the write end must go, or the pipe never ends.
            close(fds[1]);
            writeEndOpen = false;
            readError = ReadToEnd(fds[0], wav);
        });
    if (writeEndOpen) {
        close(fds[1]);
    }
    close(fds[0]);
    if (!ran) {
        return false;
    }
    if (readError != 0) {
        error = std::string("cannot read ffmpeg's output: ") + std::strerror(readError);
        return false;
    }
    return true;
}

}  // namespace authoring
