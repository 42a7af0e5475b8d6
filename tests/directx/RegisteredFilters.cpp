/*
 * Walks a moniker enumeration one entry at a time, compares the CLSID in each entry's property bag
 * with ours, and counts the matches.
 */
#include "RegisteredFilters.h"

int ListingsOfOurClass(IEnumMoniker* filters, std::wstring* listedName) {
    int listings = 0;
    ComPtr<IMoniker> moniker;
    while (filters != nullptr &&
           filters->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        ComPtr<IPropertyBag> properties;
        // An entry without a readable property bag is passed over; it does not end the walk.
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                          reinterpret_cast<void**>(properties.GetAddressOf())))) {
            continue;
        }
        VARIANT clsid;
        VariantInit(&clsid);
        CLSID found = {};
        if (SUCCEEDED(properties->Read(L"CLSID", &clsid, nullptr)) && clsid.vt == VT_BSTR &&
            SUCCEEDED(CLSIDFromString(clsid.bstrVal, &found)) &&
            IsEqualCLSID(found, CLSID_LuSeamless)) {
            ++listings;
            VARIANT name;
            VariantInit(&name);
            // With several matches the last name read wins; with none the caller's string keeps
            // its value.
            if (listedName != nullptr &&
                SUCCEEDED(properties->Read(L"FriendlyName", &name, nullptr)) &&
                name.vt == VT_BSTR) {
                *listedName = name.bstrVal;
            }
            VariantClear(&name);
        }
        // The variant owns the string that Read gave it, so it is cleared for matches and others
        // alike.
        VariantClear(&clsid);
    }
    return listings;
}
