// Writes the seed corpora of the fuzz targets into the folder given (fuzz/corpus): documents,
// ADTS files composed here or cut from the real fixtures, and engine inputs built from both.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "AdtsBuilder.h"
#include "AdtsFrameReader.h"
#include "EngineInput.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// Fixed when the program is built, so the fixtures are found whatever the working directory is.
const fs::path kFixtures = fs::path(LUSEAMLESS_SOURCE_DIR) / "tests" / "fixtures" / "real";

// Creates missing folders on the way and replaces a file of the same name, so the program can be
// run again over an existing corpus. The temporary stream closes the file at the end of the
// statement.
void Save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Reads in binary mode, so that line ends and frame bytes arrive unchanged; a file that cannot be
// opened gives an empty result.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first frames of a real fixture, cut at a frame boundary.
Bytes FirstFrames(const std::string& fixture, int frames) {
    const fs::path path = kFixtures / fixture;
    AdtsFrameReader reader;
    reader.OpenFile(Wide(path.string()));
    std::int32_t length = 0;
    std::int32_t count = 0;
    // SkipFrame does the work in the condition. The test of i comes first, so no frame beyond the
    // wanted number is counted; a shorter file simply ends the loop early.
    for (int i = 0; i < frames && reader.SkipFrame(length, count); ++i) {
    }
    // The sum of the frame lengths is the offset just past the last frame. It has to be taken
    // before Close, which zeroes the reader's fields.
    std::size_t bytes = static_cast<std::size_t>(reader.totalFrameBytes);
    reader.Close();
    Bytes file = ReadFile(path);
    // The minimum lets resize only shorten the file, never pad it with zeros.
    file.resize(std::min(bytes, file.size()));
    return file;
}

