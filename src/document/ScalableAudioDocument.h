#pragma once
// The playlist document: samples, intro and outro, sequences and meta-information.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;

using SampleId = std::int32_t;

// Largest document accepted, in bytes.
constexpr long MaxDocumentSize = 3145728;

// Why the loader refuses a document, in words for its author.
struct LoadRefusal {
    std::string element;  // the element it concerns; empty for the document as a whole
    int row = 0;          // where in the text, from 1; 0 when the reason has no place
    int column = 0;
    std::string reason;       // what is said of the document, as "is empty"
    bool unreadable = false;  // the file itself cannot be read, whatever it holds
};

// What LoadDocument tells beside its result, for tools that explain it.
class LoadDiagnostics {
  public:
    virtual ~LoadDiagnostics() = default;
    // The document is refused, for this reason.
    virtual void Refused(const LoadRefusal& refusal) = 0;
    // The document is loaded: root is the parsed element its tables were read from, as the
    // loader parsed it; the tree lives only during the call.
    virtual void Loaded(const TiXmlElement& root) = 0;
};

struct ScalableAudioDocument {
    std::map<std::string, std::string> MetaInfoTable;
    std::wstring SampleFolder;  // ends with a separator after a successful load
    SampleId IntroSampleId = 0;
    SampleId OutroSampleId = 0;
    std::map<SampleId, std::string> SampleTable;
    std::vector<std::vector<SampleId>> SequenceList;

    // Resets the state, then reads the document at path (used unconverted). diagnostics, when
    // given, hears why it is refused or what it was read from.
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
