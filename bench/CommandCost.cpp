// Runs a command several times and prints, as one JSON object, its fastest and median wall
// time, its median CPU time (user + system) and the largest peak resident memory of any run
// (what GNU time reports as %M):
//   command_cost RUNS STDOUT_FILE -- PROGRAM ARGS...
// The command's standard output goes to STDOUT_FILE (e.g. /dev/null or a pipe's counter).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct RunCost {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKib = 0;
};

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One run; false when the command cannot start or does not exit with 0.
bool RunOnce(char** argv, const std::string& stdoutPath, RunCost& cost) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::cerr << argv[0] << ": " << std::strerror(spawned) << "\n";
        return false;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    cost.peakKib = usage.ru_maxrss;  // kibibytes on Linux
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::string(argv[3]) != "--") {
        std::cerr << "usage: command_cost RUNS STDOUT_FILE -- PROGRAM ARGS...\n";
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    long peakKib = 0;
    for (int i = 0; i < runs; ++i) {
        RunCost cost;
        if (!RunOnce(argv + 4, argv[2], cost)) {
            std::cerr << "command_cost: " << argv[4] << " failed\n";
            return 1;
        }
        seconds.push_back(cost.seconds);
        cpuSeconds.push_back(cost.cpuSeconds);
        peakKib = std::max(peakKib, cost.peakKib);
    }
    std::cout << "{\"runs\": " << runs
              << ", \"seconds_min\": " << *std::min_element(seconds.begin(), seconds.end())
              << ", \"seconds_median\": " << Median(seconds)
              << ", \"cpu_seconds_median\": " << Median(cpuSeconds)
              << ", \"peak_rss_kib\": " << peakKib << "}\n";
    return 0;
}
