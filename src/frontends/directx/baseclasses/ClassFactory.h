#pragma once
// The module's classes, each tied to its creation function by one template, and the class
// factory that serves them.

#include "SetupData.h"
#include "Unknown.h"

// Creates an object; a failure stored in *result makes the factory discard the object.
using LPFNNewCOMObject = CUnknown* (*)(IUnknown* outer, HRESULT* result);

struct CFactoryTemplate {
    const WCHAR* m_Name;
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;
};

// Defined by the module.
extern const CFactoryTemplate g_Templates[];
extern const int g_cTemplates;

// DllGetClassObject: a factory for a class of g_Templates, asked for as IUnknown or
// IClassFactory.
HRESULT GetFactoryClassObject(REFCLSID clsid, REFIID iid, void** object);
// DllCanUnloadNow: S_OK once no object of the module exists and no factory is locked.
HRESULT CanUnloadModule();
