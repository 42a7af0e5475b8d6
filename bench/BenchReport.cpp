// Reads the results of one benchmark run (Google Benchmark JSON, callgrind totals and command
// costs, all in one folder) and writes the table of ratios as Markdown:
//   bench_report RESULTS_FOLDER CORE OUTPUT.md
// A measurement whose file is missing shows as not measured.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

// Turns a folder of result files into one Markdown table in which a row sets a measured value
// beside its reference, ratio and goal, where these exist. The readers give an empty optional or
// container when a file cannot be opened, so the section functions can choose between a measured
// row and a "not measured" one without handling errors. main passes one Table through the section
// functions, and the order of those calls is the order of the rows. It then takes the later
// sections out of the old output file before truncating it, and writes them back behind the new
// table.
std::optional<json> ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    try {
        // An empty or malformed file makes parse throw. The handler turns that into nullopt, so
        // callers treat it like a file that is not there.
        return json::parse(in);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Median CPU time in seconds of every benchmark of a Google Benchmark output, by run name.
std::map<std::string, double> MedianSeconds(const std::optional<json>& results) {
    std::map<std::string, std::vector<double>> times;
    if (results) {
        for (const json& b : results->value("benchmarks", json::array())) {
            // With repetitions, Google Benchmark also writes aggregate entries (mean, median,
            // stddev) under the same run name. They must not mix with the single runs, and a run
            // that reported an error has no usable time.
            if (b.value("run_type", "") != "iteration" || b.value("error_occurred", false)) {
                continue;
            }
            const std::string unit = b.value("time_unit", "ns");
            // Brings the time to seconds: 12.5 with unit "ms" becomes 0.0125. A unit other than
            // "ms" and "us" is taken as nanoseconds, which is also the default when the field is
            // absent.
            const double scale = unit == "ms" ? 1e-3 : unit == "us" ? 1e-6 : 1e-9;
            // Repetitions of one benchmark share their run name, so they gather in one vector.
            times[b.value("run_name", "")].push_back(b.value("cpu_time", 0.0) * scale);
        }
    }
    std::map<std::string, double> medians;
    // A name enters the map only together with a value, so no vector here is empty and the index n
    // / 2 - 1 is valid for even n.
    for (auto& [name, values] : times) {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        // Times 4, 1, 3, 2 sort to 1, 2, 3, 4 and give (2 + 3) / 2 = 2.5. With three values the
        // middle one, index 1, is taken.
        medians[name] = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    return medians;
}

// Looks up without inserting, and keeps an absent name apart from a measured zero. The row
// functions test the optional before they dereference it.
std::optional<double> Find(const std::map<std::string, double>& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional<double>(it->second);
}

// The callgrind totals: lines of "name instructions".
std::map<std::string, double> ReadTotals(const std::string& path) {
    std::map<std::string, double> totals;
    std::ifstream in(path);
    std::string name;
    double value = 0;
    // Reading ends at the first pair that does not parse, so lines after it are not seen. A
    // repeated name keeps its last value.
    while (in >> name >> value) {
        totals[name] = value;
    }
    return totals;
}

// std::fixed keeps large numbers out of exponent notation, and the value is rounded to the given
// digits: 2345.6 with 0 digits gives "2346".
std::string Fixed(double value, int digits) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(digits) << value;
    return out.str();
}

// Picks the unit by size: 1.5 gives "1.500 s", 0.25 gives "250 ms", 0.0123 gives "12.3 ms" and
// 0.00005 gives "50.0 µs".
std::string Time(double seconds) {
    if (seconds >= 1.0) {
        return Fixed(seconds, 3) + " s";
    }
    if (seconds >= 1e-3) {
        // From 100 ms upwards the decimal is dropped.
        return Fixed(seconds * 1e3, seconds >= 0.1 ? 0 : 1) + " ms";
    }
    return Fixed(seconds * 1e6, 1) + " µs";
}

// Shows a ratio as its distance from 1: 1.03 gives "+3.0 %" and 0.95 gives "-5.0 %". Only the plus
// has to be added, since the stream writes the minus itself.
std::string Signed(double ratio) {
    const double percent = (ratio - 1.0) * 100.0;
    return (percent >= 0 ? "+" : "") + Fixed(percent, 1) + " %";
}

// Collects finished rows as text in the order they are added. Cells are written as they are, so a
// "|" inside one would start a new column.
class Table {
  public:
    // met has three states: true, false, and nullopt for a row that has nothing to judge, which
    // leaves the last cell empty.
    void Row(const std::string& measurement, const std::string& ours, const std::string& reference,
             const std::string& ratio, const std::string& goal, std::optional<bool> met) {
        rows << "| " << measurement << " | " << ours << " | " << reference << " | " << ratio
             << " | " << goal << " | " << (met ? (*met ? "yes" : "**no**") : "") << " |\n";
    }
    // Keeps the goal in the row, so the table still shows what the measurement would be held to.
    void Missing(const std::string& measurement, const std::string& goal) {
        Row(measurement, "not measured", "", "", goal, std::nullopt);
    }
    // The heading and its separator have six columns and must change together with Row. Calling
    // this does not alter the rows.
    std::string Text() const {
        return "| Measurement | LuSeamless | Reference | Ratio | Goal | Met |\n"
               "|---|---|---|---|---|---|\n" +
               rows.str();
    }

  private:
    std::ostringstream rows;
};

// Compares the engine with libavcodec by time and by instruction count. The two come from
// different files, so either can be missing without losing the other.
void PipelineRows(Table& table, const std::string& folder) {
    const auto pipeline = MedianSeconds(ReadJson(folder + "/pipeline.json"));
    const auto faad2 = MedianSeconds(ReadJson(folder + "/pipeline-faad2.json"));
    const auto engine = Find(pipeline, "pipeline/engine_pcm16/libavcodec");
    const auto alone = Find(pipeline, "pipeline/libavcodec_alone");
    const std::string goal = "≤ +3 %";
    // A ratio needs both sides, so one absent benchmark is enough to make the row a missing one.
    if (engine && alone) {
        table.Row("1. 10-min piece: ProduceBlock + ConvertToPcm16 vs libavcodec alone, time",
                  Time(*engine), Time(*alone), Signed(*engine / *alone), goal,
                  *engine / *alone <= 1.03);
    } else {
        table.Missing("1. Pipeline overhead, time", goal);
    }
    const auto totals = ReadTotals(folder + "/callgrind.txt");
    const auto engineIr = Find(totals, "engine");
    const auto directIr = Find(totals, "direct");
    if (engineIr && directIr) {
        // The label takes the piece's length from the totals file itself. at() throws on an absent
        // key, so that file has to hold a "seconds" line beside "engine" and "direct".
        table.Row(
            "1. same, instructions (callgrind, " + Fixed(totals.at("seconds"), 0) + " s piece)",
            Fixed(*engineIr / 1e6, 0) + " M", Fixed(*directIr / 1e6, 0) + " M",
            Signed(*engineIr / *directIr), goal, *engineIr / *directIr <= 1.03);
    } else {
        table.Missing("1. Pipeline overhead, instructions", goal);
    }
    // The pin delivers interleaved 16-bit values, which libavcodec alone does not make: the
    // same reference with that conversion leaves the engine's own part.
    const auto alone16 = Find(pipeline, "pipeline/libavcodec_pcm16");
    // This row and the two after it have no goal. They are left out, not marked as missing, when a
    // value is absent.
    if (engine && alone16) {
        table.Row("1. same vs libavcodec alone interleaved and converted to 16 bits, time",
                  Time(*engine), Time(*alone16), Signed(*engine / *alone16), "", std::nullopt);
    }
    const auto direct16Ir = Find(totals, "direct-pcm16");
    if (engineIr && direct16Ir) {
        table.Row("1. same, instructions", Fixed(*engineIr / 1e6, 0) + " M",
                  Fixed(*direct16Ir / 1e6, 0) + " M", Signed(*engineIr / *direct16Ir), "",
                  std::nullopt);
    }
    const auto engineFaad2 = Find(faad2, "pipeline/engine_pcm16/faad2");
    if (engineFaad2 && engine) {
        // The ratio is turned round here, the other decoder's time over this one's: 3 s against 2
        // s reads "1.50× faster".
        table.Row("1. Engine with the libavcodec decoder vs with the FAAD2 one", Time(*engine),
                  Time(*engineFaad2), Fixed(*engineFaad2 / *engine, 2) + "× faster", "",
                  std::nullopt);
    }
}

// For each target time, holds the slowest of three engine measurements against a floor measured
// for the same target. A last row checks that the number of entries before the target hardly
// matters.
void SeekRows(Table& table, const std::string& folder) {
    const auto seek = MedianSeconds(ReadJson(folder + "/seek.json"));
    const std::string goal = "≤ 1.20×";
    double worstFlat = 0;
    // Cleared by any target that lacks a value, so the summary row is written only when it covers
    // all four targets.
    bool complete = true;
    for (int t : {1, 10, 30, 59}) {
        const std::string ts = std::to_string(t);
        const auto floor = Find(seek, "seek/floor/t:" + ts);
        // Index 0, 1 and 2 stand for 1, 100 and 10,000 entries. The code below relies on that
        // order.
        std::vector<std::optional<double>> byEntries;
        for (int entries : {1, 100, 10000}) {
            byEntries.push_back(
                Find(seek, "seek/engine/entries:" + std::to_string(entries) + "/t:" + ts));
        }
        // Everything below dereferences these four values, so a single gap skips the whole target.
        if (!floor || !byEntries[0] || !byEntries[1] || !byEntries[2]) {
            complete = false;
            table.Missing("2. Seek to " + ts + " s", goal);
            continue;
        }
        // The slowest case decides: 2.0, 2.1 and 2.3 ms over a floor of 2.0 ms give 1.15×, which
        // is within 1.20.
        const double worst = std::max({*byEntries[0], *byEntries[1], *byEntries[2]});
        table.Row("2. Seek to " + ts +
                      " s of a 60-s sample and its first block (1 / 100 / 10,000 entries "
                      "before) vs its floor (open, walk headers, decode warm-up and target)",
                  Time(*byEntries[0]) + " / " + Time(*byEntries[1]) + " / " + Time(*byEntries[2]),
                  Time(*floor), Fixed(worst / *floor, 2) + "×", goal, worst / *floor <= 1.20);
        // Only the two extremes count here. The same 2.3 and 2.0 ms give 1.15 again, but this time
        // over the limit of 1.10.
        worstFlat = std::max(worstFlat, *byEntries[2] / *byEntries[0]);
    }
    // No "not measured" row is needed otherwise, since each incomplete target has already written
    // its own.
    if (complete) {
        table.Row("2. Seek, flat in entries: 10,000 vs 1 before the target (worst t)", "", "",
                  Fixed(worstFlat, 2) + "×", "≤ 1.10×", worstFlat <= 1.10);
    }
}

// Combines two things from one file: the median time, and the size in bytes that the benchmark
// stored as the counter sample_bytes. The goal is a lower bound, unlike in most other sections.
void LoadRows(Table& table, const std::string& folder) {
    const auto results = ReadJson(folder + "/load.json");
    const auto load = MedianSeconds(results);
    std::map<std::string, double> bytes;
    if (results) {
        for (const json& b : results->value("benchmarks", json::array())) {
            // Aggregate entries carry the same run name and could replace the size with a
            // statistic of it.
            if (b.value("run_type", "") == "iteration") {
                bytes[b.value("run_name", "")] = b.value("sample_bytes", 0.0);
            }
        }
    }
    const std::string goal = "≥ 1000 MB/s";
    for (int files : {10, 100, 1000}) {
        const std::string name = "load/engine_load/files:" + std::to_string(files);
        const auto seconds = Find(load, name);
        const std::string label = "3. Load, " + std::to_string(files) + " sample files";
        // operator[] adds a zero for an unknown name, so a missing counter is caught by the same
        // test as a size of zero.
        if (!seconds || bytes[name] <= 0) {
            table.Missing(label, goal);
            continue;
        }
        // Megabytes are decimal here: 50,000,000 bytes in 0.04 s make 1250 MB/s.
        const double rate = bytes[name] / *seconds / 1e6;
        table.Row(label + " (" + Fixed(bytes[name] / 1e6, 1) + " MB in " + Time(*seconds) + ")",
                  Fixed(rate, 0) + " MB/s", "", "", goal, rate >= 1000.0);
    }
}

// Reads one command_cost result for each length of render, then compares the longest with the
// shortest.
void MemoryRows(Table& table, const std::string& folder) {
    const std::string goal = "≤ 16 MiB";
    std::vector<double> peaks;
    // The number forms the file name, as in memory-3600.json, and the text goes into the row.
    for (const auto& [seconds, label] :
         {std::pair<int, const char*>{60, "1 min"}, {3600, "1 hour"}, {10800, "3 hours"}}) {
        const auto cost = ReadJson(folder + "/memory-" + std::to_string(seconds) + ".json");
        const std::string row = std::string("4. Peak resident memory, render of ") + label;
        if (!cost) {
            table.Missing(row, goal);
            continue;
        }
        // The peak is stored in KiB: 12288 becomes 12.0 MiB.
        const double mib = cost->value("peak_rss_kib", 0.0) / 1024.0;
        peaks.push_back(mib);
        table.Row(row + " (" + Time(cost->value("seconds_min", 0.0)) + ")", Fixed(mib, 1) + " MiB",
                  "", "", goal, mib <= 16.0);
    }
    // A length without a result adds no peak, so only with three of them is index 0 the 1-minute
    // render and index 2 the 3-hour one. A negative growth meets the goal too.
    if (peaks.size() == 3) {
        const double growth = peaks[2] - peaks[0];
        table.Row("4. Memory, flat in length: 3 hours above 1 min", "", "",
                  Fixed(growth, 2) + " MiB", "≤ 1 MiB", growth <= 1.0);
    }
}

// Every row here needs our own render time. Without it the section ends after one row, while each
// of the other files affects only its own row.
void PeerRows(Table& table, const std::string& folder) {
    const auto ours = ReadJson(folder + "/peer-luseamless.json");
    const auto oursFaad2 = ReadJson(folder + "/peer-luseamless-faad2.json");
    const auto trimmed = ReadJson(folder + "/peer-ffmpeg.json");
    const auto concat = ReadJson(folder + "/peer-ffmpeg-concat.json");
    if (!ours) {
        table.Missing("5. Demo at 10 min: luseamless render vs ffmpeg", "");
        return;
    }
    const double mine = ours->value("seconds_median", 0.0);
    const std::string concatGoal = "≤ 0.67 (1.5× faster)";
    if (concat) {
        const double theirs = concat->value("seconds_median", 0.0);
        // Ours over theirs, so smaller is better: 6 s against 10 s gives 0.60 and meets 0.67.
        table.Row(
            "5. Demo at 10 min: luseamless render vs ffmpeg -f concat of the arrangement's "
            "files + afade (16-bit WAV), wall time",
            Time(mine), Time(theirs), Fixed(mine / theirs, 2), concatGoal, mine / theirs <= 0.67);
    } else {
        table.Missing("5. Demo at 10 min vs ffmpeg -f concat + afade", concatGoal);
    }
    const std::string trimmedGoal = "≥ 1.00× (at least as fast)";
    if (trimmed) {
        const double theirs = trimmed->value("seconds_median", 0.0);
        // Theirs over ours this time, so the goal is a lower bound: 12 s against our 10 s gives
        // "1.20× faster".
        table.Row("5. same vs ffmpeg trimming every entry as the engine does (filter graph)",
                  Time(mine), Time(theirs), Fixed(theirs / mine, 2) + "× faster", trimmedGoal,
                  theirs / mine >= 1.0);
    } else {
        table.Missing("5. Demo at 10 min vs trimmed ffmpeg", trimmedGoal);
    }
    if (oursFaad2) {
        const double faad2 = oursFaad2->value("seconds_median", 0.0);
        // The FAAD2 render stands in the first column and our usual one serves as its reference.
        table.Row("5. same render with the FAAD2 decoder library vs the libavcodec one",
                  Time(faad2), Time(mine), Fixed(faad2 / mine, 2) + "× slower", "", std::nullopt);
    }
}

// Judges the fastest run of each build. The limit is strict: exactly 600 s does not meet it.
void BuildRows(Table& table, const std::string& folder) {
    const std::string goal = "< 10 min";
    for (const char* preset : {"win32", "win64"}) {
        const auto cost = ReadJson(folder + "/build-" + preset + ".json");
        const std::string row = std::string("6. Clean configure + build of the ") + preset +
                                " preset, libavcodec included, 2 cores";
        if (!cost) {
            table.Missing(row, goal);
            continue;
        }
        const double seconds = cost->value("seconds_min", 0.0);
        table.Row(row, Time(seconds), "", "", goal, seconds < 600.0);
    }
}

// The CPU times of single runs, one command_cost JSON object a line.
std::vector<double> CpuSecondsOfRuns(const std::string& path) {
    std::ifstream in(path);
    std::vector<double> seconds;
    std::string line;
    while (std::getline(in, line)) {
        // The last argument turns exceptions off, so a broken line gives a discarded value and is
        // skipped. That leaves this side one run short, which CommandPairRows notices by comparing
        // the counts.
        const json run = json::parse(line, nullptr, false);
        if (!run.is_discarded()) {
            seconds.push_back(run.value("cpu_seconds_median", 0.0));
        }
    }
    return seconds;
}

// Takes a copy to sort, so the caller's runs keep the order in which they are paired. The list
// must not be empty, which the callers check first.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The same form as Signed: 1.05 gives "+5.0 %".
std::string SignedPercent(double ratio) {
    const double percent = (ratio - 1.0) * 100.0;
    return (percent >= 0 ? "+" : "") + Fixed(percent, 1) + " %";
}

// Two commands that write the same stream, run in alternating pairs (prefix-SIDE.jsonl) and
// counted whole under callgrind (prefix-callgrind.txt): ours against the reference, the median
// of the pairs' ratios and the instruction counts against goal (at most limit).
struct CommandPair {
    // Callers fill these fields by position, so their order is part of the interface. The prefix
    // begins the names of all three files of a pair.
    std::string prefix;
    std::string ours;       // side
    std::string reference;  // side
    std::string timeRow;
    std::string instructionsRow;
    std::string goal;
    // This number is what gets tested, while goal is only printed. The two must be changed
    // together, as 1.05 with "≤ +5 %".
    double limit = 0;
};

void CommandPairRows(Table& table, const std::string& folder, const CommandPair& pair) {
    const std::vector<double> reference =
        CpuSecondsOfRuns(folder + "/" + pair.prefix + "-" + pair.reference + ".jsonl");
    const std::vector<double> ours =
        CpuSecondsOfRuns(folder + "/" + pair.prefix + "-" + pair.ours + ".jsonl");
    // Run i of one side belongs to run i of the other. With unequal counts the pairs can no longer
    // be told, so nothing is computed.
    if (!reference.empty() && reference.size() == ours.size()) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            // Dividing within a pair cancels a slowdown that hits both of its runs: 10.2 over 10
            // and 12.6 over 12 give 1.02 and 1.05, with a median of 1.035.
            ratios.push_back(ours[i] / reference[i]);
        }
        const double ratio = Median(ratios);
        // The ratio shown is the median of the pairs' ratios, so it can differ a little from the
        // quotient of the two medians printed beside it.
        table.Row(pair.timeRow, Time(Median(ours)), Time(Median(reference)), SignedPercent(ratio),
                  pair.goal, ratio <= pair.limit);
    } else {
        table.Missing(pair.timeRow, pair.goal);
    }
    const auto totals = ReadTotals(folder + "/" + pair.prefix + "-callgrind.txt");
    // Checked first because at() throws on an absent side.
    if (totals.count(pair.reference) != 0 && totals.count(pair.ours) != 0) {
        const double ratio = totals.at(pair.ours) / totals.at(pair.reference);
        table.Row(pair.instructionsRow, Fixed(totals.at(pair.ours) / 1e6, 0) + " M",
                  Fixed(totals.at(pair.reference) / 1e6, 0) + " M", SignedPercent(ratio), pair.goal,
                  ratio <= pair.limit);
    } else {
        table.Missing(pair.instructionsRow, pair.goal);
    }
}

