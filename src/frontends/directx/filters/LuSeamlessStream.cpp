#include "LuSeamlessStream.h"

#include <mmreg.h>
#include <algorithm>
#include <cstring>

#include "Pcm16Delivery.h"
#include "ReferenceTime.h"

namespace {

// Samples in flight: about 93 ms of audio in blocks of 1024 frames.
constexpr long kBufferCount = 4;

static_assert(sizeof(WAVEFORMATEX) == 18, "the format block is the packed WAVEFORMATEX");

}  // namespace

CLuSeamlessStream::CLuSeamlessStream(const wchar_t* path, CSource* filter, HRESULT* result,
                                     REFERENCE_TIME presetDuration,
                                     REFERENCE_TIME presetFadingDuration)
    : CSourceStream(result, filter, L"Output"),
      CSourceSeeking(static_cast<IPin*>(this), &seekingLock, filter->StateLock()) {
    // A stream whose first header declares no format still loads; no peer accepts its type.
    if (!engine.Start(path, presetDuration, presetFadingDuration).Started()) {
        *result = E_FAIL;
        return;
    }
    formatChannels = engine.StreamChannels();
    formatSampleRate = engine.StreamSampleRate();
    framesSinceStart = 0;
    m_rtStart = 0;
    m_rtStop = engine.RequestedDuration();
    m_rtDuration = m_rtStop - m_rtStart;
}

CLuSeamlessStream::~CLuSeamlessStream() {
    // A host may let go of the filter while it runs: the thread must not outlive the engine.
    EndStreaming();
    CAutoLock lock(&seekingLock);  // no block in production while the engine is torn down
    engine.ReleaseEngine();
}

HRESULT CLuSeamlessStream::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IMediaSeeking)) {
        return CSourceSeeking::NonDelegatingQueryInterface(iid, object);
    }
    return CSourceStream::NonDelegatingQueryInterface(iid, object);
}

HRESULT CLuSeamlessStream::FillBuffer(IMediaSample* sample) {
    if (sample == nullptr) {
        return E_POINTER;
    }
    BYTE* buffer = nullptr;
    if (FAILED(sample->GetPointer(&buffer)) || buffer == nullptr) {
        return E_FAIL;
    }
    const long bufferBytes = sample->GetSize();
    CAutoLock lock(&seekingLock);  // a repositioning waits for the block in production
    Pcm16Block block;
    switch (
        DeliverPcm16Block(engine, reinterpret_cast<std::int16_t*>(buffer), bufferBytes, block)) {
        case Pcm16Delivery::Delivered:
            break;
        case Pcm16Delivery::EndOfStream:
        case Pcm16Delivery::BlockTooLarge:
            return S_FALSE;
        case Pcm16Delivery::Failed:
            return E_FAIL;
    }
    if (FAILED(
            sample->SetActualDataLength(block.values * static_cast<LONG>(kPcm16BytesPerValue)))) {
        return E_FAIL;
    }

    // Stamped from the frames delivered since the start position, so that no rounding adds up.
    REFERENCE_TIME start = FrameStamp(framesSinceStart, block.sampleRate, m_dRateSeeking);
    framesSinceStart += block.channels != 0 ? block.values / block.channels : 0;
    REFERENCE_TIME stop = FrameStamp(framesSinceStart, block.sampleRate, m_dRateSeeking);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    if (discontinuityPending) {
        sample->SetDiscontinuity(TRUE);
        discontinuityPending = false;
    }
    return S_OK;
}

REFERENCE_TIME CLuSeamlessStream::StreamPosition() const {
    return SaturatingAdd(m_rtStart, FramesToTime(framesSinceStart, engine.StreamSampleRate()));
}

HRESULT CLuSeamlessStream::OnThreadStartPlay() {
    discontinuityPending = true;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    double rate = 1.0;
    {
        CAutoLock lock(&seekingLock);  // the seeking state
        start = m_rtStart;
        stop = m_rtStop;
        rate = m_dRateSeeking;
    }
    // Downstream learns where the samples that follow lie in the piece. What it answers does
    // not change what is delivered.
    DeliverNewSegment(start, stop, rate);
    return S_OK;
}

