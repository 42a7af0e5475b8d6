/*
 * Loads the module by path, finds its two COM entry points and creates filters through the class
 * factory they give, without the registry. If the library or an export is missing, the function
 * pointers stay null and the calls answer E_UNEXPECTED. Interfaces obtained here must be released
 * before the FilterModule is destroyed, as that may unload the code they run in.
 */
#include "FilterModule.h"

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The + 1 keeps the backslash, so a file name can be appended directly.
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

FilterModule::FilterModule(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {
    if (module != nullptr) {
        getClassObject = reinterpret_cast<GetClassObjectFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        canUnloadNow = reinterpret_cast<CanUnloadNowFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    }
}

FilterModule::~FilterModule() {
    if (module != nullptr) {
        FreeLibrary(module);
    }
}

HRESULT FilterModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
    return getClassObject != nullptr ? getClassObject(clsid, iid, object) : E_UNEXPECTED;
}

HRESULT FilterModule::CanUnloadNow() const {
    return canUnloadNow != nullptr ? canUnloadNow() : E_UNEXPECTED;
}

HRESULT FilterModule::CreateFilter(IUnknown* outer, REFIID iid, void** object) const {
    ComPtr<IClassFactory> factory;
    HRESULT hr = GetClassObject(CLSID_LuSeamless, IID_IClassFactory,
                                reinterpret_cast<void**>(factory.GetAddressOf()));
    if (FAILED(hr)) {
        return hr;
    }
    return factory->CreateInstance(outer, iid, object);
}

ComPtr<IPin> FilterOutputPin(IBaseFilter* filter) {
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> pin;
    if (SUCCEEDED(filter->EnumPins(&pins))) {
        // A filter without pins stores nothing here, and pin stays null.
        pins->Next(1, pin.GetAddressOf(), nullptr);
    }
    return pin;
}

ULONG ReferenceCount(IUnknown* unknown) {
    unknown->AddRef();
    return unknown->Release();
}