Bytes Concatenate(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Fields not named here keep the defaults of AdtsFrameFields.
AdtsFrameFields Shape(int rateIndex, int channels, int sampleCount = 0x7FF) {
    AdtsFrameFields fields;
    fields.sampleRateIndex = rateIndex;
    fields.channelConfiguration = channels;
    fields.sampleCount = sampleCount;
    return fields;
}

// Frames of unusual sample counts, an MPEG-2 frame with CRC, and a frame of 300 samples.
Bytes MixedFrames() {
    Bytes bytes = AdtsFile(3, 0);
    // The tag follows the count, so these four frames differ in both.
    for (int count : {300, 1023, 0, 0x7FF}) {
        AdtsFrameFields fields = Shape(4, 2, count);
        fields.tag = static_cast<std::uint32_t>(count);
        AppendAdtsFrame(bytes, fields);
    }
    // Rate index and channel configuration both differ from the frames just before, so the format
    // changes in the middle of the file.
    AdtsFrameFields crc = Shape(3, 1);
    crc.mpeg2 = true;
    crc.crc = true;
    AppendAdtsFrame(bytes, crc);
    return bytes;
}

// Besides one ordinary playlist, these cover a byte order mark with CRLF line ends, single quotes,
// CDATA and repeated or non-numeric ids; Latin-1 bytes with durations out of range; a bare root in
// lower case; and elements nested eight deep. DocumentSeeds names the files by index, so inserting
// an entry renames those after it.
const std::vector<std::string> kDocuments = {
    "<?xml version=\"1.0\"?>\n<!-- a playlist -->\n<QuorScalableAudio>\n<MetaInfo>\n"
    "<DefaultDuration>180</DefaultDuration>\n<DefaultFadingDuration>4.5</DefaultFadingDuration>\n"
    "<Title>Calm &amp; quiet</Title>\n</MetaInfo>\n<SampleCollection dir=\"loops\">\n"
    "<Intro>1</Intro>\n<Outro>2</Outro>\n<Sample id=\"1\">intro.aac</Sample>\n"
    "<Sample id=\"2\">outro.aac</Sample>\n<Sample id=\"3\">verse.aac</Sample>\n"
    "<Sample id=\"4\">chorus.aac</Sample>\n</SampleCollection>\n<SequenceCollection>\n"
    "<Sequence>3,4</Sequence>\n<Sequence>3,3,4</Sequence>\n</SequenceCollection>\n"
    "</QuorScalableAudio>\n",
    "\xEF\xBB\xBF<QuorScalableAudio>\r\n<MetaInfo><!-- none --><A>1</A></MetaInfo>\r\n"
    "<SampleCollection dir=''><Sample id='-5'><![CDATA[a b.aac]]></Sample><Intro id='7'>3</Intro>"
    "<Sample id='0'>zero.aac</Sample><Sample id='x'>x.aac</Sample><Sample id='-5'>c.aac</Sample>"
    "</SampleCollection><SequenceCollection><Sequence>1, 2, 3</Sequence><Sequence> </Sequence>"
    "<Other>007,8</Other><Sequence>12345,1</Sequence></SequenceCollection></QuorScalableAudio>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><QuorScalableAudio><MetaInfo>"
    "<DefaultDuration>1e400</DefaultDuration><DefaultFadingDuration>nan</DefaultFadingDuration>"
    "<DefaultDuration>90.5</DefaultDuration><Empty></Empty></MetaInfo><SampleCollection "
    "dir=\"caf\xE9\"><Sample id=\"2147483647\">\xE9t\xE9.aac</Sample></SampleCollection>"
    "</QuorScalableAudio>",
    "<quorscalableaudio/>",
    "<QuorScalableAudio><a><b><c><d><e><f><g x='1' y=\"2\" z='3'/></f></e></d></c></b></a>"
    "<?pi stuff?><!DOCTYPE x></QuorScalableAudio>",
};

// Both targets get the same set, as plain text with no leading choice byte, unlike the ADTS seeds.
void DocumentSeeds(const fs::path& corpus) {
    for (const char* target : {"document", "xml_extent"}) {
        for (std::size_t i = 0; i < kDocuments.size(); ++i) {
            Save(corpus / target, "composed-" + std::to_string(i) + ".xml", Text(kDocuments[i]));
        }
        for (const char* fixture : {"tone.xml", "mono.xml"}) {
            Save(corpus / target, fixture, ReadFile(kFixtures / fixture));
        }
    }
}

void AdtsSeeds(const fs::path& corpus) {
    const fs::path folder = corpus / "adts";
    // Puts one byte of choices ahead of the ADTS data, so a saved seed is not itself a plain ADTS
    // file. The braces around choices make a vector holding that one value rather than one of that
    // length.
    auto save = [&](const std::string& name, std::uint8_t choices, const Bytes& file) {
        Save(folder, name, Concatenate({{choices}, file}));
    };
    save("stereo.aac", 0x00, AdtsFile(6, 0));
    save("mixed.aac", 0xA5, MixedFrames());
    // Three letters and 125 spaces make 128 bytes, the size of an ID3v1 tag.
    save("tag.aac", 0xFF, Concatenate({AdtsFile(2, 0), Text("TAG"), Bytes(125, 0x20)}));
    // The text after the marker matters: AdtsFrameReader recognises a tag only when at least one
    // more byte follows it. The Lyrics3 seed below does the same.
    save("ape.aac", 0x0F, Concatenate({AdtsFile(2, 0), Text("APETAGEXtrailing")}));
    save("lyrics.aac", 0xF0, Concatenate({AdtsFile(2, 0), Text("LYRICSBEGINtrailing")}));
    save("garbage.aac", 0x55, Concatenate({AdtsFile(3, 0), Text("not a frame at all")}));
    // The second frame's fields ask for length 0, below the header size that NextFrame demands.
    // The lambda is called on the spot, only to change that one field.
    save("zero-length.aac", 0x33, Concatenate({AdtsFile(1, 0), AdtsFile(1, 0, [] {
                                                   AdtsFrameFields fields;
                                                   fields.frameLength = 0;
                                                   return fields;
                                               }())}));
    save("real.aac", 0x96, FirstFrames("tone-intro.aac", 12));
}

EngineCall Call(EngineOperation operation, std::uint16_t argument) {
    return {operation, argument};
}

// Produces, seeks into the middle and near an entry boundary, rearranges and plays to the end.
std::vector<EngineCall> PlayingScript() {
    // By the encoding in EngineInput.h, Produce 20 asks for up to 21 blocks, and 65280 / 3 is
    // 21760, about a third of the piece. 0xFE01 is entry 1 with offset -2, while 5000 and 15000
    // are 500 ms and 1500 ms. The last seek, 0xFF02, is one of the extreme codes.
    return {Call(EngineOperation::kProduce, 20),
            Call(EngineOperation::kSeek, 65280 / 3),
            Call(EngineOperation::kProduce, 10),
            Call(EngineOperation::kSeekNearBoundary, 0xFE01),
            Call(EngineOperation::kProduce, 4),
            Call(EngineOperation::kChangeFade, 5000),
            Call(EngineOperation::kChangeDuration, 15000),
            Call(EngineOperation::kProduce, 255),
            Call(EngineOperation::kRestart, 0),
            Call(EngineOperation::kSeek, 0xFF02)};
}

// Expects at least three samples: the first is the intro, the second the outro, and the third
// fills the sequence. A fourth adds a second sequence. Duration and fade are DurationText codes,
// not seconds.
EngineInput Playlist(std::vector<Bytes> samples, std::uint8_t duration, std::uint8_t fade) {
    EngineInput input;
    input.introSlot = 0;
    input.outroSlot = 1;
    input.defaultDuration = duration;
    input.defaultFadingDuration = fade;
    input.sequences = {{2}};
    // The size has to be read before samples is moved from below.
    if (samples.size() > 3) {
        input.sequences.push_back({2, 3});
    }
    input.samples = std::move(samples);
    input.script = PlayingScript();
    return input;
}

void EngineSeeds(const fs::path& corpus) {
    const fs::path fake = corpus / "engine";
    // Codes 48 and 8 are 1.5 s and 0.25 s; the other calls use the same scale of 32 to the second.
    Save(fake, "stereo.bin",
         WriteEngineInput(Playlist({AdtsFile(8, 0), AdtsFile(6, 100), AdtsFile(12, 200)}, 48, 8)));
    // Four samples, so this playlist also gets the second sequence, {2, 3}.
    Save(fake, "mono-48k.bin",
         WriteEngineInput(Playlist({AdtsFile(8, 0, Shape(3, 1)), AdtsFile(6, 100, Shape(3, 1)),
                                    AdtsFile(12, 200, Shape(3, 1)), AdtsFile(5, 300, Shape(3, 1))},
                                   64, 16)));
    // The intro changes format midway, and the last file ends in text that is no frame.
    Save(fake, "mixed.bin",
         WriteEngineInput(Playlist({MixedFrames(), AdtsFile(6, 100),
                                    Concatenate({AdtsFile(9, 200), Text("no more frames")})},
                                   96, 0)));
    EngineInput limits = Playlist({AdtsFile(8, 0), AdtsFile(6, 100), AdtsFile(12, 200)}, 32, 0);
    // Id set 1 gives the intro the largest 32-bit id and the outro the smallest.
    limits.idSet = 1;
    // With the sequences dropped, only the intro and outro slots still refer to samples.
    limits.sequences = {};
    Save(fake, "id-limits.bin", WriteEngineInput(limits));
    // Both codes lie above 239 and so select odd texts; 242 is "inf".
    EngineInput odd = Playlist({AdtsFile(8, 0), AdtsFile(6, 100), AdtsFile(12, 200)}, 242, 240);
    odd.idSet = 2;
    Save(fake, "odd-durations.bin", WriteEngineInput(odd));

    // Seeds cut from real fixtures go to a folder of their own, apart from the composed ones.
    const fs::path real = corpus / "engine_real";
    Save(real, "tone.bin",
         WriteEngineInput(
             Playlist({FirstFrames("tone-intro.aac", 6), FirstFrames("tone-outro.aac", 6),
                       FirstFrames("tone-sequence.aac", 8)},
                      16, 4)));
    // One fixture cut to three lengths, so the samples share a beginning but differ in size.
    Save(real, "mono.bin",
         WriteEngineInput(Playlist(
             {FirstFrames("mono.aac", 8), FirstFrames("mono.aac", 5), FirstFrames("mono.aac", 7)},
             12, 0)));
    Save(real, "mixed-formats.bin",
         WriteEngineInput(Playlist({FirstFrames("tone-intro.aac", 6), FirstFrames("mono.aac", 6),
                                    FirstFrames("tone-sequence.aac", 6)},
                                   16, 0)));
}

}  // namespace

// Takes exactly one argument and returns 2 otherwise. The folder need not exist, since Save
// creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seed_corpus <corpus folder>\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    DocumentSeeds(corpus);
    AdtsSeeds(corpus);
    EngineSeeds(corpus);
    return 0;
}
