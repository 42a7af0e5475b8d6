#pragma once
// AM_MEDIA_TYPE that owns its format block, and the helpers for media types handed across COM
// (their format blocks and the structures themselves live in CoTaskMemAlloc memory).

#include "DirectShow.h"

class CMediaType : public AM_MEDIA_TYPE {
  public:
    // Every GUID null, fixed-size samples of 1 byte, no format block.
    CMediaType();
    // A copy whose format block could not be allocated has none.
    explicit CMediaType(const AM_MEDIA_TYPE& source);
    CMediaType(const CMediaType& source);
    CMediaType& operator=(const CMediaType& source);
    ~CMediaType();

    // Replaces this type with a copy of source; E_OUTOFMEMORY leaves it without format block.
    HRESULT Set(const AM_MEDIA_TYPE& source);

    void SetType(const GUID* type) { majortype = *type; }
    void SetSubtype(const GUID* type) { subtype = *type; }
    void SetFormatType(const GUID* type) { formattype = *type; }
    void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }
    // Replaces the format block with a copy of length bytes; false when out of memory.
    bool SetFormat(const BYTE* format, ULONG length);

    // Major type or format type left open.
    bool IsPartiallySpecified() const;
    // Every GUID that partial specifies is equal here, and so is its format block if it has one.
    bool MatchesPartial(const AM_MEDIA_TYPE& partial) const;
};

// Deep copy into an uninitialised target.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// Frees the format block and the held IUnknown, not the structure.
void FreeMediaType(AM_MEDIA_TYPE& type);
// A deep copy in CoTaskMemAlloc memory, freed by the receiver with DeleteMediaType.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE& source);
void DeleteMediaType(AM_MEDIA_TYPE* type);
