// The filter object's states (empty, loaded) and its failures: what Load, GetCurFile and the
// ILuSeamless methods answer in each.
#include <gtest/gtest.h>

#include <filesystem>

#include "ComposedPlaylist.h"
#include "FilterModule.h"
#include "ReferenceTime.h"

namespace {

constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;

// Gives each test a fresh filter with its three interfaces. Members are destroyed from the last to
// the first, so the interfaces are released before the module is freed and the apartment closed.
class FilterState : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.Loaded());
        NewFilter();
    }

    // Replacing all three pointers drops the earlier filter. A test calls this between cases
    // because a filter that has loaded a document refuses another.
    void NewFilter() {
        filter = module.Create<IBaseFilter>();
        ASSERT_NE(filter.Get(), nullptr);
        ASSERT_HRESULT_SUCCEEDED(filter.As(&source));
        ASSERT_HRESULT_SUCCEEDED(filter.As(&control));
    }

    // Null when the filter has no pin, that is before a successful Load; the seeking interface
    // keeps its object alive after the local pin pointer is gone.
    ComPtr<IMediaSeeking> PinSeeking() {
        ComPtr<IMediaSeeking> seeking;
        ComPtr<IPin> pin = FilterOutputPin(filter.Get());
        if (pin != nullptr) {
            pin.As(&seeking);
        }
        return seeking;
    }

    // The path GetCurFile reports, or a description of its failure.
    std::wstring CurrentFile() {
        LPOLESTR name = nullptr;
        HRESULT hr = source->GetCurFile(&name, nullptr);
        if (FAILED(hr)) {
            return L"<failed>";
        }
        // GetCurFile allocates the string for its caller, so it is copied and then freed.
        std::wstring copy = name;
        CoTaskMemFree(name);
        return copy;
    }

    ComApartment apartment;
    FilterModule module;
    ComPtr<IBaseFilter> filter;
    ComPtr<IFileSourceFilter> source;
    ComPtr<ILuSeamless> control;
};

TEST_F(FilterState, EmptyFilterRefusesQueriesAndHasNoPin) {
    EXPECT_EQ(FilterOutputPin(filter.Get()), nullptr);
    LPOLESTR name = reinterpret_cast<LPOLESTR>(1);
    EXPECT_EQ(source->GetCurFile(&name, nullptr), E_FAIL);
    LONG count = 9;
    EXPECT_EQ(control->GetMetaInfo("DefaultDuration", nullptr, 0, &count), E_FAIL);
    EXPECT_EQ(count, 0);
    ComPtr<IAMFilterMiscFlags> flags;
    ASSERT_HRESULT_SUCCEEDED(filter.As(&flags));
    EXPECT_EQ(flags->GetMiscFlags(), static_cast<ULONG>(AM_FILTER_MISC_FLAGS_IS_SOURCE));
}

TEST_F(FilterState, SecondLoadIsRefusedAndTheFirstDocumentStays) {
    ComposedPlaylist first;
    ComposedPlaylist second;
    ASSERT_EQ(source->Load(first.Path().c_str(), nullptr), S_OK);
    EXPECT_EQ(source->Load(second.Path().c_str(), nullptr), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(CurrentFile(), first.Path());
    ComPtr<IEnumPins> pins;
    ASSERT_EQ(filter->EnumPins(&pins), S_OK);
    IPin* all[2] = {};
    ULONG fetched = 0;
    // Room for two, so that a second pin left by the refused load would be counted.
    pins->Next(2, all, &fetched);
    EXPECT_EQ(fetched, 1u);
    for (ULONG i = 0; i < fetched; ++i) {
        all[i]->Release();
    }
}

TEST_F(FilterState, FailedLoadLeavesTheFilterEmptyForAnotherLoad) {
    TempFolder folder;
    const std::wstring notXml = Wide(folder.Write("broken.xml", "<QuorScalableAudio><Meta"));
    const std::wstring missing = Wide(folder.File("missing.xml"));
    ComposedPlaylist uncovered({"600", "5", 2, 4, false});  // no sequence fills 600 s
    const std::wstring failing[] = {missing, notXml, uncovered.Path()};
    for (const std::wstring& path : failing) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        // The same filter goes through all the cases, so E_FAIL here, rather than
        // VFW_E_ALREADY_CONNECTED, also shows that the failure before left it empty.
        EXPECT_EQ(source->Load(path.c_str(), nullptr), E_FAIL);
        EXPECT_EQ(FilterOutputPin(filter.Get()), nullptr);
        EXPECT_EQ(CurrentFile(), L"<failed>");
        LONG count = 9;
        EXPECT_EQ(control->GetMetaInfo("DefaultDuration", nullptr, 0, &count), E_FAIL);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(source->Load(nullptr, nullptr), E_FAIL);

    ComposedPlaylist good;
    ASSERT_EQ(source->Load(good.Path().c_str(), nullptr), S_OK);
    EXPECT_EQ(CurrentFile(), good.Path());
    EXPECT_NE(FilterOutputPin(filter.Get()), nullptr);
}

TEST_F(FilterState, DurationPresetBeforeLoadArrangesThePiece) {
    struct PresetCase {
        REFERENCE_TIME preset;
        REFERENCE_TIME duration;
    };
    // Presets of 0 and below fall back to the document's 180 seconds; a positive one wins, so 60
    // seconds stays 60.
    const PresetCase cases[] = {
        {60 * kSecond, 60 * kSecond},
        {0, 180 * kSecond},  // the document's DefaultDuration
        {-5 * kSecond, 180 * kSecond},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.preset);
        NewFilter();
        EXPECT_EQ(control->SetRequestedDuration(c.preset), S_OK);
        EXPECT_EQ(control->SetFadingDuration(3 * kSecond), S_OK);
        ComposedPlaylist playlist;
        ASSERT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
        ComPtr<IMediaSeeking> seeking = PinSeeking();
        ASSERT_NE(seeking.Get(), nullptr);
        LONGLONG duration = 0;
        LONGLONG stop = 0;
        // -1 is not the expected start, so the 0 checked below must come from GetPositions.
        LONGLONG start = -1;
        EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
        EXPECT_EQ(seeking->GetPositions(&start, &stop), S_OK);
        EXPECT_EQ(duration, c.duration);
        EXPECT_EQ(stop, c.duration);
        EXPECT_EQ(start, 0);
    }
}

