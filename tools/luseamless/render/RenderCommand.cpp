#include <cstdio>
#include <vector>

#include "Commands.h"
#include "FailureReasons.h"
#include "OutroWarning.h"
#include "PinDelivery.h"
#include "PlaybackFailures.h"
#include "PlaylistLoading.h"
#include "ProgressBar.h"
#include "ReferenceTime.h"
#include "Seconds.h"
#include "ToolErrors.h"
#include "WavWriter.h"

namespace {

struct RenderTimes {
    REFERENCE_TIME presetDuration = 0;  // 0: the document's default
    std::optional<REFERENCE_TIME> fade;
    std::optional<REFERENCE_TIME> start;
};

RenderTimes ReadTimes(const RenderOptions& options) {
    RenderTimes times;
    const REFERENCE_TIME duration = SecondsOption("--duration", options.duration);
    times.presetDuration = duration > 0 ? duration : 0;
    if (options.fade) {
        times.fade = SecondsOption("--fade", *options.fade);
    }
    if (options.start) {
        if (*options.start < 0.0) {
            throw UsageError("--start: the piece begins at 0 s");
        }
        times.start = SecondsOption("--start", *options.start);
    }
    return times;
}

// Writes whole sample frames and keeps a frame's first values until its rest arrives: only
// the last block of a piece may end inside a frame, and a WAV file cannot hold that part.
// Collects whole sample frames and hands them to the WAV writer in large writes: one write a
// block would cost a system call every 1024 frames.
class FrameWriter {
  public:
    FrameWriter(WavWriter& output, unsigned channelCount) : wav(output), channels(channelCount) {
        pending.reserve(kBatchValues + 8192);
    }

    void Write(const std::vector<std::int16_t>& values) {
        pending.insert(pending.end(), values.begin(), values.end());
        if (pending.size() >= kBatchValues) {
            Flush();
        }
    }
    // Writes every whole frame collected; a part frame waits for the rest of its values.
    void Flush() {
        const std::size_t whole = pending.size() / channels * channels;
        wav.Write(pending.data(), static_cast<std::int64_t>(whole / channels));
        written += static_cast<std::int64_t>(whole / channels);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    // Whole frames taken, written or not yet.
    std::int64_t Frames() const {
        return written + static_cast<std::int64_t>(pending.size() / channels);
    }

  private:
    static constexpr std::size_t kBatchValues = 1 << 18;
    WavWriter& wav;
    std::size_t channels;
    std::vector<std::int16_t> pending;
    std::int64_t written = 0;
};

void WarnIfOutroUnheard(const CLuSeamlessEngine& engine) {
    const std::string warning = UnheardOutroWarning(engine);
    if (!warning.empty()) {
        std::fprintf(stderr, "luseamless: warning: %s\n", warning.c_str());
    }
}

}  // namespace

int RunRender(const RenderOptions& options) {
    const RenderTimes times = ReadTimes(options);
    CLuSeamlessEngine engine;
    StartPlaylist(engine, options.playlist, times.presetDuration);
    PinDelivery pin(engine);
    WarnIfOutroUnheard(engine);
    if (times.fade) {
        engine.SetFadingDuration(*times.fade);
    }
    if (times.start && !engine.Seek(*times.start)) {
        throw CommandFailure(SeekFailure(engine, *times.start));
    }

    WavWriter wav(options.output, pin.FormatChannels(), pin.FormatSampleRate());
    FrameWriter writer(wav, pin.FormatChannels());
    const REFERENCE_TIME from = times.start.value_or(0);
    const double rate = pin.FormatSampleRate();
    ProgressBar progress(ReferenceTimeToSeconds(engine.RequestedDuration() - from), !options.quiet);
    while (pin.Next()) {
        writer.Write(pin.Pcm());
        progress.Update(static_cast<double>(writer.Frames()) / rate);
    }
    writer.Flush();
    progress.Finish(static_cast<double>(writer.Frames()) / rate);
    const double reached = ReferenceTimeToSeconds(from) + writer.Frames() / rate;
    ThrowIfPlaybackFailed(pin, options.playlist, reached);
    wav.Finish();
    if (pin.Ending() == PinDelivery::End::BlockTooLarge) {
        std::fprintf(stderr,
                     "luseamless: warning: the piece ends early at %.3f s, as the filter's does: a "
                     "block of %d values is larger than its buffer of %lld\n",
                     reached, pin.RefusedBlockValues(), static_cast<long long>(pin.BufferValues()));
    }
    return 0;
}
