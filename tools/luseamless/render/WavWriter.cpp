/*
 * Samples go through libsndfile either straight into the named file or, when the path is "-", into
 * a temporary file that Finish copies to standard output. The constructor opens the target, Write
 * appends frames, and Finish has to be called once after the last Write. A non-null file pointer
 * means the output is incomplete: Finish clears it, and a destructor that still finds it set
 * closes and deletes the named file.
 */
#include "WavWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ToolErrors.h"

WavWriter::WavWriter(const std::string& outputPath, unsigned channels, unsigned sampleRate)
    : path(outputPath), toStandardOutput(outputPath == "-") {
    SF_INFO info{};
    info.channels = static_cast<int>(channels);
    info.samplerate = static_cast<int>(sampleRate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (toStandardOutput) {
        // A WAV header states the data's length, so libsndfile cannot write one into a pipe:
        // the file is made aside and copied out when complete.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "luseamless-XXXXXX").string();
        scratch = mkstemp(pattern.data());
        if (scratch < 0) {
            throw CommandFailure(std::string("cannot make a temporary file: ") +
                                 std::strerror(errno));
        }
        // The name goes at once, but the data lives as long as the descriptor, so the system
        // reclaims it however the process ends.
        unlink(pattern.c_str());
        // SF_FALSE leaves the descriptor with this class: sf_close does not close it, and the copy
        // can still read from it.
        file = sf_open_fd(scratch, SFM_WRITE, &info, SF_FALSE);
    } else {
        file = sf_open(path.c_str(), SFM_WRITE, &info);
    }
    if (file == nullptr) {
        const std::string reason = sf_strerror(nullptr);
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        if (scratch >= 0) {
            close(scratch);
        }
        throw CommandFailure("cannot write " + path + ": " + reason);
    }
}

WavWriter::~WavWriter() {
    if (file != nullptr) {
        sf_close(file);
        if (!toStandardOutput) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    if (scratch >= 0) {
        close(scratch);
    }
}

void WavWriter::Fail(const std::string& what) {
    throw CommandFailure("cannot write " +
                         (toStandardOutput ? std::string("to standard output") : path) + ": " +
                         what);
}

void WavWriter::Write(const std::int16_t* values, std::int64_t frames) {
    if (sf_writef_short(file, values, frames) != frames) {
        Fail(sf_strerror(file));
    }
}

void WavWriter::Finish() {
    SNDFILE* finished = file;
    // Cleared before the close, so that the destructor neither closes the handle again nor removes
    // a finished file.
    file = nullptr;
    if (sf_close(finished) != 0) {
        if (!toStandardOutput) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        Fail("the file could not be completed");
    }
    if (toStandardOutput) {
        CopyScratchToStandardOutput();
    }
}

void WavWriter::CopyScratchToStandardOutput() {
    // The descriptor stands wherever libsndfile left it, so the copy rewinds to the header first.
    if (lseek(scratch, 0, SEEK_SET) != 0) {
        Fail(std::strerror(errno));
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = read(scratch, buffer.data(), buffer.size());
        if (n == 0) {
            return;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(std::strerror(errno));
        }
        // write may take fewer bytes than offered, as pipes often do; the loop sends the rest from
        // where it stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written =
                write(STDOUT_FILENO, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                Fail(std::strerror(errno));
            }
            done += written;
        }
    }
}
