// luseamless: renders playlists with the filter's own engine, shows their arrangement and
// contents, checks them, makes their sample files and cuts whole tracks into playlists.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "Commands.h"
#include "ToolErrors.h"

namespace {

// For a wrong command line or a UsageError; kFailureExit is for a command that started and failed.
// Success is 0, so scripts can tell the three apart.
constexpr int kUsageExit = 2;
constexpr int kFailureExit = 1;

// CLI11 keeps a reference to playlist and fills it during parsing, so the string must live until
// then. The same holds for the option structs passed to the functions below.
void AddPlaylist(CLI::App& command, std::string& playlist) {
    command.add_option("PLAYLIST", playlist, "playlist document (XML)")->required();
}

// The optional stays empty when the option is not given, so a command can tell that from an
// explicit 0. split and fit declare their own --fade because their help names other defaults.
void AddFade(CLI::App& command, std::optional<double>& fade) {
    command.add_option("-f,--fade", fade, "length of the fade-out in seconds; 0 switches it off");
}

// Registers the command and binds its options to o. The returned pointer, owned by app, is what
// main asks after parsing whether this command was given; the other Add functions follow the same
// pattern.
CLI::App* AddRender(CLI::App& app, RenderOptions& o) {
    CLI::App* c = app.add_subcommand(
        "render", "Write the 16-bit PCM the filter delivers for a playlist to a WAV file");
    AddPlaylist(*c, o.playlist);
    c->add_option("-o,--output", o.output, "WAV file to write, - for standard output")->required();
    c->add_option("-d,--duration", o.duration,
                  "length of the piece in seconds; 0 or less keeps the playlist's default");
    AddFade(*c, o.fade);
    c->add_option("-s,--start", o.start, "write the piece from this time on, in seconds");
    c->add_flag("--quiet", o.quiet, "no progress bar");
    c->footer("Example: luseamless render demo.xml -o demo.wav --duration 60 --fade 5");
    return c;
}

CLI::App* AddArrange(CLI::App& app, ArrangeOptions& o) {
    CLI::App* c = app.add_subcommand("arrange", "Show the play list arranged for a length");
    AddPlaylist(*c, o.playlist);
    c->add_option("-d,--duration", o.duration,
                  "length in seconds; 0 or less keeps the playlist's default");
    AddFade(*c, o.fade);
    c->add_flag("--json", o.json, "one JSON object, times in 100 ns units");
    // Kept so that --plot-size can name it in needs: a size without --plot is then refused as a
    // parse error.
    CLI::Option* plot = c->add_option(
        "--plot", o.plot, "also draw the arranged piece, rendered, into a .png or .svg file");
    c->add_option("--plot-size", o.plotSize, "the picture's WIDTHxHEIGHT in pixels")
        ->capture_default_str()
        ->needs(plot);
    c->footer("Example: luseamless arrange demo.xml --duration 60 --fade 5 --plot demo.png");
    return c;
}

CLI::App* AddInfo(CLI::App& app, InfoOptions& o) {
    CLI::App* c = app.add_subcommand(
        "info", "Show a playlist's meta-information, samples, sequences and stream format");
    AddPlaylist(*c, o.playlist);
    c->add_flag("--json", o.json, "one JSON object, sample times in 100 ns units");
    c->footer("Example: luseamless info demo.xml --json");
    return c;
}

CLI::App* AddCheck(CLI::App& app, CheckOptions& o) {
    CLI::App* c = app.add_subcommand(
        "check", "Report everything that makes the filter refuse or misplay a playlist");
    AddPlaylist(*c, o.playlist);
    c->footer("Example: luseamless check demo.xml");
    return c;
}

// Shared by the commands that take audio, so that their help agrees. It is a plain pointer, so one
// side of each + below has to be a std::string.
constexpr const char* kAudioFiles =
    "WAV, FLAC, Ogg, MP3 or AIFF file, or any other that ffmpeg decodes";
constexpr const char* kBitrateHelp = "AAC bit rate, such as 128k or 192000";

CLI::App* AddMakeSample(CLI::App& app, MakeSampleOptions& o) {
    CLI::App* c = app.add_subcommand(
        "make-sample", "Encode audio into a sample file that plays exactly its samples");
    c->add_option("IN", o.input, std::string("audio to encode: ") + kAudioFiles)->required();
    c->add_option("-o,--output", o.output, "sample file (ADTS) to write")->required();
    c->add_option("--bitrate", o.bitrate, kBitrateHelp)->capture_default_str();
    // Bound as plain text: parsing does not look into START:END, so a malformed range still
    // reaches RunMakeSample.
    c->add_option("--from", o.from,
                  "encode only START:END of IN (seconds, or sample frames as 273263f), with "
                  "IN's signal around it as the encoder's context");
    c->add_option("--before", o.before, "audio that plays before IN, as the encoder's context");
    c->add_option("--after", o.after, "audio that plays after IN, as the encoder's context");
    c->footer("Example: luseamless make-sample track.flac --from 6.196:14.5 -o loop.aac");
    return c;
}

// Only the source and the folder are required here. The segments can come from --intro, --loop and
// --outro, from --labels or from --auto, and the parser neither demands one of these nor refuses a
// mix, so RunSplit receives whatever combination was given.
CLI::App* AddSplit(CLI::App& app, SplitOptions& o) {
    CLI::App* c =
        app.add_subcommand("split", "Cut a whole track into sample files and write their playlist");
    c->add_option("SOURCE", o.source, std::string("the track: ") + kAudioFiles)->required();
    c->add_option("-o,--output", o.folder, "folder for the sample files and the playlist")
        ->required();
    c->add_option("--intro", o.intro,
                  "the intro, START:END in seconds (6.196) or sample frames (273263f)");
    c->add_option("--outro", o.outro, "the outro, START:END");
    c->add_option("--loop", o.loops, "a loop, NAME=START:END; repeat for more");
    c->add_option("--labels", o.labels,
                  "the segments from a label track (start<TAB>end<TAB>name lines, seconds): "
                  "intro, outro, every other name a loop");
    c->add_flag("--auto", o.autoLoop,
                "the loop from the track's loop tags, or else the best one find-loops finds, "
                "with the intro before it and the track's ending after it");
    // Bound to a vector, so each use adds an entry. No delimiter is set, so a comma does not split
    // the value: --sequence a,b --sequence a gives two entries, "a,b" and "a".
    c->add_option("--sequence", o.sequences,
                  "a sequence, NAME,NAME,...; repeat for more (default: the loops in time "
                  "order)");
    c->add_option("--duration", o.duration,
                  "the playlist's default length in seconds (default: the track's)");
    c->add_option("--fade", o.fade, "the playlist's default fade-out in seconds (default: 4)");
    c->add_option("--playlist", o.playlist, "the playlist's file name in the folder")
        ->capture_default_str();
    c->add_option("--bitrate", o.bitrate, kBitrateHelp)->capture_default_str();
    c->footer(
        "Example: luseamless split track.ogg -o piece --intro 0:6.196 --loop a=6.196:20.5 "
        "--loop b=20.5:31 --outro 31:38.2 --sequence a,b --sequence a");
    return c;
}

// Only the track is required; the other options start from the defaults in FindLoopsOptions. An
// empty labels, plot or writeTags means that no such file is wanted.
CLI::App* AddFindLoops(CLI::App& app, FindLoopsOptions& o) {
    CLI::App* c = app.add_subcommand(
        "find-loops", "Find where a whole track loops: ranked loop points, scored at the seam");
    c->add_option("TRACK", o.track, std::string("the track: ") + kAudioFiles)->required();
    c->add_option("--top", o.top, "how many candidates to list")->capture_default_str();
    c->add_option("--min-loop", o.minLoop, "shortest loop in seconds")->capture_default_str();
    c->add_option("--max-loop", o.maxLoop, "longest loop in seconds; 0 for any")
        ->capture_default_str();
    c->add_flag("--json", o.json, "one JSON object, positions in sample frames");
    c->add_option("--labels", o.labels,
                  "write the best candidate as a label track that split --labels reads");
    c->add_option("--plot", o.plot, "draw the track and its candidates into a .png or .svg file");
    c->add_option("--write-tags", o.writeTags,
                  "write a copy of the track with the best loop as LOOPSTART/LOOPLENGTH tags "
                  "(a smpl chunk in a WAV file)");
    c->footer("Example: luseamless find-loops track.ogg --labels labels.txt --plot loops.png");
    return c;
}

// The length is required here, while render and split can do without one. main does not keep the
// returned pointer, because it runs fit when no other command was parsed.
CLI::App* AddFit(CLI::App& app, FitOptions& o) {
    CLI::App* c = app.add_subcommand(
        "fit", "Render a whole track fitted to a length: its loop found, cut and arranged");
    c->add_option("TRACK", o.track, std::string("the track: ") + kAudioFiles)->required();
    c->add_option("-o,--output", o.output, "WAV file to write, - for standard output")->required();
    c->add_option("-d,--duration", o.duration, "the length in seconds")->required();
    // The default depends on how the piece ends, which is not known during parsing, so an unset
    // fade must stay distinct from 0.
    c->add_option("-f,--fade", o.fade,
                  "fade-out in seconds (default: 4 when the piece ends in the loop, none when "
                  "it ends with the track's own ending)");
    c->add_option("--keep", o.keep, "keep the sample files and the playlist in this folder");
    c->add_option("--bitrate", o.bitrate, kBitrateHelp)->capture_default_str();
    c->add_flag("--quiet", o.quiet, "no progress lines");
    c->footer("Example: luseamless fit track.ogg -d 90 -o track-90s.wav");
    return c;
}

// Prints one line on stderr and returns the exit code for main. get_subcommands gives the commands
// parsed so far, so a bad option of render points to 'luseamless render --help', and an error
// before any command to 'luseamless --help'.
int ReportUsage(const CLI::App& app, const std::string& what) {
    std::string command = "luseamless";
    for (const CLI::App* sub : app.get_subcommands()) {
        command += " " + sub->get_name();
    }
    std::fprintf(stderr, "luseamless: %s (see '%s --help')\n", what.c_str(), command.c_str());
    return kUsageExit;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Render, arrange, inspect and check LuSeamless playlists, make their sample files "
        "and cut tracks into them.",
        "luseamless");
    app.set_version_flag("--version", "luseamless " LUSEAMLESS_VERSION);
    // Exactly one command: none or two are parse errors. The dispatch below relies on it.
    app.require_subcommand(1);
    // The options write into these structs, so they are declared before the commands are added and
    // live until the chosen command has run.
    RenderOptions render;
    ArrangeOptions arrange;
    InfoOptions info;
    CheckOptions check;
    MakeSampleOptions makeSample;
    SplitOptions split;
    FindLoopsOptions findLoops;
    FitOptions fit;
    CLI::App* renderCommand = AddRender(app, render);
    CLI::App* arrangeCommand = AddArrange(app, arrange);
    CLI::App* infoCommand = AddInfo(app, info);
    CLI::App* checkCommand = AddCheck(app, check);
    CLI::App* makeSampleCommand = AddMakeSample(app, makeSample);
    CLI::App* splitCommand = AddSplit(app, split);
    CLI::App* findLoopsCommand = AddFindLoops(app, findLoops);
    AddFit(app, fit);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as exceptions too, with a success code; app.exit
        // prints their text and gives 0.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(e);
        }
        // A first word that matches no command, such as "rendr", gets a message listing the
        // commands. A leading '-' marks an option instead, and argc > 1 covers the call without
        // arguments; both keep CLI11's own text.
        if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
            return ReportUsage(app, std::string("\"") + argv[1] +
                                        "\" is not a command: use render, arrange, info, check, "
                                        "make-sample, split, find-loops or fit");
        }
        return ReportUsage(app, e.what());
    }

    try {
        if (renderCommand->parsed()) {
            return RunRender(render);
        }
        if (arrangeCommand->parsed()) {
            return RunArrange(arrange);
        }
        if (infoCommand->parsed()) {
            return RunInfo(info);
        }
        if (checkCommand->parsed()) {
            return RunCheck(check);
        }
        if (makeSampleCommand->parsed()) {
            return RunMakeSample(makeSample);
        }
        if (splitCommand->parsed()) {
            return RunSplit(split);
        }
        if (findLoopsCommand->parsed()) {
            return RunFindLoops(findLoops);
        }
        // Parsing succeeded with exactly one command, so fit is what remains. A new command needs
        // its own test above, or it would run fit.
        return RunFit(fit);
    } catch (const UsageError& e) {
        // A command can find a bad value that parsing let through; it gets the same message form
        // and exit code as a parse error.
        return ReportUsage(app, e.what());
    } catch (const std::exception& e) {
        // The message goes to stderr, which keeps it out of a WAV that render or fit writes to
        // standard output with -o -.
        std::fprintf(stderr, "luseamless: %s\n", e.what());
        return kFailureExit;
    }
}
