/*
 * Judges whether the default length and fade of a loaded playlist can be arranged, and records the
 * outcome as findings. The material is measured first, and nothing is reported here if that fails.
 * Sequences that cannot fill a piece come next, then the default duration, then the fade, which is
 * compared with that duration. Refusals stand for values with which the filter rejects the
 * playlist; the rest are warnings.
 */
#include "ArrangementReview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "Arrangement.h"
#include "DocumentNames.h"
#include "ReferenceTime.h"
#include "Seconds.h"

namespace {

// A duration entry of the meta-information, and the seconds the document takes from it.
struct DurationEntry {
    // While this is false the text is empty and the seconds are 0, whatever the document returned
    // for the entry.
    bool present = false;
    std::string text;
    double seconds = 0.0;
};

DurationEntry ReadDurationEntry(const ScalableAudioDocument& document, const char* key,
                                double seconds) {
    // The call with no buffer only asks whether the key exists, a negative result meaning it does
    // not. This also guards the at() below, which throws for a missing key.
    if (document.LookupMetaInfo(key, nullptr, 0) < 0) {
        return {};
    }
    return {true, document.MetaInfoTable.at(key), seconds};
}

// Warnings about a duration text the filter reads otherwise than written: where the number it
// begins with ends, and whether that overflows, are facts of the text beside the seconds taken.
void ReviewDurationText(const std::string& where, const char* key, const DurationEntry& d,
                        Findings& findings) {
    const std::string quoted = std::string(key) + " \"" + d.text + "\"";
    char* end = nullptr;
    const double written = std::strtod(d.text.c_str(), &end);
    // strtod leaves end at the start of the text when it finds no number there.
    if (end == d.text.c_str()) {
        findings.Warning(where, quoted + " is not a number; the filter takes 0 s");
        return;
    }
    // strtod returns infinity when the number exceeds the range of a double, as "1e999" does.
    if (std::isinf(written)) {
        findings.Warning(where, quoted + " is too large; the filter takes 0 s");
        return;
    }
    // Trailing white space is no reason for a warning: "12.5 " passes, while "12.5 s" is reported
    // because the s remains.
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) {
        ++end;
    }
    if (*end != '\0') {
        char seconds[32];
        std::snprintf(seconds, sizeof(seconds), "%g", d.seconds);
        findings.Warning(where, quoted + " reads as " + seconds + " s; the rest is ignored");
    }
}

// Call this only after Arrangeable has returned false. The causes are ruled out in turn, and the
// limit on entries is what is left, so for a length that can be arranged the last answer would be
// untrue.
std::string ShortfallReason(const PieceMaterial& material, double seconds) {
    REFERENCE_TIME time = 0;
    if (!SecondsToReferenceTime(seconds, time)) {
        return "it is not a usable time";
    }
    const std::vector<MeasuredSequence>& sequences = material.sequences;
    if (sequences.empty()) {
        return "there is no sequence to fill it";
    }
    const auto shorter = [](const MeasuredSequence& a, const MeasuredSequence& b) {
        return a.duration < b.duration;
    };
    // min_element returns an iterator that may be dereferenced only because the empty list was
    // dealt with above.
    if (std::min_element(sequences.begin(), sequences.end(), shorter)->duration == 0) {
        return "its shortest sequence plays for 0 s";
    }
    return "it would take more than " + std::to_string(kMaxArrangedEntries) + " entries";
}

// Whether the engine arranges seconds from material, as it arranges a default duration.
bool Arrangeable(const PieceMaterial& material, double seconds) {
    // The conversion must succeed before the arrangement is tried, since it is what fills time.
    REFERENCE_TIME time = 0;
    return SecondsToReferenceTime(seconds, time) && ArrangedLengthOf(material, time).covered;
}

}  // namespace

void ReviewArrangement(const std::string& path, const ScalableAudioDocument& loaded,
                       const DocumentLocations& locations, Findings& findings) {
    PieceMaterial material;
    if (MeasurePieceMaterial(loaded, material).kind != MeasureFailure::Kind::None) {
        // The reasons are findings of the document review.
        return;
    }
    const ScalableAudioDocument& document = loaded;
    const REFERENCE_TIME introAndOutro = SaturatingAdd(material.SampleDuration(material.intro),
                                                       material.SampleDuration(material.outro));
    if (material.sequences.empty()) {
        findings.Warning(path,
                         "there is no sequence: every piece is the intro and the outro, and "
                         "no length above " +
                             FormatSeconds(introAndOutro) + " can be arranged");
    }
    for (std::size_t i = 0; i < material.sequences.size(); ++i) {
        if (material.sequences[i].duration == 0) {
            // Sequence i of the material is looked up as location i, so locations must come from
            // the review of the same load, which adds one per kept sequence. A list that is too
            // short makes at() throw.
            findings.Warning(locations.sequences.at(i),
                             "this sequence plays for 0 s: it never fills a piece, and as the "
                             "shortest it makes lengths that need it fail");
        }
    }

    const DurationEntry duration =
        ReadDurationEntry(document, kDefaultDurationEntry, document.GetDefaultDuration());
    const std::string durationName = kDefaultDurationEntry;
    if (!duration.present) {
        findings.Warning(path, "there is no " + durationName +
                                   ": a host that sets no length gets a piece of 0 s, which is "
                                   "silent");
    } else {
        ReviewDurationText(path, kDefaultDurationEntry, duration, findings);
        // The negated comparison is also true for NaN, which is neither 0 nor less, so NaN is
        // excluded here and left to the arrangement check below.
        if (!(duration.seconds > 0.0) && !std::isnan(duration.seconds)) {
            findings.Warning(path, durationName +
                                       " is 0 s or less: a host that sets no length gets a "
                                       "silent piece");
        }
    }
    // Also runs when the entry is missing, with 0 s as the length to arrange.
    if (!Arrangeable(material, duration.seconds)) {
        findings.Refusal(
            path, "the default duration (" + durationName + " \"" + duration.text +
                      "\") cannot be arranged: " + ShortfallReason(material, duration.seconds) +
                      "; the filter refuses the playlist");
    }

    const DurationEntry fading = ReadDurationEntry(document, kDefaultFadingDurationEntry,
                                                   document.GetDefaultFadingDuration());
    const std::string fadingName = kDefaultFadingDurationEntry;
    if (fading.present) {
        ReviewDurationText(path, kDefaultFadingDurationEntry, fading, findings);
        REFERENCE_TIME fadeTime = 0;
        // Usability is tested first, so a time that cannot be converted is a refusal whatever its
        // sign. The comparison with the duration needs a positive duration, as one of 0 s or less
        // has its own warning above. With a duration of 10 s and a fade of 15 s, the fade would
        // have to begin 5 s before the piece.
        if (!SecondsToReferenceTime(fading.seconds, fadeTime)) {
            findings.Refusal(path, fadingName + " \"" + fading.text +
                                       "\" is not a usable time: the filter refuses the playlist");
        } else if (fading.seconds < 0.0) {
            findings.Warning(path, fadingName + " is negative: the piece is not faded");
        } else if (duration.seconds > 0.0 && fading.seconds > duration.seconds) {
            findings.Warning(path, fadingName + " is longer than " + durationName +
                                       ": the piece starts below full level");
        }
    }
}