HRESULT CLuSeamlessStream::GetMediaType(int position, CMediaType* type) {
    if (type == nullptr) {
        return E_POINTER;
    }
    CAutoLock lock(&seekingLock);  // the pin's state is read under one lock
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (position > 0) {
        return VFW_S_NO_MORE_ITEMS;
    }
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(formatChannels);
    format.nSamplesPerSec = formatSampleRate;
    format.nAvgBytesPerSec = formatChannels * formatSampleRate * kPcm16BytesPerValue;
    format.nBlockAlign = static_cast<WORD>(formatChannels * kPcm16BytesPerValue);
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    type->SetType(&MEDIATYPE_Audio);
    type->SetFormatType(&FORMAT_WaveFormatEx);
    if (!type->SetFormat(reinterpret_cast<const BYTE*>(&format), sizeof(format))) {
        return E_OUTOFMEMORY;
    }
    type->SetTemporalCompression(FALSE);
    return S_OK;
}

HRESULT CLuSeamlessStream::CheckMediaType(const CMediaType* type) {
    if (type == nullptr) {
        return E_POINTER;
    }
    if (!IsEqualGUID(type->majortype, MEDIATYPE_Audio) ||
        !IsEqualGUID(type->subtype, MEDIASUBTYPE_PCM) ||
        !IsEqualGUID(type->formattype, FORMAT_WaveFormatEx) || type->pbFormat == nullptr ||
        type->cbFormat < sizeof(PCMWAVEFORMAT)) {
        return E_INVALIDARG;
    }
    // The peer must take the data as it is: the stream's channels and rate, 16 bits a value.
    // The fields of PCMWAVEFORMAT lead WAVEFORMATEX, so a block without cbSize reads as well.
    PCMWAVEFORMAT format = {};
    std::memcpy(&format, type->pbFormat, sizeof(format));
    return format.wf.wFormatTag == WAVE_FORMAT_PCM && format.wf.nChannels == formatChannels &&
                   format.wf.nSamplesPerSec == formatSampleRate &&
                   format.wBitsPerSample == 8 * kPcm16BytesPerValue &&
                   format.wf.nBlockAlign == formatChannels * kPcm16BytesPerValue
               ? S_OK
               : E_INVALIDARG;
}

HRESULT CLuSeamlessStream::DecideBufferSize(IMemAllocator* allocator,
                                            ALLOCATOR_PROPERTIES* proposed) {
    if (allocator == nullptr || proposed == nullptr) {
        return E_POINTER;
    }
    // Behind a renderer that holds samples until their time, the next blocks are made
    // meanwhile; a peer that needs more buffers gets them.
    proposed->cBuffers = std::max(proposed->cBuffers, kBufferCount);
    proposed->cbBuffer = static_cast<long>(Pcm16BufferBytes(formatChannels));
    ALLOCATOR_PROPERTIES granted = {};
    HRESULT hr = allocator->SetProperties(proposed, &granted);
    if (FAILED(hr)) {
        return hr;
    }
    return granted.cbBuffer < proposed->cbBuffer ? E_FAIL : S_OK;
}

bool CLuSeamlessStream::HaltStreaming() {
    if (!ThreadExists()) {
        return false;
    }
    // The flush first: it frees a thread that waits for a paused peer to take its sample.
    DeliverBeginFlush();
    Stop();
    return true;
}

HRESULT CLuSeamlessStream::ResumeStreaming() {
    DeliverEndFlush();
    return Run();
}

HRESULT CLuSeamlessStream::RestartStreaming() {
    CAutoLock state(m_pFilter->StateLock());  // the filter neither starts nor ends the thread
    return HaltStreaming() ? ResumeStreaming() : S_OK;
}

