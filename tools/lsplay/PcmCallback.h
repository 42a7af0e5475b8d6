#pragma once
// The sample grabber's callback: every media sample that passes the grabber goes into the WAV
// file, on the filter's streaming thread.

#define NO_DSHOW_STRSAFE
#include <dshow.h>
#include <qedit.h>

#include <mutex>

#include "WavFile.h"

class PcmCallback : public ISampleGrabberCB {
  public:
    // Lives on the stack of the code that builds the graph and outlives the graph.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP SampleCB(double time, IMediaSample* sample) override;
    STDMETHODIMP BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }

    // The file that receives the samples from now on; null receives none.
    void WriteTo(WavFile* file);
    // S_OK, or why a sample could not be read.
    HRESULT Failure();

  private:
    std::mutex lock;
    WavFile* wav = nullptr;
    HRESULT failure = S_OK;
};
