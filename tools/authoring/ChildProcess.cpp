/*
 * Starts a program with its standard streams redirected, waits for it and turns a failure into one
 * line of text. RunProcess drives the steps: Spawn launches the child, the caller's callback runs,
 * then the wait collects the exit status. The log path links both ends: the child's standard error
 * goes there, and FirstLine reads it back after a failure.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>

extern char** environ;

namespace authoring {

namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream log(path);
    std::string line;
    std::getline(log, line);
    return line;
}

int Spawn(const std::vector<std::string>& arguments, int outputFd, const std::string& logPath,
          pid_t& pid) {
    // The spawn call wants pointers to non-const characters, so argv points into these copies;
    // they must outlive the call and not grow once the pointers are taken.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& a : copies) {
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
        // The duplicate made by dup2 does not inherit close-on-exec, so the child keeps descriptor
        // 1 even when outputFd carries that flag.
        result = outputFd < 0
                     ? posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0)
                     : posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    }
    if (result == 0) {
        result = posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (result == 0) {
        // Returns an error number instead of setting errno, hence the strerror(result) in
        // RunProcess.
        result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

}  // namespace

bool RunProcess(const std::vector<std::string>& arguments, int outputFd, const std::string& logPath,
                std::string& error, const std::function<void()>& onStarted) {
    const std::string& program = arguments.at(0);
    pid_t pid = 0;
    if (int result = Spawn(arguments, outputFd, logPath, pid); result != 0) {
        error = "cannot run " + program + ": " + std::strerror(result);
        return false;
    }
    // A child blocked on a full pipe cannot exit, so draining must come before the wait.
    if (onStarted) {
        onStarted();
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs; only other errors give up.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "cannot wait for " + program + ": " + std::strerror(errno);
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return true;
    }
    if (WIFSIGNALED(status)) {
        error = program + " was killed by signal " + std::to_string(WTERMSIG(status));
    } else {
        error = program + " failed with exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (const std::string message = FirstLine(logPath); !message.empty()) {
        error += ": " + message;
    }
    return false;
}

}  // namespace authoring
