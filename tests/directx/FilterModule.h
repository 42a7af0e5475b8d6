#pragma once
// LuSeamless.ax loaded by path, with filters made by its own class factory, as a host does that
// has not registered it; and the COM apartment every test runs in.

#define NO_DSHOW_STRSAFE
#include <dshow.h>
#include <wrl/client.h>

#include <string>

#include "ILuSeamless.h"

using Microsoft::WRL::ComPtr;

// Folder of the running test program, ending with a backslash.
std::wstring ProgramFolder();

class ComApartment {
  public:
    ComApartment() : result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result)) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    HRESULT result;
};

class FilterModule {
  public:
    // The module beside the test program unless another path is given.
    explicit FilterModule(const std::wstring& path = ProgramFolder() + L"LuSeamless.ax");
    ~FilterModule();
    FilterModule(const FilterModule&) = delete;
    FilterModule& operator=(const FilterModule&) = delete;

    bool Loaded() const { return module != nullptr; }
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const;
    HRESULT CanUnloadNow() const;
    // A new filter from the module's class factory, asked for iid.
    HRESULT CreateFilter(IUnknown* outer, REFIID iid, void** object) const;

    template <typename Interface>
    ComPtr<Interface> Create() const {
        ComPtr<Interface> filter;
        CreateFilter(nullptr, __uuidof(Interface), reinterpret_cast<void**>(filter.GetAddressOf()));
        return filter;
    }

  private:
    HMODULE module = nullptr;
    using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using CanUnloadNowFunction = HRESULT(STDAPICALLTYPE*)();
    GetClassObjectFunction getClassObject = nullptr;
    CanUnloadNowFunction canUnloadNow = nullptr;
};

// The filter's output pin, or null before a document is loaded.
ComPtr<IPin> FilterOutputPin(IBaseFilter* filter);

// Reference count of an interface pointer as AddRef reports it, the reference taken back.
ULONG ReferenceCount(IUnknown* unknown);
