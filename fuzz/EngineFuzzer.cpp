// The whole engine on a playlist and sample files made from the input (EngineInput.h): load,
// arrange, start, produce blocks, reposition, rearrange, restart, and play to the end with a
// bound on the work. Built twice, beside the fake decoder and beside the real one.
//
// Besides the sanitizers' checks, every delivered block must lie in the decoder's output, carry
// the stream's format and never reach beyond the end of the requested duration.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ConvertToPcm16.h"
#include "EngineInput.h"
#include "FuzzCheck.h"
#include "LuSeamlessEngine.h"
#include "Platform.h"
#include "TempFolder.h"

namespace {

// Blocks and script calls per input, the final play to the end included; the build sets fewer
// for the real decoder, whose frames cost far more (a Seek decodes one too).
constexpr int kMaxBlocks = LUSEAMLESS_FUZZ_MAX_BLOCKS;
constexpr std::size_t kMaxCalls = LUSEAMLESS_FUZZ_MAX_CALLS;
constexpr REFERENCE_TIME kUnitsPerTenthMillisecond = 1000;

const TempFolder& Folder() {
    static const TempFolder folder;
    return folder;
}

std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

std::wstring WritePlaylist(const EngineInput& input) {
    const int count = static_cast<int>(input.samples.size());
    std::string xml = "<QuorScalableAudio><MetaInfo>" +
                      Element("DefaultDuration", DurationText(input.defaultDuration)) +
                      Element("DefaultFadingDuration", DurationText(input.defaultFadingDuration)) +
                      "</MetaInfo><SampleCollection dir=\".\">";
    for (auto [name, slot] : {std::pair{"Intro", input.introSlot}, {"Outro", input.outroSlot}}) {
        std::int32_t id = SlotId(input.idSet, slot, count);
        if (id != 0) {
            xml += Element(name, std::to_string(id));
        }
    }
    for (int s = 0; s < count; ++s) {
        std::string name = "s" + std::to_string(s) + ".aac";
        xml += "<Sample id=\"" + std::to_string(SlotId(input.idSet, s, count)) + "\">" + name +
               "</Sample>";
        const std::vector<unsigned char>& bytes = input.samples[static_cast<std::size_t>(s)];
        Folder().Write(name, std::string(bytes.begin(), bytes.end()));
    }
    xml += "</SampleCollection><SequenceCollection>";
    for (const std::vector<int>& sequence : input.sequences) {
        std::string text;
        for (int slot : sequence) {
            text += (text.empty() ? "" : ",") + std::to_string(SlotId(input.idSet, slot, count));
        }
        xml += Element("Sequence", text);
    }
    xml += "</SequenceCollection></QuorScalableAudio>";
    return Wide(Folder().Write("playlist.xml", xml));
}

REFERENCE_TIME TenthsOfMilliseconds(std::uint16_t argument) {
    if (argument > 0xFFF0) {
        static const REFERENCE_TIME kExtremes[] = {std::numeric_limits<REFERENCE_TIME>::max(),
                                                   std::numeric_limits<REFERENCE_TIME>::min(), -1,
                                                   0, 1};
        return kExtremes[(argument - 0xFFF1) % 5];
    }
    return argument * kUnitsPerTenthMillisecond;
}

// Values of all channels up to time t, counted in whole sample frames.
std::int64_t Values(REFERENCE_TIME t, std::uint32_t rate, std::uint32_t channels) {
    return FramesBefore(t, rate) * channels;
}

// Plays the piece and checks each block against what has been delivered since the position was
// last known.
class EngineRun {
  public:
    explicit EngineRun(CLuSeamlessEngine& engine) : engine(engine) {}

    void Started(bool ok) {
        known = ok;
        position = 0;
    }
    // After a Seek to t, playback goes on where straight play stands at t.
    void Seeked(REFERENCE_TIME t, bool ok) {
        known = ok;
        if (ok) {
            position = Values(t, engine.StreamSampleRate(), engine.StreamChannels());
        }
    }