// Its files are gstreamer-element.jsonl, gstreamer-tool.jsonl and gstreamer-callgrind.txt, with
// "tool" as the reference.
void GStreamerRows(Table& table, const std::string& folder) {
    CommandPairRows(
        table, folder,
        {"gstreamer", "element", "tool",
         "7. Demo for 1 hour as a WAV stream: gst-launch-1.0 luseamlesssrc ! wavenc ! filesink vs "
         "luseamless render, CPU (user + system), median of alternating pairs",
         "7. same at 10 min, instructions (callgrind, whole commands, start-up included)", "≤ +5 %",
         1.05});
}

// "library" is both the prefix and our side, so library-library.jsonl is set against
// library-tool.jsonl.
void LibraryRows(Table& table, const std::string& folder) {
    CommandPairRows(
        table, folder,
        {"library", "library", "tool",
         "8. Demo for 1 hour as a WAV file: the C example luseamless-wav on libluseamless vs "
         "luseamless render, CPU (user + system), median of alternating pairs",
         "8. same at 10 min, instructions (callgrind, whole commands, start-up included)", "≤ +2 %",
         1.02});
}

// The runs of section 9, one line a run: side, wall seconds, the program's CPU seconds, the
// wineserver's CPU seconds.
struct WineRun {
    double wall = 0;
    double cpu = 0;  // the program's and the wineserver's
};
std::map<std::string, std::vector<WineRun>> ReadWineRuns(const std::string& path) {
    std::map<std::string, std::vector<WineRun>> runs;
    std::ifstream in(path);
    std::string side;
    double wall = 0;
    double program = 0;
    double server = 0;
    // Lines keep their file order within each side, which is what pairs them later. Reading stops
    // at the first line that lacks a field or a number.
    while (in >> side >> wall >> program >> server) {
        // "reader 12.0 7.5 1.5" becomes a wall time of 12.0 and a CPU time of 9.0.
        runs[side].push_back({wall, program + server});
    }
    return runs;
}

