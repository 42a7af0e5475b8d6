// luseamless: renders playlists with the filter's own engine, shows their arrangement and
// contents, checks them and makes their sample files.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "Commands.h"
#include "ToolErrors.h"

namespace {

constexpr int kUsageExit = 2;
constexpr int kFailureExit = 1;

void AddPlaylist(CLI::App& command, std::string& playlist) {
    command.add_option("PLAYLIST", playlist, "playlist document (XML)")->required();
}

CLI::App* AddRender(CLI::App& app, RenderOptions& o) {
    CLI::App* c = app.add_subcommand(
        "render", "Write the 16-bit PCM the filter delivers for a playlist to a WAV file");
    AddPlaylist(*c, o.playlist);
    c->add_option("-o,--output", o.output, "WAV file to write, - for standard output")->required();
    c->add_option("-d,--duration", o.duration,
                  "length of the piece in seconds; 0 or less keeps the playlist's default");
    c->add_option("-f,--fade", o.fade, "length of the fade-out in seconds; 0 switches it off");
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
    c->add_flag("--json", o.json, "one JSON object, times in 100 ns units");
    CLI::Option* plot = c->add_option(
        "--plot", o.plot, "also draw the arranged piece, rendered, into a .png or .svg file");
    c->add_option("--plot-size", o.plotSize, "the picture's WIDTHxHEIGHT in pixels")
        ->capture_default_str()
        ->needs(plot);
    c->footer("Example: luseamless arrange demo.xml --duration 60 --plot demo.png");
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

CLI::App* AddMakeSample(CLI::App& app, MakeSampleOptions& o) {
    CLI::App* c = app.add_subcommand(
        "make-sample", "Encode a WAV file into a sample file that plays exactly its samples");
    c->add_option("IN", o.input, "WAV file to encode")->required();
    c->add_option("-o,--output", o.output, "sample file (ADTS) to write")->required();
    c->add_option("--bitrate", o.bitrate, "AAC bit rate, such as 128k or 192000")
        ->capture_default_str();
    c->footer("Example: luseamless make-sample loop.wav -o loop.aac --bitrate 160k");
    return c;
}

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
        "Render, arrange, inspect and check LuSeamless playlists, and make their "
        "sample files.",
        "luseamless");
    app.set_version_flag("--version", "luseamless " LUSEAMLESS_VERSION);
    app.require_subcommand(1);
    RenderOptions render;
    ArrangeOptions arrange;
    InfoOptions info;
    CheckOptions check;
    MakeSampleOptions makeSample;
    CLI::App* renderCommand = AddRender(app, render);
    CLI::App* arrangeCommand = AddArrange(app, arrange);
    CLI::App* infoCommand = AddInfo(app, info);
    CLI::App* checkCommand = AddCheck(app, check);
    AddMakeSample(app, makeSample);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(e);
        }
        if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
            return ReportUsage(app, std::string("\"") + argv[1] +
                                        "\" is not a command: use render, arrange, info, check "
                                        "or make-sample");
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
        return RunMakeSample(makeSample);
    } catch (const UsageError& e) {
        return ReportUsage(app, e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "luseamless: %s\n", e.what());
        return kFailureExit;
    }
}
