#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DocumentNames.h"
#include "LoadDiagnostics.h"
#include "ParserLimits.h"
#include "Platform.h"
#include "ScalableAudioDocument.h"

namespace {

// Reports the refusal to diagnostics, if given; false, the result of the load.
bool Refuse(LoadDiagnostics* diagnostics, const std::string& reason,
            const std::string& element = std::string(), int row = 0, int column = 0) {
    if (diagnostics != nullptr) {
        diagnostics->Refused(LoadRefusal{element, row, column, reason, false});
    }
    return false;
}

bool RefuseUnreadable(LoadDiagnostics* diagnostics, const std::string& reason) {
    if (diagnostics != nullptr) {
        diagnostics->Refused(LoadRefusal{std::string(), 0, 0, reason, true});
    }
    return false;
}

// TinyXML's description of its error as the end of a sentence: "error reading end tag".
std::string ParseErrorText(const char* description) {
    std::string text = description != nullptr ? description : "";
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    while (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

// Size of an open file; the position is left at its start.
long FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return size;
}

// The text TinyXML reads from a file: its bytes up to the first NUL, with every CR LF and every
// lone CR made one LF. Three NULs more follow, because on a UTF-8 sequence cut short by the end
// TinyXML steps up to three bytes past the end of its text.
bool ReadDocumentText(std::FILE* file, long size, std::string& text) {
    text.assign(static_cast<std::size_t>(size), '\0');
    if (std::fread(&text[0], 1, text.size(), file) != text.size()) {
        return false;
    }
    text.resize(std::strlen(text.c_str()));
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (c == '\r') {
            c = '\n';
            if (at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
        }
        text[length++] = c;
    }
    text.resize(length);
    text.append(3, '\0');
    return true;
}

// Visits element and each following sibling element, whatever their names.
template <typename Visit>
void ForEachElementFrom(const TiXmlNode* first, Visit visit) {
    const TiXmlElement* element = first != nullptr ? first->ToElement() : nullptr;
    for (; element != nullptr; element = element->NextSiblingElement()) {
        visit(*element);
    }
}

// The element read by a name: the first child node so named, when that is an element.
const TiXmlElement* NamedChild(const TiXmlElement* parent, const char* name) {
    const TiXmlNode* child = parent != nullptr ? parent->FirstChild(name) : nullptr;
    return child != nullptr ? child->ToElement() : nullptr;
}

const char* AttributeOrEmpty(const TiXmlElement* element, const char* name) {
    const char* value = element != nullptr ? element->Attribute(name) : nullptr;
    return value != nullptr ? value : "";
}

const char* TextOrEmpty(const TiXmlElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// The element as diagnostics hear of it, with the attribute of that name, if one is read.
DocumentElement Described(const TiXmlElement& element, const char* attributeName = nullptr) {
    return {element.Value(), element.Row(), element.Column(), element.GetText(),
            attributeName != nullptr ? element.Attribute(attributeName) : nullptr};
}

// Reads the tables from the root element, telling diagnostics, when given, what it keeps and
// skips of every element it reads.
class TableReader {
  public:
    TableReader(ScalableAudioDocument& loaded, LoadDiagnostics* listener)
        : document(loaded), diagnostics(listener) {}

    void Read(const TiXmlElement& root, const std::wstring& documentPath) {
        ReadMetaInfo(Part(&root, DocumentPart::MetaInfo));

        const TiXmlElement* collection = Part(&root, DocumentPart::SampleCollection, kDirAttribute);
        document.SampleFolder =
            FormSampleFolder(documentPath, AttributeOrEmpty(collection, kDirAttribute));
        document.IntroSampleId = IntegerValue(TextOrEmpty(Part(collection, DocumentPart::Intro)));
        document.OutroSampleId = IntegerValue(TextOrEmpty(Part(collection, DocumentPart::Outro)));
        ForEachElementFrom(NamedChild(collection, kSampleElement),
                           [this](const TiXmlElement& sample) { ReadSample(sample); });

        ForEachElementFrom(
            NamedChild(Part(&root, DocumentPart::SequenceCollection), kSequenceElement),
            [this](const TiXmlElement& sequence) { ReadSequence(sequence); });
    }

  private:
    ScalableAudioDocument& document;
    LoadDiagnostics* diagnostics;

    // The element of part within parent; told, with the attribute of that name, unless parent
    // is missing itself.
    const TiXmlElement* Part(const TiXmlElement* parent, DocumentPart part,
                             const char* attributeName = nullptr) {
        const TiXmlElement* element = NamedChild(parent, ElementName(part));
        if (parent == nullptr || diagnostics == nullptr) {
            return element;
        }
        if (element != nullptr) {
            diagnostics->PartFound(part, Described(*element, attributeName));
        } else {
            diagnostics->PartMissing(part);
        }
        return element;
    }

    void ReadMetaInfo(const TiXmlElement* meta) {
        const TiXmlNode* first = meta != nullptr ? meta->FirstChild() : nullptr;
        if (first != nullptr && first->ToElement() == nullptr) {
            // Entries are read from the first node on: a node that is no element hides them.
            if (diagnostics != nullptr) {
                const SkipReason reason = first->ToComment() != nullptr
                                              ? SkipReason::MetaInfoBeginsWithComment
                                              : SkipReason::MetaInfoBeginsWithText;
                ForEachElementFrom(meta->FirstChildElement(), [&](const TiXmlElement& entry) {
                    diagnostics->EntrySkipped(Described(entry), reason);
                });
            }
            return;
        }
        ForEachElementFrom(first, [this](const TiXmlElement& entry) {
            const char* text = entry.GetText();
            if (text == nullptr) {
                if (diagnostics != nullptr) {
                    diagnostics->EntrySkipped(Described(entry), SkipReason::NoText);
                }
                return;
            }
            const bool added = document.MetaInfoTable.insert_or_assign(entry.Value(), text).second;
            if (diagnostics != nullptr) {
                diagnostics->EntryKept(Described(entry), !added);
            }
        });
    }

    // Every element from the first <Sample> on is read as a sample, whatever its name.
    void ReadSample(const TiXmlElement& sample) {
        const SampleId id = IntegerValue(AttributeOrEmpty(&sample, kIdAttribute));
        const char* name = sample.GetText();
        if (id == 0 || name == nullptr) {
            if (diagnostics != nullptr) {
                const DocumentElement element = Described(sample, kIdAttribute);
                diagnostics->SampleSkipped(element, id,
                                           element.attribute == nullptr ? SkipReason::NoId
                                           : id == 0                    ? SkipReason::NotASampleId
                                                                        : SkipReason::NoText);
            }
            return;
        }
        const bool added = document.SampleTable.insert_or_assign(id, name).second;
        if (diagnostics != nullptr) {
            diagnostics->SampleKept(Described(sample, kIdAttribute), id, !added);
        }
    }

    // Every element from the first <Sequence> on is read as a sequence, whatever its name.
    void ReadSequence(const TiXmlElement& sequence) {
        // A sequence's text can be empty: an empty CDATA section, or a reference to NUL first.
        const char* text = sequence.GetText();
        if (text == nullptr || *text == '\0') {
            if (diagnostics != nullptr) {
                diagnostics->SequenceSkipped(Described(sequence), SkipReason::NoText);
            }
            return;
        }
        document.SequenceList.push_back(ReadSequenceText(text));
        if (diagnostics != nullptr) {
            diagnostics->SequenceKept(Described(sequence), document.SequenceList.back());
        }
    }
};

}  // namespace

bool ScalableAudioDocument::LoadDocument(const wchar_t* path, LoadDiagnostics* diagnostics) {
    *this = ScalableAudioDocument();
    const std::wstring documentPath = path != nullptr ? path : L"";

    std::FILE* file = platform::OpenForReading(documentPath);
    if (file == nullptr) {
        return RefuseUnreadable(diagnostics,
                                std::string("cannot be read: ") + std::strerror(errno));
    }
    // The size is known before reading, so an oversized file is never read into memory.
    long size = FileSize(file);
    std::string documentText;
    bool read = size > 0 && size <= MaxDocumentSize && ReadDocumentText(file, size, documentText);
    std::fclose(file);
    if (size < 0) {
        return RefuseUnreadable(diagnostics, "cannot be read: its size is unknown");
    }
    if (size > MaxDocumentSize) {
        return Refuse(diagnostics, "is " + std::to_string(size) + " bytes, larger than the " +
                                       std::to_string(MaxDocumentSize) +
                                       " bytes (3 MiB) a playlist may have");
    }
    if (size == 0) {
        return Refuse(diagnostics, "is empty");
    }
    if (!read) {
        return RefuseUnreadable(diagnostics, "cannot be read to its end");
    }
    // Documents that would overflow the parser's stack or keep it busy for minutes are refused
    // unparsed. One copy of the bytes is both measured and parsed, so a file changed meanwhile
    // cannot slip by.
    const XmlExtent extent = MeasureXmlExtent(documentText.c_str());
    if (!WithinParserLimits(extent)) {
        return Refuse(
            diagnostics,
            extent.nesting > kMaxElementNesting
                ? "nests elements more than " + std::to_string(kMaxElementNesting) + " deep"
                : "gives an element more than " + std::to_string(kMaxAttributesPerElement) +
                      " attributes");
    }
    TiXmlDocument xml;
    xml.Parse(documentText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (xml.Error()) {
        return Refuse(diagnostics, "is not well-formed XML: " + ParseErrorText(xml.ErrorDesc()),
                      std::string(), xml.ErrorRow(), xml.ErrorCol());
    }

    const TiXmlElement* root = xml.FirstChildElement();
    if (root == nullptr) {
        return Refuse(diagnostics,
                      std::string("holds no element; its root must be <") + kRootElement + ">");
    }
    if (std::strcmp(root->Value(), kRootElement) != 0) {
        return Refuse(
            diagnostics,
            std::string("the root element is <") + root->Value() + ">; it must be <" +
                kRootElement + ">" +
                (EqualIgnoringCase(root->Value(), kRootElement) ? " (names are case-sensitive)"
                                                                : ""),
            root->Value(), root->Row(), root->Column());
    }
    TableReader(*this, diagnostics).Read(*root, documentPath);
    if (diagnostics != nullptr) {
        diagnostics->Loaded(*root);
    }
    return true;
}

double ScalableAudioDocument::DurationEntry(const char* key) const {
    auto entry = MetaInfoTable.find(key);
    if (entry == MetaInfoTable.end() || entry->second.empty()) {
        return 0.0;
    }
    double seconds = std::strtod(entry->second.c_str(), nullptr);
    return std::isinf(seconds) ? 0.0 : seconds;
}

double ScalableAudioDocument::GetDefaultDuration() const {
    return DurationEntry(kDefaultDurationEntry);
}

double ScalableAudioDocument::GetDefaultFadingDuration() const {
    return DurationEntry(kDefaultFadingDurationEntry);
}

std::int32_t ScalableAudioDocument::LookupMetaInfo(const char* key, char* buffer,
                                                   std::int32_t size) const {
    auto entry = MetaInfoTable.find(key);
    if (entry == MetaInfoTable.end() || entry->second.empty()) {
        return -1;
    }
    const std::string& value = entry->second;
    std::int32_t needed = static_cast<std::int32_t>(value.size() + 1);
    if (buffer != nullptr) {
        if (size >= needed) {
            std::memcpy(buffer, value.c_str(), value.size() + 1);
        } else if (size >= 1) {
            buffer[0] = '\0';
        }
    }
    return needed;
}
