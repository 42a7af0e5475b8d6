#include "AacEncoderProcess.h"

#include <vector>

#include "ChildProcess.h"

namespace authoring {

namespace {

std::vector<std::string> EncoderArguments(const AacEncoderJob& job) {
    return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "f32le", "-ar",
            std::to_string(job.sampleRate), "-ac", std::to_string(job.channels), "-i", job.rawPath,
            "-c:a", "aac", "-b:a", std::to_string(job.bitrate),
            // Noise substitution draws on the decoder's random state, so a decoder started
            // after a seek would not reproduce straight play; without it, it does exactly.
            "-aac_pns", "0", "-f", "adts", job.adtsPath};
}

}  // namespace

bool RunAacEncoder(const AacEncoderJob& job, std::string& error) {
    return RunProcess(EncoderArguments(job), -1, job.logPath, error);
}

}  // namespace authoring
