#include "AacEncoderProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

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

std::string FirstLine(const std::string& path) {
    std::ifstream log(path);
    std::string line;
    std::getline(log, line);
    return line;
}

// Spawns the encoder with stdin and stdout on /dev/null and stderr into the log.
int Spawn(const AacEncoderJob& job, pid_t& pid) {
    std::vector<std::string> arguments = EncoderArguments(job);
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    int result = posix_spawn_file_actions_init(&actions);
    if (result != 0) {
        return result;
    }
    result = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (result == 0) {
        result = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (result == 0) {
        result = posix_spawn_file_actions_addopen(&actions, 2, job.logPath.c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (result == 0) {
        result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

}  // namespace

bool RunAacEncoder(const AacEncoderJob& job, std::string& error) {
    pid_t pid = 0;
    if (int result = Spawn(job, pid); result != 0) {
        error = std::string("cannot run ffmpeg: ") + std::strerror(result);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return true;
    }
    std::string message = FirstLine(job.logPath);
    if (WIFSIGNALED(status)) {
        error = "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
    } else {
        error = "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (!message.empty()) {
        error += ": " + message;
    }
    return false;
}

}  // namespace authoring
