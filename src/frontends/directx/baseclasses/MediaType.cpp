/*
 * Keeps the ownership rules of AM_MEDIA_TYPE in one place: a copy gets its own format block and
 * its own reference to pUnk, and both go when it is freed. CMediaType builds its copying and
 * destruction on CopyMediaType and FreeMediaType, while CreateMediaType and DeleteMediaType do the
 * same for structures that are themselves allocated.
 */
#include "MediaType.h"

#include <cstring>

namespace {

void InitMediaType(AM_MEDIA_TYPE& type) {
    std::memset(&type, 0, sizeof(type));
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = 1;
}

}  // namespace

CMediaType::CMediaType() : AM_MEDIA_TYPE() {
    InitMediaType(*this);
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& source) : AM_MEDIA_TYPE() {
    // Set frees the old contents first, so pbFormat and pUnk must be null by then.
    InitMediaType(*this);
    Set(source);
}

CMediaType::CMediaType(const CMediaType& source) : AM_MEDIA_TYPE() {
    InitMediaType(*this);
    Set(source);
}

CMediaType& CMediaType::operator=(const CMediaType& source) {
    // Set would free the very block it is about to copy.
    if (this != &source) {
        Set(source);
    }
    return *this;
}

CMediaType::~CMediaType() {
    FreeMediaType(*this);
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& source) {
    FreeMediaType(*this);
    return CopyMediaType(this, &source);
}

bool CMediaType::SetFormat(const BYTE* format, ULONG length) {
    BYTE* block = nullptr;
    if (length > 0) {
        // The new block is filled before the old one is freed, so a failure leaves the type
        // unchanged and format may point into the current block.
        block = static_cast<BYTE*>(CoTaskMemAlloc(length));
        if (block == nullptr) {
            return false;
        }
        std::memcpy(block, format, length);
    }
    CoTaskMemFree(pbFormat);
    pbFormat = block;
    cbFormat = length;
    return true;
}

bool CMediaType::IsPartiallySpecified() const {
    return IsEqualGUID(majortype, GUID_NULL) || IsEqualGUID(formattype, GUID_NULL);
}

bool CMediaType::MatchesPartial(const AM_MEDIA_TYPE& partial) const {
    auto open = [](const GUID& guid) { return IsEqualGUID(guid, GUID_NULL); };
    if ((!open(partial.majortype) && !IsEqualGUID(majortype, partial.majortype)) ||
        (!open(partial.subtype) && !IsEqualGUID(subtype, partial.subtype))) {
        return false;
    }
    if (open(partial.formattype)) {
        return true;
    }
    if (!IsEqualGUID(formattype, partial.formattype)) {
        return false;
    }
    // A partial type with a format type but a cbFormat of 0 accepts any block; otherwise size and
    // bytes must agree, and the size is compared first so that memcmp stays within both blocks.
    return partial.cbFormat == 0 ||
           (cbFormat == partial.cbFormat && std::memcmp(pbFormat, partial.pbFormat, cbFormat) == 0);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
    *target = *source;
    if (source->cbFormat != 0 && source->pbFormat != nullptr) {
        target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (target->pbFormat == nullptr) {
            target->cbFormat = 0;
            // The pointer came with the plain structure copy and has no reference of its own yet;
            // left in place, a later FreeMediaType would release the source's.
            target->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    } else {
        target->pbFormat = nullptr;
        target->cbFormat = 0;
    }
    if (target->pUnk != nullptr) {
        target->pUnk->AddRef();
    }
    return S_OK;
}

void FreeMediaType(AM_MEDIA_TYPE& type) {
    CoTaskMemFree(type.pbFormat);
    type.pbFormat = nullptr;
    type.cbFormat = 0;
    if (type.pUnk != nullptr) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE& source) {
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (type != nullptr && FAILED(CopyMediaType(type, &source))) {
        // A failed copy holds neither block nor pUnk, so only the structure is left to free.
        CoTaskMemFree(type);
        type = nullptr;
    }
    return type;
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
    if (type != nullptr) {
        FreeMediaType(*type);
        CoTaskMemFree(type);
    }
}
