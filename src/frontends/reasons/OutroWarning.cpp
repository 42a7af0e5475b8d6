/*
 * Words the warning that a piece stops before its outro. UnheardOutroWarning takes the requested
 * length from the engine and has FindOutroEnding judge it, then OutroWarning turns that finding
 * into text and NearestLengths adds the lengths that would end with the outro.
 */
#include "OutroWarning.h"

#include "DisplayText.h"

namespace {

std::string NearestLengths(const OutroEnding& e) {
    if (e.cleanBelow && e.cleanAbove) {
        return "the nearest lengths that end with it are " + FormatExactSeconds(*e.cleanBelow) +
               " and " + FormatExactSeconds(*e.cleanAbove);
    }
    // At most one side is set from here on, so the one that exists is both the value shown and the
    // reason for the note that none is longer or shorter.
    if (e.cleanBelow || e.cleanAbove) {
        return "the nearest length that ends with it is " +
               FormatExactSeconds(e.cleanBelow ? *e.cleanBelow : *e.cleanAbove) +
               (e.cleanBelow ? " (none is longer)" : " (none is shorter)");
    }
    return "no length ends with it";
}

}  // namespace

std::string OutroWarning(const OutroEnding& e, REFERENCE_TIME requested) {
    if (e.endsInOutro) {
        return "";
    }
    // An outro that begins where the arrangement ends has no length, so the text speaks of a cut
    // arrangement rather than of an unheard outro.
    if (e.outroStart == e.arranged) {
        return "the piece is cut at " + FormatSeconds(requested) +
               ", before its arrangement ends at " + FormatSeconds(e.arranged) +
               " (it has no outro); " + NearestLengths(e);
    }
    return "the piece ends at " + FormatSeconds(requested) + ", before the outro begins at " +
           FormatSeconds(e.outroStart) + ", so the outro is never heard; " + NearestLengths(e);
}

std::string UnheardOutroWarning(const CLuSeamlessEngine& engine) {
    const REFERENCE_TIME requested = engine.RequestedDuration();
    return OutroWarning(FindOutroEnding(engine.Material(), requested), requested);
}
