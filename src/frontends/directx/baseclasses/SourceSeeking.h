#pragma once
// IMediaSeeking of a source pin in TIME_FORMAT_MEDIA_TIME: start, stop, duration and rate kept
// under the lock the pin hands over; the pin acts on a new start, stop or rate, and keeps it only
// when it can.

#include "CriticalSection.h"
#include "Unknown.h"

class CSourceSeeking : public IMediaSeeking, public CUnknown {
  public:
    // pin: the owner, which answers QueryInterface and holds the references; lock guards the
    // members below; positioningLock is held for each whole repositioning, so that one sees the
    // values the one before left. Neither need be constructed yet.
    CSourceSeeking(IUnknown* pin, CCritSec* lock, CCritSec* positioningLock);

    DELEGATING_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
    STDMETHODIMP CheckCapabilities(DWORD* capabilities) override;
    STDMETHODIMP IsFormatSupported(const GUID* format) override;
    STDMETHODIMP QueryPreferredFormat(GUID* format) override;
    STDMETHODIMP GetTimeFormat(GUID* format) override;
    STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
    STDMETHODIMP SetTimeFormat(const GUID* format) override;
    STDMETHODIMP GetDuration(LONGLONG* duration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
    STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                   const GUID* sourceFormat) override;
    STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                              DWORD stopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
    STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    STDMETHODIMP SetRate(double rate) override;
    STDMETHODIMP GetRate(double* rate) override;
    STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

  protected:
    // Called under the positioning lock, without the lock, with the values asked for. Each acts
    // on them and stores them under the lock, or fails and leaves them, and all else, as they
    // were. A new start comes with the stop that goes with it.
    virtual HRESULT ChangeStart(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    virtual HRESULT ChangeStop(REFERENCE_TIME stop) = 0;
    virtual HRESULT ChangeRate(double rate) = 0;

    REFERENCE_TIME m_rtDuration;
    REFERENCE_TIME m_rtStart = 0;
    REFERENCE_TIME m_rtStop;
    double m_dRateSeeking = 1.0;
    DWORD m_dwSeekingCaps;
    CCritSec* const m_pLock;

  private:
    CCritSec* const positioningLock;
};
