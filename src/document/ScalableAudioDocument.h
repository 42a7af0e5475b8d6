#pragma once
// The playlist document: samples, intro and outro, sequences and meta-information.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LoadDiagnostics.h"
#include "SampleId.h"

// Largest document accepted, in bytes.
constexpr long MaxDocumentSize = 3145728;

struct ScalableAudioDocument {
    std::map<std::string, std::string> MetaInfoTable;
    std::wstring SampleFolder;  // ends with a separator after a successful load
    SampleId IntroSampleId = 0;
    SampleId OutroSampleId = 0;
    std::map<SampleId, std::string> SampleTable;
    std::vector<std::vector<SampleId>> SequenceList;

    // Resets the state, then reads the document at path (used unconverted). diagnostics, when
    // given, hears why it is refused or what was kept and skipped of every element read.
    bool LoadDocument(const wchar_t* path, LoadDiagnostics* diagnostics = nullptr);

    // Seconds; 0 when absent, not a number or infinite.
    double GetDefaultDuration() const;
    double GetDefaultFadingDuration() const;

    std::wstring GetSampleFolder() const { return SampleFolder; }

    // -1 when key has no entry; otherwise the value's length plus one. Copies the value with its
    // NUL into buffer only when size allows it.
    std::int32_t LookupMetaInfo(const char* key, char* buffer, std::int32_t size) const;

  private:
    double DurationEntry(const char* key) const;
};

// The integer value of text as atoi reads it, limited to the 32-bit range.
std::int32_t IntegerValue(const char* text);

// Reads sequence text: ids of one to four digits, each followed by one separator character.
std::vector<SampleId> ReadSequenceText(const std::string& text);

// SampleFolder for a document at path whose sample collection names folder dir.
std::wstring FormSampleFolder(const std::wstring& documentPath, const std::string& dir);
