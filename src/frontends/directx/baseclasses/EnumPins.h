#pragma once
// IEnumPins over a filter's pins, asked for one by one so that it always shows the list as
// it stands.

#include "Unknown.h"

class CBaseFilter;

class CEnumPins : public CUnknown, public IEnumPins {
  public:
    CEnumPins(CBaseFilter* filter, int position);
    ~CEnumPins() override;

    DELEGATING_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumPins** clone) override;

  private:
    CBaseFilter* const filter;  // counted: the enumerator keeps the filter alive
    int position;
};
