/*
 * Turns the segment options or a label file into a checked SplitPlan. RequestedSegments works on
 * names and roles alone, before the track is known, and reports conflicting options. PlanSplit
 * needs the track's rate and length: it resolves ranges to frames, sorts the segments, numbers
 * them and only then translates sequences, because those refer to the ids. Each request carries
 * its origin, so that later messages can point at the option or label line it came from.
 */
#include "SplitPlan.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "EncoderInput.h"
#include "LabelTrack.h"
#include "SegmentNames.h"
#include "ToolErrors.h"

namespace {

// Strips spaces only, not tabs, and keeps inner ones: " a b " becomes "a b". Text of nothing but
// spaces gives an empty string.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void CheckName(const std::string& where, const std::string& name) {
    std::string error;
    if (!authoring::CheckLoopName(name, error)) {
        throw UsageError(where + ": " + error);
    }
}

SegmentRequest LoopOption(const std::string& text) {
    // The first equals sign divides the text: "verse=10:20" gives the name "verse" and the range
    // text "10:20".
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        throw UsageError("--loop: \"" + text + "\" is not NAME=START:END");
    }
    const std::string name = text.substr(0, equals);
    CheckName("--loop", name);
    return {SegmentRole::Loop, name, RangeOption("--loop " + name, text.substr(equals + 1)),
            "--loop " + name};
}

std::vector<SegmentRequest> LabelSegments(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw CommandFailure("--labels: cannot read " + path);
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<authoring::Label> labels;
    std::string error;
    if (!authoring::ParseLabelTrack(text, labels, error)) {
        throw CommandFailure(path + ": " + error);
    }
    std::vector<SegmentRequest> requests;
    for (const authoring::Label& label : labels) {
        const std::string where = path + ":" + std::to_string(label.line);
        // Label times are seconds, so the frame flag is false and the frame fields stay 0. Each
        // label starts out as a loop, and the branches below change its role if the name asks for
        // it.
        SegmentRequest request{
            SegmentRole::Loop, label.name, {{false, label.start, 0}, {false, label.end, 0}}, where};
        // The comparison is by file name, so a label that differs from the intro's name only in
        // case still counts; it takes the standard spelling, which later names the file.
        if (authoring::SameFileName(label.name, authoring::kIntroName)) {
            request = {SegmentRole::Intro, authoring::kIntroName, request.range, where};
        } else if (authoring::SameFileName(label.name, authoring::kOutroName)) {
            request = {SegmentRole::Outro, authoring::kOutroName, request.range, where};
        } else if (!authoring::CheckLoopName(label.name, error)) {
            throw CommandFailure(where + ": " + error);
        }
        requests.push_back(request);
    }
    return requests;
}

std::string RoleName(SegmentRole role) {
    return role == SegmentRole::Intro ? authoring::kIntroName : authoring::kOutroName;
}

// One intro, at most one outro, names unique as file names.
void CheckRoles(const std::vector<SegmentRequest>& requests) {
    for (SegmentRole role : {SegmentRole::Intro, SegmentRole::Outro}) {
        const auto count = std::count_if(requests.begin(), requests.end(),
                                         [&](const SegmentRequest& r) { return r.role == role; });
        // Without an outro the piece ends in its loops, and the fade ends it.
        if (count > 1 || (count == 0 && role == SegmentRole::Intro)) {
            throw UsageError(std::string(count == 0 ? "no " : "more than one ") + RoleName(role) +
                             ": give one with --" + RoleName(role) +
                             " START:END or a label named " + RoleName(role));
        }
    }
    for (auto a = requests.begin(); a != requests.end(); ++a) {
        // Looking only at earlier requests compares each pair once and makes the message blame the
        // later one. The earlier request may have any role, so a loop cannot take the intro's or
        // outro's file name either.
        for (auto b = requests.begin(); b != a; ++b) {
            if (a->role == SegmentRole::Loop && authoring::SameFileName(a->name, b->name)) {
                throw UsageError(a->origin + ": the loop name \"" + a->name + "\" is taken by " +
                                 b->origin + " (names that differ only in case are one file)");
            }
        }
    }
}