    // Produces up to count blocks, until one is not delivered.
    void Produce(int count) {
        for (int i = 0; i < count && blocks < kMaxBlocks; ++i, ++blocks) {
            DecodedBlock block{};
            int result = engine.ProduceBlock(block);
            FUZZ_CHECK(result == kBlockDelivered || result == kEndOfStream ||
                       result == kBlockFailed);
            if (result != kBlockDelivered) {
                known = known && result == kEndOfStream;
                return;
            }
            CheckBlock(block);
        }
    }

  private:
    void CheckBlock(const DecodedBlock& block) {
        FUZZ_CHECK(block.samples != nullptr && block.sampleCount > 0);
        FUZZ_CHECK(block.channels == engine.StreamChannels() &&
                   block.sampleRate == engine.StreamSampleRate());
        pcm.resize(static_cast<std::size_t>(block.sampleCount));
        ConvertToPcm16(block.samples, block.sampleCount, pcm.data());
        if (known) {
            std::int64_t piece =
                Values(engine.RequestedDuration(), block.sampleRate, block.channels);
            FUZZ_CHECK(position < piece && position + block.sampleCount <= piece);
            position += block.sampleCount;
        }
    }

    CLuSeamlessEngine& engine;
    bool known = false;
    std::int64_t position = 0;
    int blocks = 0;
    std::vector<std::int16_t> pcm;
};

REFERENCE_TIME SeekTarget(const CLuSeamlessEngine& engine, std::uint16_t argument) {
    const REFERENCE_TIME total = engine.Arranged().total;
    if (argument > 0xFF00) {
        const REFERENCE_TIME extremes[] = {total, total - 1, -1,
                                           std::numeric_limits<REFERENCE_TIME>::min(),
                                           std::numeric_limits<REFERENCE_TIME>::max()};
        return extremes[(argument - 0xFF01) % 5];
    }
    return static_cast<REFERENCE_TIME>(static_cast<double>(total) * (argument / 65280.0));
}

REFERENCE_TIME BoundaryTarget(const CLuSeamlessEngine& engine, std::uint16_t argument) {
    const std::vector<ArrangedEntry>& entries = engine.Arranged().entries;
    const REFERENCE_TIME start =
        entries.empty() ? 0 : entries[(argument & 0xFF) % entries.size()].start;
    return start + static_cast<std::int8_t>(argument >> 8);
}

void Run(CLuSeamlessEngine& engine, const EngineInput& input) {
    EngineRun run(engine);
    run.Started(engine.StartPlayback());
    for (std::size_t i = 0; i < input.script.size() && i < kMaxCalls; ++i) {
        const EngineCall& call = input.script[i];
        switch (call.operation) {
            case EngineOperation::kProduce:
                run.Produce(call.argument % 256 + 1);
                break;
            case EngineOperation::kSeek:
            case EngineOperation::kSeekNearBoundary: {
                REFERENCE_TIME t = call.operation == EngineOperation::kSeek
                                       ? SeekTarget(engine, call.argument)
                                       : BoundaryTarget(engine, call.argument);
                run.Seeked(t, engine.Seek(t));
                break;
            }
            case EngineOperation::kChangeDuration:
                engine.StopPlayback();
                engine.SetDuration(TenthsOfMilliseconds(call.argument));
                run.Started(engine.StartPlayback());
                break;
            case EngineOperation::kChangeFade:
                engine.SetFadingDuration(TenthsOfMilliseconds(call.argument));
                break;
            default:
                engine.StopPlayback();
                run.Started(engine.StartPlayback());
                break;
        }
    }
    run.Produce(kMaxBlocks);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Held loaded for the whole run, so that each engine binds it without mapping it anew.
    std::wstring library = platform::ModuleFolder() + platform::kDecoderLibraryName;
    if (platform::LoadLibraryFile(library) == nullptr) {
        std::fprintf(stderr, "no decoder library beside the fuzzer\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EngineInput input = ReadEngineInput(data, size);
    std::wstring path = WritePlaylist(input);
    CLuSeamlessEngine engine;
    const StartResult loaded = engine.Load(path.c_str());
    if (loaded.failed != StartStep::None) {
        // Loading never starts playback, so it never finds a stream without a format.
        FUZZ_CHECK(!loaded.Started() && !engine.Started());
        return 0;
    }
    Run(engine, input);
    return 0;
}