void MediaFoundationRows(Table& table, const std::string& folder) {
    const std::string goal = "≤ 2.00×";
    auto runs = ReadWineRuns(folder + "/mediafoundation.txt");
    // operator[] adds an empty list for a side that the file lacks, which is why the map is not
    // const. Adding a second key to a std::map leaves this reference valid.
    const std::vector<WineRun>& reader = runs["reader"];
    const std::vector<WineRun>& graph = runs["graph"];
    const std::string wallRow =
        "9. Demo at 10 min under Wine (win32): lsplay --media-foundation (Source Reader) vs lsplay "
        "(the filter's graph), wall time, median of alternating pairs";
    const std::string cpuRow = "9. same, CPU of the program and its wineserver (user + system)";
    // Both rows come from the same runs, so both are missing together.
    if (reader.empty() || reader.size() != graph.size()) {
        table.Missing(wallRow, goal);
        table.Missing(cpuRow, goal);
        return;
    }
    // The first pass fills the wall time row, the second the CPU row.
    for (const bool wall : {true, false}) {
        std::vector<double> ours;
        std::vector<double> reference;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < reader.size(); ++i) {
            ours.push_back(wall ? reader[i].wall : reader[i].cpu);
            reference.push_back(wall ? graph[i].wall : graph[i].cpu);
            ratios.push_back(ours.back() / reference.back());
        }
        const double ratio = Median(ratios);
        table.Row(wall ? wallRow : cpuRow, Time(Median(ours)), Time(Median(reference)),
                  Fixed(ratio, 2) + "×", goal, ratio <= 2.0);
    }
}

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            // The value follows a colon and one space, hence the 2.
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown";
}

