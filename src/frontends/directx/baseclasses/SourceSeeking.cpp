/*
 * Answers IMediaSeeking in media time only, from a stored start, stop, duration and rate. Queries
 * read these values under m_pLock. SetPositions and SetRate hold positioningLock until
 * ChangeStart, ChangeStop or ChangeRate returns, so two changes cannot mix. Where both locks are
 * needed, positioningLock is taken first and m_pLock inside it for short spells.
 */
#include "SourceSeeking.h"

#include <limits>

namespace {

// A null format stands for the one in use, which here is media time; methods that must refuse null
// check for it before calling.
bool IsMediaTime(const GUID* format) {
    return format == nullptr || IsEqualGUID(*format, TIME_FORMAT_MEDIA_TIME);
}

// Relative positions from a caller may be anything; a sum past the range stops at its end.
REFERENCE_TIME Offset(REFERENCE_TIME base, REFERENCE_TIME offset) {
    REFERENCE_TIME sum = 0;
    // A sum overflows only when both signs agree, so the sign of offset tells which end was
    // passed: a base 5 below the maximum plus 10 gives the maximum.
    if (__builtin_add_overflow(base, offset, &sum)) {
        return offset > 0 ? std::numeric_limits<REFERENCE_TIME>::max()
                          : std::numeric_limits<REFERENCE_TIME>::min();
    }
    return sum;
}

}  // namespace

// Duration and stop begin at the largest time, so the stream counts as open-ended until they are
// set. The capabilities leave out reading the current position, in line with GetCurrentPosition.
CSourceSeeking::CSourceSeeking(IUnknown* pin, CCritSec* lock, CCritSec* positioning)
    : CUnknown(pin),
      m_rtDuration(std::numeric_limits<REFERENCE_TIME>::max()),
      m_rtStop(std::numeric_limits<REFERENCE_TIME>::max()),
      m_dwSeekingCaps(AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                      AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetStopPos |
                      AM_SEEKING_CanGetDuration),
      m_pLock(lock),
      positioningLock(positioning) {}