// Turns a list such as "a, b, a" into ids, in the order given and with repeats kept. Names must
// match in case here, unlike in the check for duplicates. The segments must already have their
// final ids.
std::vector<int> SequenceIds(const std::string& text, const std::vector<Segment>& segments) {
    std::vector<int> ids;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        // After the last comma, comma is npos and the length becomes huge; substr cuts it to what
        // is left, so the last name needs no case of its own.
        const std::string name = Trimmed(text.substr(from, comma - from));
        const auto loop = std::find_if(segments.begin(), segments.end(), [&](const Segment& s) {
            return s.role == SegmentRole::Loop && s.name == name;
        });
        if (loop == segments.end()) {
            throw UsageError("--sequence " + text + ": \"" + name + "\" is no loop's name");
        }
        ids.push_back(loop->id);
        if (comma == std::string::npos) {
            return ids;
        }
        from = comma + 1;
    }
}

}  // namespace

std::vector<SegmentRequest> RequestedSegments(const SplitOptions& options) {
    std::vector<SegmentRequest> requests;
    if (options.autoLoop) {
        if (options.labels || options.intro || options.outro || !options.loops.empty()) {
            throw UsageError(
                "--auto: the segments come from the track; give no --labels, --intro, --outro "
                "or --loop with it");
        }
        // The empty list skips CheckRoles, which would refuse it for having no intro.
        return requests;
    }
    if (options.labels) {
        if (options.intro || options.outro || !options.loops.empty()) {
            throw UsageError(
                "--labels: give the segments as labels or as --intro, --outro and "
                "--loop, not both");
        }
        requests = LabelSegments(*options.labels);
    } else {
        // The intro and outro go in before the loops, so a clash of names is reported against the
        // loop.
        if (options.intro) {
            requests.push_back({SegmentRole::Intro, authoring::kIntroName,
                                RangeOption("--intro", *options.intro), "--intro"});
        }
        if (options.outro) {
            requests.push_back({SegmentRole::Outro, authoring::kOutroName,
                                RangeOption("--outro", *options.outro), "--outro"});
        }
        for (const std::string& loop : options.loops) {
            requests.push_back(LoopOption(loop));
        }
    }
    CheckRoles(requests);
    return requests;
}

SplitPlan PlanSplit(const std::vector<SegmentRequest>& requests,
                    const std::vector<std::string>& sequences, unsigned sampleRate,
                    std::int64_t trackFrames) {
    SplitPlan plan;
    for (const SegmentRequest& r : requests) {
        const FrameRange frames = ResolveRange(r.origin, r.range, sampleRate, trackFrames);
        // The length is end minus begin, so end is the first frame not included. The limit applies
        // to every role.
        if (frames.end - frames.begin < authoring::kShortestContent) {
            throw CommandFailure(r.origin + ": " + std::to_string(frames.end - frames.begin) +
                                 " sample frames are too short for a sample file, which holds " +
                                 "at least " + std::to_string(authoring::kShortestContent));
        }
        // The id 0 is a placeholder until the segments are sorted.
        plan.segments.push_back({r.role, r.name, r.name + ".aac", frames.begin, frames.end, 0});
    }
    // Stable, so that segments with equal ranges keep the order of the requests and get the same
    // ids on every run.
    std::stable_sort(plan.segments.begin(), plan.segments.end(),
                     [](const Segment& a, const Segment& b) {
                         return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
                     });
    // Ids follow the start times, not the order of the options: an intro at 0 s, an outro at 60 s
    // and a loop at 20 s get 1, 3 and 2. Counting from 1 leaves 0 free to mean that there is no
    // such segment.
    for (std::size_t i = 0; i < plan.segments.size(); ++i) {
        Segment& s = plan.segments[i];
        s.id = static_cast<int>(i + 1);
        if (s.role == SegmentRole::Intro) {
            plan.intro = s.id;
        } else if (s.role == SegmentRole::Outro) {
            plan.outro = s.id;
        }
    }
    for (const std::string& text : sequences) {
        plan.sequences.push_back(SequenceIds(text, plan.segments));
    }
    // Without --sequence, one sequence plays each loop once in time order. With no loops either,
    // sequences stays empty rather than holding an empty list, which the front() calls below rely
    // on.
    if (sequences.empty()) {
        std::vector<int> loops;
        for (const Segment& s : plan.segments) {
            if (s.role == SegmentRole::Loop) {
                loops.push_back(s.id);
            }
        }
        if (!loops.empty()) {
            plan.sequences.push_back(loops);
        }
    }
    // No outro: the arrangement ends with one more pass of the first sequence's first loop,
    // which follows any sequence's end as a repeat does.
    if (plan.outro == 0 && !plan.sequences.empty()) {
        // With an intro, loops 2 and 3 and no --sequence, the only sequence is 2,3 and the outro
        // becomes 2. The loop's sample then serves both uses, and no file is added.
        plan.outro = plan.sequences.front().front();
    }
    return plan;
}
