#include "ArrangementReview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "Arrangement.h"
#include "ReferenceTime.h"
#include "Seconds.h"

namespace {

// How the filter reads a meta-information duration: strtod of the text, infinity as 0.
struct DurationText {
    bool present = false;
    std::string text;
    double seconds = 0.0;
    bool number = false;    // the text begins with a number
    bool complete = false;  // nothing but white space follows it
};

DurationText ReadDurationText(const ScalableAudioDocument& document, const char* key) {
    DurationText d;
    auto entry = document.MetaInfoTable.find(key);
    if (entry == document.MetaInfoTable.end() || entry->second.empty()) {
        return d;
    }
    d.present = true;
    d.text = entry->second;
    char* end = nullptr;
    d.seconds = std::strtod(d.text.c_str(), &end);
    d.number = end != d.text.c_str();
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) {
        ++end;
    }
    d.complete = d.number && *end == '\0';
    return d;
}

// Warnings about a duration text the filter reads otherwise than written; the seconds it uses.
double ReviewDurationText(const std::string& where, const char* key, const DurationText& d,
                          Findings& findings) {
    const std::string quoted = std::string(key) + " \"" + d.text + "\"";
    if (!d.number) {
        findings.Warning(where, quoted + " is not a number; the filter takes 0 s");
        return 0.0;
    }
    if (std::isinf(d.seconds)) {
        findings.Warning(where, quoted + " is too large; the filter takes 0 s");
        return 0.0;
    }
    if (!d.complete) {
        char seconds[32];
        std::snprintf(seconds, sizeof(seconds), "%g", d.seconds);
        findings.Warning(where, quoted + " reads as " + seconds + " s; the rest is ignored");
    }
    return d.seconds;
}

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
    if (std::min_element(sequences.begin(), sequences.end(), shorter)->duration == 0) {
        return "its shortest sequence plays for 0 s";
    }
    return "it would take more than " + std::to_string(kMaxArrangedEntries) + " entries";
}

// Whether the engine arranges seconds from material, as it arranges a default duration.
bool Arrangeable(const PieceMaterial& material, double seconds) {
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
            findings.Warning(locations.sequences.at(i),
                             "this sequence plays for 0 s: it never fills a piece, and as the "
                             "shortest it makes lengths that need it fail");
        }
    }

    const DurationText duration = ReadDurationText(document, "DefaultDuration");
    double seconds = 0.0;
    if (!duration.present) {
        findings.Warning(path,
                         "there is no DefaultDuration: a host that sets no length gets a "
                         "piece of 0 s, which is silent");
    } else {
        seconds = ReviewDurationText(path, "DefaultDuration", duration, findings);
        if (!(seconds > 0.0) && !std::isnan(seconds)) {
            findings.Warning(path,
                             "DefaultDuration is 0 s or less: a host that sets no length "
                             "gets a silent piece");
        }
    }
    if (!Arrangeable(material, seconds)) {
        findings.Refusal(path, "the default duration (DefaultDuration \"" + duration.text +
                                   "\") cannot be arranged: " + ShortfallReason(material, seconds) +
                                   "; the filter refuses the playlist");
    }

    const DurationText fading = ReadDurationText(document, "DefaultFadingDuration");
    if (fading.present) {
        const double fade = ReviewDurationText(path, "DefaultFadingDuration", fading, findings);
        REFERENCE_TIME fadeTime = 0;
        if (!SecondsToReferenceTime(fade, fadeTime)) {
            findings.Refusal(path, "DefaultFadingDuration \"" + fading.text +
                                       "\" is not a usable time: the filter refuses the playlist");
        } else if (fade < 0.0) {
            findings.Warning(path, "DefaultFadingDuration is negative: the piece is not faded");
        } else if (seconds > 0.0 && fade > seconds) {
            findings.Warning(path,
                             "DefaultFadingDuration is longer than DefaultDuration: the "
                             "piece starts below full level");
        }
    }
}
