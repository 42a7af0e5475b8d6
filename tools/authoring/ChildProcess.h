#pragma once
// Runs a program as a child process from an argument vector, never through a shell.

#include <functional>
#include <string>
#include <vector>

namespace authoring {

// Runs arguments[0] (looked up on PATH) with standard input on /dev/null, standard output to
// outputFd (or /dev/null when it is -1) and standard error into logPath. True when it exited
// with 0; otherwise false with one line in error, naming the program and the log's first line.
// With outputFd a pipe, onStarted runs after the spawn and before the wait, to drain it.
bool RunProcess(const std::vector<std::string>& arguments, int outputFd, const std::string& logPath,
                std::string& error, const std::function<void()>& onStarted = {});

}  // namespace authoring
