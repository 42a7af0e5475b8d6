/*
 * Hands each sample's bytes from the streaming thread to the current WAV file. One mutex guards
 * the file pointer and the stored failure, so once WriteTo returns, no sample reaches the previous
 * file.
 */
#include "PcmCallback.h"

STDMETHODIMP PcmCallback::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // No reference is counted, because the object's owner decides its lifetime.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISampleGrabberCB)) {
        *object = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP PcmCallback::SampleCB(double, IMediaSample* sample) {
    BYTE* data = nullptr;
    const HRESULT hr = sample->GetPointer(&data);
    std::lock_guard<std::mutex> guard(lock);
    if (FAILED(hr)) {
        // Keeps the first failure; later ones do not overwrite it.
        if (SUCCEEDED(failure)) {
            failure = hr;
        }
        return hr;
    }
    if (wav != nullptr) {
        wav->Append(data, static_cast<std::size_t>(sample->GetActualDataLength()));
    }
    return S_OK;
}

void PcmCallback::WriteTo(WavFile* file) {
    std::lock_guard<std::mutex> guard(lock);
    wav = file;
}

HRESULT PcmCallback::Failure() {
    std::lock_guard<std::mutex> guard(lock);
    return failure;
}
