/*
 * Builds the playlist in its constructor: three ADTS files of equal shape are written to the
 * temporary folder, then an XML document that refers to them by sample id, whose path is kept in
 * wide form. Id 1 is the intro, 2 the outro and 3 the looped sequence.
 */
#include "ComposedPlaylist.h"

#include "AdtsBuilder.h"

namespace {

constexpr int kFramesPerSample = 50;

}  // namespace

ComposedPlaylist::ComposedPlaylist(const ComposedPlaylistOptions& options) {
    AdtsFrameFields shape;
    shape.channelConfiguration = options.channelConfiguration;
    shape.sampleRateIndex = options.sampleRateIndex;
    for (const char* name : {"intro.aac", "loop.aac", "outro.aac"}) {
        WriteBytes(folder.File(name), AdtsFile(kFramesPerSample, 0, shape));
    }
    // With withSequence false the SequenceCollection is still written, only empty, and sample 3
    // stays listed but unused.
    const std::string document =
        "<?xml version=\"1.0\"?>\n<QuorScalableAudio>\n<MetaInfo>"
        "<DefaultDuration>" +
        options.defaultDuration +
        "</DefaultDuration>"
        "<DefaultFadingDuration>" +
        options.defaultFadingDuration +
        "</DefaultFadingDuration>"
        "<Title>Composed</Title><Empty></Empty>"
        "</MetaInfo>\n<SampleCollection dir=\".\"><Intro>1</Intro><Outro>2</Outro>"
        "<Sample id=\"1\">intro.aac</Sample><Sample id=\"2\">outro.aac</Sample>"
        "<Sample id=\"3\">loop.aac</Sample></SampleCollection>\n"
        "<SequenceCollection>" +
        std::string(options.withSequence ? "<Sequence>3</Sequence>" : "") +
        "</SequenceCollection>\n</QuorScalableAudio>\n";
    path = Wide(folder.Write("playlist.xml", document));
}
