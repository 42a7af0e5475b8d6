// The module's entry points and the records that describe its classes: the filter, and the
// Media Foundation scheme handler for luseamless: URLs.
#include "ClassFactory.h"
#include "LuSeamless.h"
#include "LuSeamlessMediaFoundation.h"
#include "LuSeamlessSchemeHandler.h"
#include "Registration.h"
#include "SchemeHandlerRegistration.h"

namespace {

const AMOVIESETUP_MEDIATYPE outputTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};

wchar_t outputPinName[] = L"Output";

const AMOVIESETUP_PIN outputPinSetup[] = {{
    outputPinName,  // name
    FALSE,          // rendered
    TRUE,           // output
    FALSE,          // zero instances allowed
    FALSE,          // many instances allowed
    &CLSID_NULL,    // connects to any filter
    L"Input",       // connects to pin
    1,              // media types
    outputTypes,
}};

const AMOVIESETUP_FILTER filterSetup = {
    &CLSID_LuSeamless, L"Quor Hovu File Source Filter", MERIT_NORMAL, 1, outputPinSetup,
};

}  // namespace

const CFactoryTemplate g_Templates[] = {
    {L"Quor Hovu File Source Filter", &CLSID_LuSeamless, CLuSeamless::CreateInstance, &filterSetup},
    {L"LuSeamless Scheme Handler", &CLSID_LuSeamlessSchemeHandler,
     CLuSeamlessSchemeHandler::CreateInstance, nullptr},
};
const int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_hInst = instance;
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    return GetFactoryClassObject(clsid, iid, object);
}

STDAPI DllCanUnloadNow() {
    return CanUnloadModule();
}

STDAPI DllRegisterServer() {
    const HRESULT hr = AMovieDllRegisterServer2(TRUE);
    return SUCCEEDED(hr) ? RegisterSchemeHandler() : hr;
}

// The scheme goes first: without its handler's class it would name a class that is gone.
STDAPI DllUnregisterServer() {
    const HRESULT hr = UnregisterSchemeHandler();
    return SUCCEEDED(hr) ? AMovieDllRegisterServer2(FALSE) : hr;
}
