// The module's class factory and the COM identity of filter and pin: which interfaces each
// answers, aggregation, and every reference given back.
#include <gtest/gtest.h>

#include "ComposedPlaylist.h"
#include "FilterModule.h"

namespace {

// One row of an interface table. The name goes into the failure trace, and offered picks the
// check: true expects S_OK and the object's own identity, false expects E_NOINTERFACE and a null
// pointer.
struct InterfaceCase {
    const char* name;
    const IID* iid;
    bool offered;
};

class ComInterfaces : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the module is freed while the COM apartment is
    // still open. ComPtr locals of a test body are gone before both, which keeps their releases
    // inside loaded code.
    ComApartment apartment;
    FilterModule module;
    ComposedPlaylist playlist;

    // Creates a filter and loads the composed playlist, so that its output pin exists. The checks
    // are EXPECT rather than ASSERT because a fatal assertion returns without a value, which a
    // function returning a ComPtr does not allow.
    ComPtr<IBaseFilter> LoadedFilter() {
        ComPtr<IBaseFilter> filter = module.Create<IBaseFilter>();
        ComPtr<IFileSourceFilter> source;
        EXPECT_HRESULT_SUCCEEDED(filter.As(&source));
        EXPECT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
        return filter;
    }

    // Compares each answer's IUnknown with the object's own, as COM defines identity by that
    // pointer alone. A failed ASSERT leaves only this helper: the remaining rows are skipped, but
    // the calling test goes on.
    void ExpectInterfaces(IUnknown* object, const std::vector<InterfaceCase>& cases) {
        ComPtr<IUnknown> identity;
        ASSERT_HRESULT_SUCCEEDED(object->QueryInterface(IID_IUnknown, &identity));
        for (const InterfaceCase& c : cases) {
            SCOPED_TRACE(c.name);
            ComPtr<IUnknown> answer;
            HRESULT hr = object->QueryInterface(*c.iid, &answer);
            if (!c.offered) {
                EXPECT_EQ(hr, E_NOINTERFACE);
                EXPECT_EQ(answer.Get(), nullptr);
                continue;
            }
            ASSERT_EQ(hr, S_OK);
            // Every interface leads back to the same object.
            ComPtr<IUnknown> back;
            ASSERT_HRESULT_SUCCEEDED(answer->QueryInterface(IID_IUnknown, &back));
            EXPECT_EQ(back.Get(), identity.Get());
        }
    }
};

