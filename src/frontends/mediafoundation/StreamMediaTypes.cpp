/*
 * Translates between the stream's sample format and Media Foundation's audio media types: one
 * function builds a complete type to offer, the other reads the format back from a type.
 */
#include "StreamMediaTypes.h"

#include "MediaFoundationCalls.h"
#include "Pcm16Delivery.h"

namespace {

std::uint32_t BytesPerValue(SampleFormat format) {
    return format == SampleFormat::Pcm16 ? kPcm16BytesPerValue : sizeof(float);
}

}  // namespace

Microsoft::WRL::ComPtr<IMFMediaType> MakeStreamMediaType(SampleFormat format,
                                                         std::uint32_t channels,
                                                         std::uint32_t sampleRate) {
    Microsoft::WRL::ComPtr<IMFMediaType> type;
    // The table is used without a null check, so MediaFoundation() must have succeeded before.
    if (FAILED(MediaFoundation()->createMediaType(&type))) {
        return nullptr;
    }
    // A block is one value for every channel: 16-bit stereo gives 2 * 2 = 4 bytes, and at 44100 Hz
    // 176400 bytes per second.
    const std::uint32_t blockAlign = channels * BytesPerValue(format);
    const GUID& subtype = format == SampleFormat::Pcm16 ? MFAudioFormat_PCM : MFAudioFormat_Float;
    const bool made =
        SUCCEEDED(type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio)) &&
        SUCCEEDED(type->SetGUID(MF_MT_SUBTYPE, subtype)) &&
        SUCCEEDED(type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, channels)) &&
        SUCCEEDED(type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, sampleRate)) &&
        SUCCEEDED(type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 8 * BytesPerValue(format))) &&
        SUCCEEDED(type->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, blockAlign)) &&
        SUCCEEDED(type->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, blockAlign * sampleRate)) &&
        SUCCEEDED(type->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, TRUE));
    // A type missing any attribute is dropped.
    return made ? type : nullptr;
}

// Looks at the subtype alone, not at channels, rate or bit depth. On false, format keeps its
// previous value.
bool FormatOfMediaType(IMFMediaType* type, SampleFormat& format) {
    GUID subtype = GUID_NULL;
    if (type == nullptr || FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype))) {
        return false;
    }
    if (IsEqualGUID(subtype, MFAudioFormat_PCM)) {
        format = SampleFormat::Pcm16;
        return true;
    }
    if (IsEqualGUID(subtype, MFAudioFormat_Float)) {
        format = SampleFormat::Float;
        return true;
    }
    return false;
}
