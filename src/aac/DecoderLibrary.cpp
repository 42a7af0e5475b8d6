/*
 * Finds the decoder library by trying the platform's folders in order, then resolves its three
 * entry points into function pointers that stay usable until FreeDecoderLibrary unloads the
 * module.
 */
#include "DecoderLibrary.h"

#include <cstdio>

std::wstring DecoderLibraryPath(const std::wstring& folder) {
    return folder + platform::kDecoderLibraryName;
}

DecoderBinding DecoderLibrary::LoadDecoderLibrary() {
    const std::vector<std::wstring> folders = platform::DecoderLibraryFolders();
    for (const std::wstring& folder : folders) {
        const DecoderBinding binding = LoadDecoderLibraryFrom(folder);
        // Only Missing moves the search on; a file that exists but fails to load or bind ends it,
        // so a later folder's copy is not tried.
        if (binding != DecoderBinding::Missing) {
            return binding;
        }
    }
    // Each attempt overwrote libraryPath, so it is set back to the first folder, which must exist.
    libraryPath = DecoderLibraryPath(folders.front());
    return DecoderBinding::Missing;
}

DecoderBinding DecoderLibrary::LoadDecoderLibraryFrom(const std::wstring& folder) {
    // Without the module's folder the path would name the root of the current drive.
    const std::wstring path = DecoderLibraryPath(folder);
    libraryPath = path;
    decoderModule = folder.empty() ? nullptr : platform::LoadLibraryFile(path);
    if (decoderModule == nullptr) {
        platform::ShowErrorMessage(
            std::wstring(platform::kDecoderLibraryName) + L" can not be loaded!",
            L"DLL Loading Error");
        // Opening the file for reading tells an absent library from one that is present but was
        // refused by the loader.
        std::FILE* file = folder.empty() ? nullptr : platform::OpenForReading(path);
        if (file == nullptr) {
            return DecoderBinding::Missing;
        }
        std::fclose(file);
        return DecoderBinding::NotLoadable;
    }
    openAdts = reinterpret_cast<AacdecOpenAdtsFunction>(
        platform::FindSymbol(decoderModule, "aacdec_open_adts"));
    decodeFrame = reinterpret_cast<AacdecDecodeFrameFunction>(
        platform::FindSymbol(decoderModule, "aacdec_decode_frame"));
    close =
        reinterpret_cast<AacdecCloseFunction>(platform::FindSymbol(decoderModule, "aacdec_close"));
    // With EntryPointMissing the module stays loaded, and decoderModule keeps the handle for
    // FreeDecoderLibrary.
    return openAdts != nullptr && decodeFrame != nullptr && close != nullptr
               ? DecoderBinding::Bound
               : DecoderBinding::EntryPointMissing;
}

void DecoderLibrary::FreeDecoderLibrary() {
    if (decoderModule != nullptr) {
        platform::FreeLibraryFile(decoderModule);
    }
    *this = DecoderLibrary();
}
