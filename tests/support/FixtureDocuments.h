#pragma once
// The playlists of the committed real fixtures (tests/fixtures/real), shared by the tool that
// writes them and the tests that write variants of them beside copies of the sample files.

#include <string>

#include "FixtureSignals.h"

namespace fixtures {

// A playlist of the given meta-information entries, sample elements and sequence elements,
// each element a line of its own; its samples lie in the playlist's own folder.
inline std::string PlaylistDocument(const std::string& meta, const std::string& samples,
                                    const std::string& sequences) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<QuorScalableAudio>\n"
           "  <MetaInfo>\n" +
           meta +
           "  </MetaInfo>\n"
           "  <SampleCollection dir=\".\">\n" +
           samples +
           "  </SampleCollection>\n"
           "  <SequenceCollection>\n" +
           sequences +
           "  </SequenceCollection>\n"
           "</QuorScalableAudio>\n";
}

// The meta-information entries of a default length and fade, in seconds.
inline std::string DurationMeta(const std::string& defaultSeconds,
                                const std::string& fadingSeconds) {
    return "    <DefaultDuration>" + defaultSeconds + "</DefaultDuration>\n" +
           "    <DefaultFadingDuration>" + fadingSeconds + "</DefaultFadingDuration>\n";
}

inline std::string SampleElement(int id, const std::string& file) {
    return "    <Sample id=\"" + std::to_string(id) + "\">" + file + "</Sample>\n";
}

// The stereo tone cut into intro (1), outro (2) and one sequence sample (3), as long as the
// tone by default, with the given fade.
inline std::string ToneDocument(const std::string& fadingSeconds) {
    return PlaylistDocument(DurationMeta("3.85", fadingSeconds),
                            "    <Intro>1</Intro>\n    <Outro>2</Outro>\n" +
                                SampleElement(1, kIntroFile) + SampleElement(2, kOutroFile) +
                                SampleElement(3, kSequenceFile),
                            "    <Sequence>3</Sequence>\n");
}

}  // namespace fixtures