std::string Today() {
    // gmtime gives the time in UTC, as the fixed text in the format says.
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    return text;
}

}  // namespace

// Returns 2 for wrong arguments, 1 when the output stream has failed and 0 otherwise. Missing
// measurements do not change the result.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: bench_report RESULTS_FOLDER CORE OUTPUT.md\n";
        return 2;
    }
    const std::string folder = argv[1];
    Table table;
    PipelineRows(table, folder);
    SeekRows(table, folder);
    LoadRows(table, folder);
    MemoryRows(table, folder);
    PeerRows(table, folder);
    BuildRows(table, folder);
    GStreamerRows(table, folder);
    LibraryRows(table, folder);
    MediaFoundationRows(table, folder);

    // Built apart from the file because it also goes to standard output, there without the kept
    // sections.
    std::ostringstream text;
    text << "# Benchmark results\n\n"
         << "Made by `scripts/bench` on " << Today() << ": " << CpuModel() << ", "
         << std::thread::hardware_concurrency() << " cores, every run pinned to core " << argv[2]
         << ", release build. Times are medians of repeated runs (CPU time inside one process, "
            "wall time for whole commands); the reference is libavcodec driven directly on the "
            "same files unless the row says otherwise.\n\n"
         << table.Text();
    // Sections that other scripts write after the table stay.
    std::string kept;
    {
        // Has to happen before the file is opened for writing, which empties it. If there is no
        // old file, the string stays empty and nothing is kept.
        std::ifstream previous(argv[3]);
        const std::string old((std::istreambuf_iterator<char>(previous)),
                              std::istreambuf_iterator<char>());
        // The report itself has only a first-level heading, so the first second-level one marks
        // the end of the old table. The newline before it is kept as well.
        if (const std::size_t at = old.find("\n## "); at != std::string::npos) {
            kept = old.substr(at);
        }
    }
    std::ofstream out(argv[3], std::ios::trunc);
    out << text.str() << kept;
    std::cout << text.str();
    return out ? 0 : 1;
}
