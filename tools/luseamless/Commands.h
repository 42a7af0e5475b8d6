#pragma once
// The tool's commands, each with the options its command line gives it. Each returns the exit
// code, or throws UsageError or CommandFailure.

#include <optional>
#include <string>
#include <vector>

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
    std::optional<double> fade;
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
    std::optional<std::string> before;  // files whose signal surrounds the content
    std::optional<std::string> after;
    std::optional<std::string> from;  // a range of the input as the content
};
int RunMakeSample(const MakeSampleOptions& options);

struct FindLoopsOptions {
    std::string track;
    std::size_t top = 5;
    double minLoop = 2.0;  // seconds
    double maxLoop = 0.0;  // seconds; 0: any
    bool json = false;
    std::string labels;     // label track of the best candidate; none when empty
    std::string plot;       // picture, .png or .svg; none when empty
    std::string writeTags;  // copy of the track with the best candidate's loop tags
};
int RunFindLoops(const FindLoopsOptions& options);

struct FitOptions {
    std::string track;
    std::string output;
    double duration = 0.0;
    std::optional<double> fade;
    std::optional<std::string> keep;  // folder for the sample files and playlist
    std::string bitrate = "192k";
    bool quiet = false;
};
int RunFit(const FitOptions& options);

struct SplitOptions {
    std::string source;
    std::string folder;
    std::optional<std::string> intro;  // START:END
    std::optional<std::string> outro;
    std::vector<std::string> loops;  // NAME=START:END
    std::optional<std::string> labels;
    bool autoLoop = false;  // the loop from the track's tags or find-loops' best candidate
    std::vector<std::string> sequences;  // NAME,NAME,...
    std::optional<double> duration;
    std::optional<double> fade;
    std::string playlist = "playlist.xml";
    std::string bitrate = "192k";
};
int RunSplit(const SplitOptions& options);