TEST_F(FilterState, DurationAfterLoadArrangesAgainWhileUnconnected) {
    ComposedPlaylist playlist;
    ASSERT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
    // The seeking interface is taken before the change, so it shows that the existing pin reports
    // the new duration and that the stop position moves with it.
    ComPtr<IMediaSeeking> seeking = PinSeeking();
    EXPECT_EQ(control->SetRequestedDuration(42 * kSecond), S_OK);
    LONGLONG duration = 0;
    LONGLONG stop = 0;
    EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(seeking->GetStopPosition(&stop), S_OK);
    EXPECT_EQ(duration, 42 * kSecond);
    EXPECT_EQ(stop, 42 * kSecond);
    EXPECT_EQ(control->SetFadingDuration(0), S_OK);
}

TEST_F(FilterState, DurationThatCannotBeFilledFailsAndKeepsTheReportedOne) {
    ComposedPlaylist playlist({"2", "0", 2, 4, false});  // intro and outro: 2.2 s
    ASSERT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
    ComPtr<IMediaSeeking> seeking = PinSeeking();
    // With no sequence, 10 seconds cannot be filled by the 2.2 seconds of intro and outro. The
    // call fails, and duration and stop remain at the document's 2 seconds.
    EXPECT_EQ(control->SetRequestedDuration(10 * kSecond), E_FAIL);
    LONGLONG duration = 0;
    LONGLONG stop = 0;
    EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(seeking->GetStopPosition(&stop), S_OK);
    EXPECT_EQ(duration, 2 * kSecond);
    EXPECT_EQ(stop, 2 * kSecond);
    // The engine is started again on the short list: a duration it covers still works.
    EXPECT_EQ(control->SetRequestedDuration(kSecond), S_OK);
    EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, kSecond);
}

TEST_F(FilterState, MetaInfoTable) {
    ComposedPlaylist playlist;
    ASSERT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
    struct MetaCase {
        const char* key;
        LONG bufferSize;
        HRESULT result;
        LONG count;
        const char* value;  // what the buffer holds afterwards
    };
    // The count includes the terminator: 180 needs 3 + 1 = 4 and Composed 8 + 1 = 9. A buffer of 3
    // is too short for 180, so it gets an empty string while the call still answers S_OK and the 4
    // needed. Empty and missing keys give S_FALSE and leave the buffer alone, and keys are
    // case-sensitive.
    const MetaCase cases[] = {
        {"DefaultDuration", -1, S_OK, 4, nullptr},  // -1: a null buffer
        {"DefaultDuration", 4, S_OK, 4, "180"},    {"DefaultDuration", 3, S_OK, 4, ""},
        {"Title", 64, S_OK, 9, "Composed"},        {"Empty", 64, S_FALSE, 0, "untouched"},
        {"Missing", 64, S_FALSE, 0, "untouched"},  {"defaultduration", 64, S_FALSE, 0, "untouched"},
    };
    for (const MetaCase& c : cases) {
        SCOPED_TRACE(c.key);
        // The fill text tells a buffer that was not written apart from one that was set to an
        // empty string.
        char buffer[64] = "untouched";
        LONG count = 77;
        EXPECT_EQ(control->GetMetaInfo(c.key, c.bufferSize < 0 ? nullptr : buffer,
                                       c.bufferSize < 0 ? 0 : c.bufferSize, &count),
                  c.result);
        EXPECT_EQ(count, c.count);
        if (c.value != nullptr) {
            EXPECT_STREQ(buffer, c.value);
        }
    }
    LONG count = 77;
    // A null key or a null count is an error, while a null buffer, as in the first case, only asks
    // for the size.
    EXPECT_EQ(control->GetMetaInfo(nullptr, nullptr, 0, &count), E_POINTER);
    EXPECT_EQ(control->GetMetaInfo("DefaultDuration", nullptr, 0, nullptr), E_POINTER);
    EXPECT_EQ(control->GetMetaInfo(nullptr, nullptr, 0, nullptr), E_POINTER);
}

