#include <stdexcept>

#include "LuSeamlessEngine.h"
#include "ReferenceTime.h"

CLuSeamlessEngine::~CLuSeamlessEngine() {
    ReleaseEngine();
}

void CLuSeamlessEngine::InitEngine(const wchar_t* path) {
    // A playback from an earlier call closes its decoder instance and file while the decoder
    // library that made the instance is still bound.
    ReleaseEngine();
    samplesDelivered = 0;
    pendingSkip = 0;
    streamChannels = 0;
    streamSampleRate = 0;

    const std::runtime_error failure("Error");
    if (!decoder.LoadDecoderLibrary() || !document.LoadDocument(path) || !MeasureSamples() ||
        !ComputeSequenceDurations() || !SetDurationSeconds(document.GetDefaultDuration())) {
        throw failure;
    }
    if (!SecondsToReferenceTime(document.GetDefaultFadingDuration(), fadingDuration)) {
        throw failure;
    }
}

bool CLuSeamlessEngine::InitAndStart(const wchar_t* path, REFERENCE_TIME presetDuration,
                                     REFERENCE_TIME presetFadingDuration) {
    try {
        InitEngine(path);
    } catch (const std::exception&) {
        return false;
    }
    if (presetDuration > 0 && !SetDuration(presetDuration)) {
        return false;
    }
    if (presetFadingDuration > 0) {
        fadingDuration = presetFadingDuration;
    }
    return StartPlayback();
}

bool CLuSeamlessEngine::SetDuration(REFERENCE_TIME duration) {
    if (started) {
        return false;
    }
    requestedDuration = duration;
    return Arrange(duration);
}

bool CLuSeamlessEngine::SetDurationSeconds(double seconds) {
    if (started) {
        return false;
    }
    // A duration that has no value in 100 ns units cannot be arranged.
    REFERENCE_TIME duration = 0;
    return SecondsToReferenceTime(seconds, duration) && SetDuration(duration);
}

bool CLuSeamlessEngine::MeasureSamples() {
    SampleDurationTable.clear();
    const std::wstring folder = document.GetSampleFolder();
    if (folder.empty()) {
        return false;
    }
    for (const auto& [id, name] : document.SampleTable) {
        if (name.empty()) {
            return false;
        }
        REFERENCE_TIME duration = MeasureFileDuration(folder + platform::AnsiToWide(name));
        // A file that cannot be opened, or is shorter than its start-up, plays for no time.
        SampleDurationTable[id] = duration >= 0 ? duration : 0;
    }
    return true;
}

bool CLuSeamlessEngine::ComputeSequenceDurations() {
    SequenceDurations.clear();
    for (const std::vector<SampleId>& sequence : document.SequenceList) {
        if (sequence.empty()) {
            return false;
        }
        REFERENCE_TIME sum = 0;
        for (SampleId id : sequence) {
            auto entry = SampleDurationTable.find(id);
            if (entry == SampleDurationTable.end()) {
                return false;
            }
            sum = SaturatingAdd(sum, entry->second);
        }
        SequenceDurations.push_back(sum);
    }
    return true;
}

REFERENCE_TIME CLuSeamlessEngine::SampleDuration(SampleId id) const {
    auto entry = SampleDurationTable.find(id);
    return entry != SampleDurationTable.end() ? entry->second : 0;
}
