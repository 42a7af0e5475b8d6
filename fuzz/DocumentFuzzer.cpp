// Arbitrary bytes as a playlist document: the loader, the state it leaves, the default durations
// and the meta-information lookup with every buffer size around each value's length.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "ScalableAudioDocument.h"
#include "TempFolder.h"

namespace {

// Not zero, so that a stray terminator shows up as a change.
constexpr char kUntouched = 0x5A;
// Bounds the work for long values, where trying each size would copy the value over and over.
constexpr std::int32_t kEverySizeUpTo = 64;

const TempFolder& Folder() {
    static const TempFolder folder;
    return folder;
}

// A buffer of exactly size bytes, so that the sanitizer sees any byte written beyond it.
std::unique_ptr<char[]> Buffer(std::int32_t size) {
    // Size 0 still yields a non-null pointer, so a lookup meets a real buffer without room. The
    // size must not be negative; CheckLookup tests negative sizes on a one-byte buffer instead.
    std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
    std::memset(buffer.get(), kUntouched, static_cast<std::size_t>(size));
    return buffer;
}

// Covers from up to but not including to; an empty range counts as untouched.
bool Untouched(const char* buffer, std::int32_t from, std::int32_t to) {
    for (std::int32_t i = from; i < to; ++i) {
        if (buffer[i] != kUntouched) {
            return false;
        }
    }
    return true;
}

// Holds the lookup to one contract: a missing key or an empty value returns -1 and writes nothing,
// while a present value returns its length plus the terminator whatever the buffer's size. Enough
// room gets the whole value, less room gets just a terminator, and no room gets nothing. For "abc"
// the answer is 4, and sizes 0 to 5 are tried.
void CheckLookup(const ScalableAudioDocument& document, const std::string& key) {
    auto entry = document.MetaInfoTable.find(key);
    const bool absent = entry == document.MetaInfoTable.end() || entry->second.empty();
    const std::int32_t needed = document.LookupMetaInfo(key.c_str(), nullptr, 0);
    if (absent) {
        FUZZ_CHECK(needed == -1);
        std::unique_ptr<char[]> buffer = Buffer(4);
        FUZZ_CHECK(document.LookupMetaInfo(key.c_str(), buffer.get(), 4) == -1);
        FUZZ_CHECK(Untouched(buffer.get(), 0, 4));
        return;
    }
    const std::string& value = entry->second;
    FUZZ_CHECK(needed == static_cast<std::int32_t>(value.size()) + 1);
    // Every size up to a value's length and one beyond; for long values only those around it.
    for (std::int32_t size = 0; size <= needed + 1; ++size) {
        // With needed at 200 the sizes run from 0 to 63, then 198 to 201. The condition on needed
        // makes the jump go forward, so the loop cannot return to this size and repeat.
        if (size == kEverySizeUpTo && needed > kEverySizeUpTo + 2) {
            size = needed - 2;
        }
        std::unique_ptr<char[]> buffer = Buffer(size);
        FUZZ_CHECK(document.LookupMetaInfo(key.c_str(), buffer.get(), size) == needed);
        if (size >= needed) {
            FUZZ_CHECK(std::memcmp(buffer.get(), value.c_str(), value.size() + 1) == 0);
            FUZZ_CHECK(Untouched(buffer.get(), needed, size));
        } else if (size >= 1) {
            FUZZ_CHECK(buffer[0] == 0 && Untouched(buffer.get(), 1, size));
        }
    }
    std::unique_ptr<char[]> buffer = Buffer(1);
    // Negative sizes must act like no room; the smallest integer would expose arithmetic on the
    // size that overflows.
    for (std::int32_t size : {-1, std::numeric_limits<std::int32_t>::min()}) {
        FUZZ_CHECK(document.LookupMetaInfo(key.c_str(), buffer.get(), size) == needed);
        FUZZ_CHECK(Untouched(buffer.get(), 0, 1));
    }
}

void CheckLoaded(const ScalableAudioDocument& document) {
    FUZZ_CHECK(!document.SampleFolder.empty() && document.SampleFolder.back() == L'\\');
    // Id 0 means no sample, as CheckReset expects of the intro and outro, so no sample may be
    // stored under it.
    FUZZ_CHECK(document.SampleTable.count(0) == 0);
    for (const auto& sequence : document.SequenceList) {
        FUZZ_CHECK(!sequence.empty());
    }
    for (double seconds : {document.GetDefaultDuration(), document.GetDefaultFadingDuration()}) {
        FUZZ_CHECK(!std::isinf(seconds));
    }
    for (const auto& [key, value] : document.MetaInfoTable) {
        CheckLookup(document, key);
    }
    // These are looked up whether or not the document has them, so the branch for absent keys can
    // run too.
    for (const char* key : {"DefaultDuration", "DefaultFadingDuration", ""}) {
        CheckLookup(document, key);
    }
}

// A failed load must leave nothing half read: the state has to be empty even if the failure came
// after some elements were taken in.
void CheckReset(const ScalableAudioDocument& document) {
    FUZZ_CHECK(document.MetaInfoTable.empty() && document.SampleFolder.empty() &&
               document.IntroSampleId == 0 && document.OutroSampleId == 0 &&
               document.SampleTable.empty() && document.SequenceList.empty());
    FUZZ_CHECK(document.GetDefaultDuration() == 0.0 && document.GetDefaultFadingDuration() == 0.0);
}

}  // namespace

// The loader takes a path, so the bytes go through a file; an empty input becomes an empty file
// and is tested as well. Each input gets a new document, so no state carries over between runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = Folder().Write("playlist.xml", std::string(data, data + size));
    ScalableAudioDocument document;
    if (document.LoadDocument(Wide(path).c_str())) {
        CheckLoaded(document);
    } else {
        CheckReset(document);
    }
    return 0;
}