TEST_F(FilterState, CurrentFileWithoutAndWithMediaType) {
    ComposedPlaylist playlist;
    ASSERT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
    EXPECT_EQ(CurrentFile(), playlist.Path());
    EXPECT_EQ(source->GetCurFile(nullptr, nullptr), E_POINTER);
    // Unconnected there is no connection media type to report.
    LPOLESTR name = reinterpret_cast<LPOLESTR>(1);
    AM_MEDIA_TYPE type = {};
    // Asking for the media type makes the whole call fail, and the name is cleared although the
    // path is known.
    EXPECT_EQ(source->GetCurFile(&name, &type), E_FAIL);
    EXPECT_EQ(name, nullptr);
}

// The module is copied alone into a new folder, so no decoder lies beside it. The module itself
// loads and creates a filter; only Load fails, which shows that the decoder is needed no earlier.
TEST(MissingDecoder, LoadFailsWithoutTheDecoderBesideTheModule) {
    ComApartment apartment;
    TempFolder alone;
    const std::filesystem::path copy = alone.Path() / "LuSeamless.ax";
    std::filesystem::copy_file(std::filesystem::path(ProgramFolder()) / "LuSeamless.ax", copy);
    FilterModule lonely(copy.wstring());
    ASSERT_TRUE(lonely.Loaded());
    ComPtr<IBaseFilter> filter = lonely.Create<IBaseFilter>();
    ComPtr<IFileSourceFilter> source;
    ASSERT_HRESULT_SUCCEEDED(filter.As(&source));
    ComposedPlaylist playlist;
    EXPECT_EQ(source->Load(playlist.Path().c_str(), nullptr), E_FAIL);
    EXPECT_EQ(FilterOutputPin(filter.Get()), nullptr);
}

// Copies of the module in folders of their own: each finds the decoder beside itself, by the
// address of its own code rather than by its name.
class ModuleCopy : public ::testing::Test {
  protected:
    // A copy of the module under name in a fresh folder, with the decoder beside it or not.
    std::filesystem::path Copy(const wchar_t* name, bool withDecoder) {
        const std::filesystem::path bin = ProgramFolder();
        const std::filesystem::path copy = folder.Path() / name;
        std::filesystem::copy_file(bin / "LuSeamless.ax", copy);
        if (withDecoder) {
            std::filesystem::copy_file(bin / "rbdec.dll", folder.Path() / "rbdec.dll");
        }
        return copy;
    }
    // Makes a new filter for each call, so one module can be tried repeatedly. E_UNEXPECTED marks
    // a filter that could not be created and stays distinct from the E_FAIL of a refused document.
    static HRESULT LoadThrough(const FilterModule& module, const ComposedPlaylist& playlist) {
        ComPtr<IFileSourceFilter> source = module.Create<IFileSourceFilter>();
        return source != nullptr ? source->Load(playlist.Path().c_str(), nullptr) : E_UNEXPECTED;
    }

    ComApartment apartment;
    // The folder is a member, so it outlives the FilterModule locals of the test bodies: a copy is
    // freed before the folder object is destroyed.
    TempFolder folder;
    ComposedPlaylist playlist;
};

TEST_F(ModuleCopy, RenamedCopyAloneLoadsWithTheDecoderBesideIt) {
    // No module of the usual name may be in the process, or a lookup by name could succeed and
    // hide an error.
    ASSERT_EQ(GetModuleHandleW(L"LuSeamless.ax"), nullptr);
    FilterModule renamed(Copy(L"Renamed.ax", true).wstring());
    ASSERT_TRUE(renamed.Loaded());
    EXPECT_EQ(LoadThrough(renamed, playlist), S_OK);
}

TEST_F(ModuleCopy, CopyInAnotherFolderBindsItsOwnDecoderWhileTheOriginalIsLoaded) {
    FilterModule copy(Copy(L"LuSeamless.ax", false).wstring());
    ASSERT_TRUE(copy.Loaded());
    FilterModule original;  // loaded after the copy: the later of two modules of one name
    ASSERT_TRUE(original.Loaded());
    // Without a decoder of its own, the copy fails rather than take the original's.
    EXPECT_EQ(LoadThrough(copy, playlist), E_FAIL);
    EXPECT_EQ(LoadThrough(original, playlist), S_OK);
    const std::filesystem::path decoder = folder.Path() / "rbdec.dll";
    std::filesystem::copy_file(std::filesystem::path(ProgramFolder()) / "rbdec.dll", decoder);
    // The earlier failure is not remembered: once the decoder lies beside the copy, a new filter
    // from the same loaded module succeeds.
    ComPtr<IFileSourceFilter> source = copy.Create<IFileSourceFilter>();
    ASSERT_NE(source.Get(), nullptr);
    ASSERT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
    // The full path tells this decoder apart from the original's, which has the same file name.
    EXPECT_NE(GetModuleHandleW(decoder.wstring().c_str()), nullptr);
}

}  // namespace
