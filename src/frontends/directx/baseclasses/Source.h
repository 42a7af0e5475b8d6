#pragma once
// A source filter: the base filter with its own state lock and a list of streaming output pins,
// which enter and leave the list themselves.

#include <vector>

#include "BaseFilter.h"

class CSourceStream;

class CSource : public CBaseFilter {
  public:
    CSource(IUnknown* outer, REFCLSID clsid);

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;

    HRESULT AddPin(CSourceStream* pin);
    void RemovePin(CSourceStream* pin);

  private:
    CCritSec m_cStateLock{"CSource.stateLock"};
    std::vector<CSourceStream*> m_paStreams;
};
