#include "DecoderLibrary.h"

bool DecoderLibrary::LoadDecoderLibrary() {
    return LoadDecoderLibraryFrom(platform::ModuleFolder());
}

bool DecoderLibrary::LoadDecoderLibraryFrom(const std::wstring& folder) {
    const std::wstring name = platform::kDecoderLibraryName;
    // Without the module's folder the path would name the root of the current drive.
    decoderModule = folder.empty() ? nullptr : platform::LoadLibraryFile(folder + L"\\" + name);
    if (decoderModule == nullptr) {
        platform::ShowErrorMessage(name + L" can not be loaded!", L"DLL Loading Error");
        return false;
    }
    openAdts = reinterpret_cast<AacdecOpenAdtsFunction>(
        platform::FindSymbol(decoderModule, "aacdec_open_adts"));
    decodeFrame = reinterpret_cast<AacdecDecodeFrameFunction>(
        platform::FindSymbol(decoderModule, "aacdec_decode_frame"));
    close =
        reinterpret_cast<AacdecCloseFunction>(platform::FindSymbol(decoderModule, "aacdec_close"));
    return openAdts != nullptr && decodeFrame != nullptr && close != nullptr;
}

void DecoderLibrary::FreeDecoderLibrary() {
    if (decoderModule != nullptr) {
        platform::FreeLibraryFile(decoderModule);
    }
    *this = DecoderLibrary();
}
