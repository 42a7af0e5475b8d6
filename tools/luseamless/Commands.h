#pragma once
// The tool's commands, each with the options its command line gives it. Each returns the exit
// code, or throws UsageError or CommandFailure.

#include <optional>
#include <string>

struct RenderOptions {
    std::string playlist;
    std::string output;
    double duration = 0.0;
    std::optional<double> fade;
    std::optional<double> start;
    bool quiet = false;
};
int RunRender(const RenderOptions& options);

struct ArrangeOptions {
    std::string playlist;
    double duration = 0.0;
    bool json = false;
    std::string plot;  // picture file, .png or .svg; none when empty
    std::string plotSize = "1600x400";
};
int RunArrange(const ArrangeOptions& options);

struct InfoOptions {
    std::string playlist;
    bool json = false;
};
int RunInfo(const InfoOptions& options);

struct CheckOptions {
    std::string playlist;
};
int RunCheck(const CheckOptions& options);

struct MakeSampleOptions {
    std::string input;
    std::string output;
    std::string bitrate = "192k";
};
int RunMakeSample(const MakeSampleOptions& options);