TEST_F(ComInterfaces, FactoryServesOnlyItsClassAsFactory) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(module.GetClassObject(CLSID_LuSeamless, IID_IClassFactory, &object), S_OK);
    object.Reset();
    EXPECT_EQ(module.GetClassObject(CLSID_LuSeamless, IID_IUnknown, &object), S_OK);
    object.Reset();
    EXPECT_EQ(module.GetClassObject(CLSID_LuSeamless, IID_IBaseFilter, &object), E_NOINTERFACE);
    // A class of the platform itself, so the CLSID is valid but not one this module serves; the
    // class is refused although the interface asked for is right.
    EXPECT_EQ(module.GetClassObject(CLSID_FilterGraph, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    // The & of a WRL ComPtr releases and clears it before the call, so null here shows that the
    // last refusal stored nothing.
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_EQ(module.GetClassObject(CLSID_LuSeamless, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(ComInterfaces, FilterInterfaceTable) {
    ComPtr<IBaseFilter> filter = module.Create<IBaseFilter>();
    ASSERT_NE(filter.Get(), nullptr);
    ExpectInterfaces(filter.Get(), {
                                       {"IUnknown", &IID_IUnknown, true},
                                       {"IPersist", &IID_IPersist, true},
                                       {"IMediaFilter", &IID_IMediaFilter, true},
                                       {"IBaseFilter", &IID_IBaseFilter, true},
                                       {"IAMovieSetup", &IID_IAMovieSetup, true},
                                       {"IFileSourceFilter", &IID_IFileSourceFilter, true},
                                       {"IAMFilterMiscFlags", &IID_IAMFilterMiscFlags, true},
                                       {"ILuSeamless", &IID_ILuSeamless, true},
                                       {"IMediaSeeking", &IID_IMediaSeeking, false},
                                       {"IPin", &IID_IPin, false},
                                       {"IMediaPosition", &IID_IMediaPosition, false},
                                       {"IReferenceClock", &IID_IReferenceClock, false},
                                   });
    CLSID clsid = {};
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_LuSeamless));
    ComPtr<IBaseFilter> other = module.Create<IBaseFilter>();
    EXPECT_NE(other.Get(), filter.Get());
}

TEST_F(ComInterfaces, PinInterfaceTableAndSeekingLeadsBackToThePin) {
    ComPtr<IBaseFilter> filter = LoadedFilter();
    ComPtr<IPin> pin = FilterOutputPin(filter.Get());
    ASSERT_NE(pin.Get(), nullptr);
    ExpectInterfaces(pin.Get(), {
                                    {"IUnknown", &IID_IUnknown, true},
                                    {"IPin", &IID_IPin, true},
                                    {"IQualityControl", &IID_IQualityControl, true},
                                    {"IMediaSeeking", &IID_IMediaSeeking, true},
                                    {"IBaseFilter", &IID_IBaseFilter, false},
                                    {"IMemInputPin", &IID_IMemInputPin, false},
                                    {"IFileSourceFilter", &IID_IFileSourceFilter, false},
                                });
    ComPtr<IMediaSeeking> seeking;
    ASSERT_HRESULT_SUCCEEDED(pin.As(&seeking));
    ComPtr<IPin> back;
    ASSERT_EQ(seeking->QueryInterface(IID_IPin, &back), S_OK);
    EXPECT_EQ(back.Get(), pin.Get());

    PIN_INFO info = {};
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(info.pFilter, filter.Get());
    EXPECT_EQ(info.dir, PINDIR_OUTPUT);
    EXPECT_STREQ(info.achName, L"Output");
    // QueryPinInfo adds a reference to pFilter, and the plain struct does not give it back by
    // itself.
    info.pFilter->Release();
    ComPtr<IPin> found;
    EXPECT_EQ(filter->FindPin(L"Output", &found), S_OK);
    EXPECT_EQ(found.Get(), pin.Get());
    EXPECT_EQ(filter->FindPin(L"Input", &found), VFW_E_NOT_FOUND);
}

TEST_F(ComInterfaces, PinEnumerationFollowsTheLoad) {
    ComPtr<IBaseFilter> filter = module.Create<IBaseFilter>();
    ComPtr<IEnumPins> pins;
    ASSERT_EQ(filter->EnumPins(&pins), S_OK);
    IPin* pin = nullptr;
    ULONG fetched = 7;
    EXPECT_EQ(pins->Next(1, &pin, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    ComPtr<IFileSourceFilter> source;
    ASSERT_HRESULT_SUCCEEDED(filter.As(&source));
    ASSERT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
    // The enumerator was made while the filter had no pin. Reset brings it up to date with the pin
    // that Load added.
    ASSERT_EQ(pins->Reset(), S_OK);
    IPin* both[2] = {};
    // Two are asked for and one exists, so the call hands over one pin and answers S_FALSE. The
    // array holds raw pointers, so the reference is released by hand.
    EXPECT_EQ(pins->Next(2, both, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    ASSERT_NE(both[0], nullptr);
    both[0]->Release();
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Skip(1), S_OK);
    EXPECT_EQ(pins->Skip(1), S_FALSE);
}

// An outer object that holds the filter by its non-delegating unknown, as COM aggregation asks.
class Outer : public IUnknown {
  public:
    // Only IUnknown is answered here, which makes this object the identity of the whole.
    // Everything else goes to the inner unknown, whose interfaces count on this object when handed
    // out.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner != nullptr ? inner->QueryInterface(iid, object) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    // Release only counts and never deletes, as the object lives on the test's stack. The count
    // starts at 1 for the test itself, so 1 means that no interface is outstanding.
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    ULONG references = 1;
    IUnknown* inner = nullptr;
};

TEST_F(ComInterfaces, AggregatedFilterAnswersThroughItsOwner) {
    Outer outer;
    ComPtr<IBaseFilter> refused;
    // Under aggregation a new filter may be asked only for IUnknown, since the owner needs the
    // non-delegating one to control its lifetime.
    EXPECT_EQ(module.CreateFilter(&outer, IID_IBaseFilter, &refused), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused.Get(), nullptr);

    ASSERT_EQ(module.CreateFilter(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    // The filter keeps its owner without a reference; counting it would form a cycle that neither
    // side could end.
    EXPECT_EQ(outer.references, 1u);

    // The inner unknown answers for itself...
    IUnknown* innerAgain = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&innerAgain)),
              S_OK);
    EXPECT_EQ(innerAgain, outer.inner);
    innerAgain->Release();

    // ...while its interfaces count on, and lead back to, the outer object.
    ILuSeamless* control = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_ILuSeamless, reinterpret_cast<void**>(&control)),
              S_OK);
    EXPECT_EQ(outer.references, 2u);
    IUnknown* identity = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    // The query went through Outer, which raised its count from 2 to 3; this takes it back to 2,
    // so the next interface makes 3.
    identity->Release();
    IFileSourceFilter* source = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&source)),
              S_OK);
    EXPECT_EQ(outer.references, 3u);
    EXPECT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
    source->Release();
    control->Release();
    EXPECT_EQ(outer.references, 1u);

    // A pin of the aggregated filter holds the outer object too.
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter)),
              S_OK);
    ComPtr<IPin> pin = FilterOutputPin(filter);
    filter->Release();
    ASSERT_NE(pin.Get(), nullptr);
    EXPECT_EQ(outer.references, 2u);
    pin.Reset();

    // This is the last reference to the inner object, and it goes after the interfaces and the
    // pin, whose counts lie on the outer one. Zero shows that none was left behind.
    EXPECT_EQ(outer.inner->Release(), 0u);
    outer.inner = nullptr;
    EXPECT_EQ(outer.references, 1u);
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST_F(ComInterfaces, ReferencesReturnToZeroAndTheModuleMayUnload) {
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module.GetClassObject(CLSID_LuSeamless, IID_IClassFactory, &factory), S_OK);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    // The lock outlives the factory that set it: after the Reset below no object is left, yet the
    // module must refuse to unload.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);

    IBaseFilter* filter = nullptr;
    ASSERT_EQ(module.CreateFilter(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)),
              S_OK);
    EXPECT_EQ(ReferenceCount(filter), 1u);
    {
        ComPtr<IFileSourceFilter> source;
        ASSERT_HRESULT_SUCCEEDED(filter->QueryInterface(IID_IFileSourceFilter, &source));
        EXPECT_EQ(ReferenceCount(filter), 2u);
        ASSERT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
    }
    {
        // Pin, seeking interface, enumerators and the media-type copy each hold the filter while
        // they are held, and no longer.
        ComPtr<IPin> pin = FilterOutputPin(filter);
        ComPtr<IMediaSeeking> seeking;
        ASSERT_HRESULT_SUCCEEDED(pin.As(&seeking));
        // One for the raw pointer, one for the pin and one for its seeking interface; the
        // enumerator inside FilterOutputPin has already been released.
        EXPECT_EQ(ReferenceCount(filter), 3u);
        ComPtr<IEnumMediaTypes> types;
        ASSERT_EQ(pin->EnumMediaTypes(&types), S_OK);
        EXPECT_EQ(ReferenceCount(filter), 4u);
        AM_MEDIA_TYPE* type = nullptr;
        ASSERT_EQ(types->Next(1, &type, nullptr), S_OK);
        // The format block is a separate allocation reached through the struct, so it is freed
        // first.
        CoTaskMemFree(type->pbFormat);
        CoTaskMemFree(type);
        ComPtr<IEnumPins> pins;
        ASSERT_EQ(filter->EnumPins(&pins), S_OK);
        EXPECT_EQ(ReferenceCount(filter), 5u);
    }
    EXPECT_EQ(ReferenceCount(filter), 1u);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(filter->Release(), 0u);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);  // still locked

    // The lock belongs to the module and not to the factory that took it, so a new factory can
    // undo it.
    ASSERT_EQ(module.GetClassObject(CLSID_LuSeamless, IID_IClassFactory, &factory), S_OK);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

}  // namespace