HRESULT CSourceSeeking::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IMediaSeeking)) {
        return GetInterface(static_cast<IMediaSeeking*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CSourceSeeking::GetCapabilities(DWORD* capabilities) {
    if (capabilities == nullptr) {
        return E_POINTER;
    }
    *capabilities = m_dwSeekingCaps;
    return S_OK;
}

STDMETHODIMP CSourceSeeking::CheckCapabilities(DWORD* capabilities) {
    if (capabilities == nullptr) {
        return E_POINTER;
    }
    // Keeps just the supported bits. Asking for absolute seeking and the current position leaves
    // the first and gives S_FALSE; with nothing left the answer is E_FAIL, though a request of 0
    // counts as met.
    const DWORD asked = *capabilities;
    *capabilities &= m_dwSeekingCaps;
    if (*capabilities == asked) {
        return S_OK;
    }
    return *capabilities != 0 ? S_FALSE : E_FAIL;
}

STDMETHODIMP CSourceSeeking::IsFormatSupported(const GUID* format) {
    if (format == nullptr) {
        return E_POINTER;
    }
    return IsMediaTime(format) ? S_OK : S_FALSE;
}

STDMETHODIMP CSourceSeeking::QueryPreferredFormat(GUID* format) {
    if (format == nullptr) {
        return E_POINTER;
    }
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

STDMETHODIMP CSourceSeeking::GetTimeFormat(GUID* format) {
    // Only one format exists, so the preferred one is also the current one.
    return QueryPreferredFormat(format);
}

STDMETHODIMP CSourceSeeking::IsUsingTimeFormat(const GUID* format) {
    if (format == nullptr) {
        return E_POINTER;
    }
    return IsMediaTime(format) ? S_OK : S_FALSE;
}

STDMETHODIMP CSourceSeeking::SetTimeFormat(const GUID* format) {
    if (format == nullptr) {
        return E_POINTER;
    }
    // Nothing is stored, as media time is already in force.
    return IsMediaTime(format) ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CSourceSeeking::GetDuration(LONGLONG* duration) {
    if (duration == nullptr) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);  // the seeking state
    *duration = m_rtDuration;
    return S_OK;
}

STDMETHODIMP CSourceSeeking::GetStopPosition(LONGLONG* stop) {
    if (stop == nullptr) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);  // the seeking state
    *stop = m_rtStop;
    return S_OK;
}

STDMETHODIMP CSourceSeeking::GetCurrentPosition(LONGLONG*) {
    return E_NOTIMPL;
}

STDMETHODIMP CSourceSeeking::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat,
                                               LONGLONG source, const GUID* sourceFormat) {
    if (target == nullptr) {
        return E_POINTER;
    }
    // With media time on both sides the conversion is a plain copy.
    if (!IsMediaTime(targetFormat) || !IsMediaTime(sourceFormat)) {
        return E_INVALIDARG;
    }
    *target = source;
    return S_OK;
}

STDMETHODIMP CSourceSeeking::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                          DWORD stopFlags) {
    // Only the positioning bits matter; the graph adds others, such as AM_SEEKING_ReturnTime.
    const DWORD startPositioning = currentFlags & AM_SEEKING_PositioningBitsMask;
    const DWORD stopPositioning = stopFlags & AM_SEEKING_PositioningBitsMask;
    // A pointer may be null when its position is left alone.
    if ((startPositioning != AM_SEEKING_NoPositioning && current == nullptr) ||
        (stopPositioning != AM_SEEKING_NoPositioning && stop == nullptr)) {
        return E_POINTER;
    }
    // A start relative to itself makes no sense.
    if (startPositioning == AM_SEEKING_IncrementalPositioning) {
        return E_INVALIDARG;
    }
    CAutoLock positioning(positioningLock);  // the values below stay those in force
    REFERENCE_TIME start = 0;
    REFERENCE_TIME end = 0;
    {
        // Released again before the change is made, so this method does not hold up readers of the
        // seeking state while the change runs.
        CAutoLock lock(m_pLock);  // the seeking state
        start = m_rtStart;
        end = m_rtStop;
    }
    // The start is settled before the stop, because an incremental stop counts from the new start.
    // With start 100 and stop 500, a relative current of 50 and an incremental stop of 200 give
    // 150 and 350, while a relative stop of 200 would give 700.
    if (startPositioning == AM_SEEKING_AbsolutePositioning) {
        start = *current;
    } else if (startPositioning == AM_SEEKING_RelativePositioning) {
        start = Offset(start, *current);
    }
    if (stopPositioning == AM_SEEKING_AbsolutePositioning) {
        end = *stop;
    } else if (stopPositioning == AM_SEEKING_RelativePositioning) {
        end = Offset(end, *stop);
    } else if (stopPositioning == AM_SEEKING_IncrementalPositioning) {
        end = Offset(start, *stop);
    }
    HRESULT hr = S_OK;
    // ChangeStart receives the stop as well, so a call that moves both makes one change;
    // ChangeStop is for a stop moved alone. With neither flagged nothing changes and hr stays
    // S_OK.
    if (startPositioning != AM_SEEKING_NoPositioning) {
        hr = ChangeStart(start, end);
    } else if (stopPositioning != AM_SEEKING_NoPositioning) {
        hr = ChangeStop(end);
    }
    {
        CAutoLock lock(m_pLock);  // the times in force, whether the call took effect or not
        if ((currentFlags & AM_SEEKING_ReturnTime) != 0 && current != nullptr) {
            *current = m_rtStart;
        }
        if ((stopFlags & AM_SEEKING_ReturnTime) != 0 && stop != nullptr) {
            *stop = m_rtStop;
        }
    }
    return hr;
}

STDMETHODIMP CSourceSeeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
    CAutoLock lock(m_pLock);  // the seeking state
    if (current != nullptr) {
        *current = m_rtStart;
    }
    if (stop != nullptr) {
        *stop = m_rtStop;
    }
    return S_OK;
}

STDMETHODIMP CSourceSeeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    CAutoLock lock(m_pLock);  // the seeking state
    // Either pointer may be null. The range is the whole stream, whatever start and stop are set.
    if (earliest != nullptr) {
        *earliest = 0;
    }
    if (latest != nullptr) {
        *latest = m_rtDuration;
    }
    return S_OK;
}

STDMETHODIMP CSourceSeeking::SetRate(double rate) {
    CAutoLock positioning(positioningLock);  // no repositioning meanwhile
    // The rate is passed on unchecked, so accepting or refusing a value is up to ChangeRate.
    return ChangeRate(rate);
}

STDMETHODIMP CSourceSeeking::GetRate(double* rate) {
    if (rate == nullptr) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);  // the seeking state
    *rate = m_dRateSeeking;
    return S_OK;
}

STDMETHODIMP CSourceSeeking::GetPreroll(LONGLONG* preroll) {
    if (preroll == nullptr) {
        return E_POINTER;
    }
    *preroll = 0;
    return S_OK;
}
