#pragma once
// Binding of the AAC decoder library that lies beside the module.

#include <string>

#include "Platform.h"
#include "rbdec.h"

enum class DecoderBinding { Bound, Missing, NotLoadable, EntryPointMissing };

// Path of the decoder library in folder (which ends with a separator or is empty).
std::wstring DecoderLibraryPath(const std::wstring& folder);

struct DecoderLibrary {
    platform::LibraryHandle decoderModule = nullptr;
    AacdecOpenAdtsFunction openAdts = nullptr;
    AacdecDecodeFrameFunction decodeFrame = nullptr;
    AacdecCloseFunction close = nullptr;
    // The library bound, or the one that the last load could not bind.
    std::wstring libraryPath;

    // Loads the library from the first of the platform's decoder folders that holds it (missing
    // from the first when none does) and binds the three entry points. A library that cannot be
    // loaded is reported with the message box.
    DecoderBinding LoadDecoderLibrary();
    DecoderBinding LoadDecoderLibraryFrom(const std::wstring& folder);
    void FreeDecoderLibrary();
};
