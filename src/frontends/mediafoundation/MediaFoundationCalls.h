#pragma once
// The functions of Media Foundation's platform library that the media source calls, bound when
// first needed rather than imported: the module also serves DirectShow hosts on systems without
// Media Foundation (Windows N editions), where an import of mfplat.dll would keep it from
// loading at all.

#include "MediaFoundation.h"

struct MediaFoundationCalls {
    decltype(&MFCreateEventQueue) createEventQueue;
    decltype(&MFCreateStreamDescriptor) createStreamDescriptor;
    decltype(&MFCreatePresentationDescriptor) createPresentationDescriptor;
    decltype(&MFCreateMediaType) createMediaType;
    decltype(&MFCreateMemoryBuffer) createMemoryBuffer;
    decltype(&MFCreateSample) createSample;
    decltype(&MFCreateAsyncResult) createAsyncResult;
    decltype(&MFInvokeCallback) invokeCallback;
};

// Null when mfplat.dll or one of the functions is missing.
const MediaFoundationCalls* MediaFoundation();
