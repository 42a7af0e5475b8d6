#pragma once
// Binding of the AAC decoder library that lies beside the module.

#include "Platform.h"
#include "rbdec.h"

struct DecoderLibrary {
    platform::LibraryHandle decoderModule = nullptr;
    AacdecOpenAdtsFunction openAdts = nullptr;
    AacdecDecodeFrameFunction decodeFrame = nullptr;
    AacdecCloseFunction close = nullptr;

    // Loads the library from the module's folder and binds the three entry points. A missing
    // library is reported with the message box and gives false; so does a missing entry point.
    bool LoadDecoderLibrary();
    // Binding from the given folder (which ends with a separator or is empty).
    bool LoadDecoderLibraryFrom(const std::wstring& folder);
    void FreeDecoderLibrary();
};