HRESULT CLuSeamlessStream::ChangeStart(REFERENCE_TIME start, REFERENCE_TIME stop) {
    // The filter must not start or end the thread between the halt and the resume: a resume
    // between its start commands would leave its pause command waiting on a thread that
    // delivers to a paused peer. The thread is halted before the engine moves: a block made from
    // the new position before the flush would be thrown away with it, and the stream would
    // resume one block late.
    CAutoLock state(m_pFilter->StateLock());
    // A time before the piece is refused before the stream is disturbed.
    if (start < 0) {
        return E_FAIL;
    }
    const bool halted = HaltStreaming();
    bool sought = false;
    {
        CAutoLock lock(&seekingLock);  // the seeking state
        sought = engine.Seek(start);
        if (sought) {
            m_rtStart = start;
            m_rtStop = stop;
            framesSinceStart = 0;
        }
    }
    if (!halted) {
        return sought ? S_OK : E_FAIL;
    }
    const HRESULT resumed = ResumeStreaming();
    return sought ? resumed : E_FAIL;
}

HRESULT CLuSeamlessStream::ChangeStop(REFERENCE_TIME stop) {
    REFERENCE_TIME previous = 0;
    {
        CAutoLock lock(&seekingLock);  // the position moves with every block
        previous = m_rtStop;
        m_rtStop = stop;
        if (StreamPosition() < m_rtStop) {
            return S_OK;
        }
    }
    const HRESULT restarted = RestartStreaming();
    if (FAILED(restarted)) {
        CAutoLock lock(&seekingLock);  // the seeking state
        m_rtStop = previous;
    }
    return restarted;
}

HRESULT CLuSeamlessStream::ChangeRate(double rate) {
    // Not a number is refused as well: it would make every time stamp meaningless.
    if (!(rate > 0.0)) {
        return E_FAIL;
    }
    double previous = 0.0;
    {
        CAutoLock lock(&seekingLock);  // the rate divides the next block's time stamps
        previous = m_dRateSeeking;
        m_dRateSeeking = rate;
    }
    const HRESULT restarted = RestartStreaming();
    if (FAILED(restarted)) {
        CAutoLock lock(&seekingLock);  // the seeking state
        m_dRateSeeking = previous;
    }
    return restarted;
}

HRESULT CLuSeamlessStream::ChangeDuration(REFERENCE_TIME duration) {
    // A length is never negative: no host may be told one.
    if (duration < 0) {
        return E_INVALIDARG;
    }
    // Held until the piece is arranged: the pin is not connected, and has no streaming thread,
    // meanwhile, and no repositioning comes between.
    CAutoLock state(m_pFilter->StateLock());
    if (IsConnected()) {
        return E_FAIL;
    }
    CAutoLock lock(&seekingLock);  // the seeking state and the engine
    // The piece goes on from where the stream stands, so a piece that ends there or before is
    // refused; its start lies in every piece, the empty one included.
    const REFERENCE_TIME position = StreamPosition();
    if (position != 0 && position >= duration) {
        return E_FAIL;
    }
    const REFERENCE_TIME previous = engine.RequestedDuration();
    if (!engine.Rearrange(duration)) {
        return E_FAIL;
    }
    if (!engine.Seek(position)) {
        // Back to the piece it had, at the position it had.
        engine.Rearrange(previous);
        engine.Seek(position);
        return E_FAIL;
    }
    m_rtDuration = duration;
    m_rtStart = position;
    m_rtStop = duration;
    framesSinceStart = 0;
    return S_OK;
}

HRESULT CLuSeamlessStream::ChangeFadingDuration(REFERENCE_TIME duration) {
    CAutoLock state(m_pFilter->StateLock());  // not connected, no streaming thread, meanwhile
    if (IsConnected()) {
        return E_FAIL;
    }
    CAutoLock lock(&seekingLock);  // the engine
    engine.SetFadingDuration(duration);
    return S_OK;
}
