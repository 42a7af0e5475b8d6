#include "DocumentReview.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Paths.h"
#include "SequenceTextReview.h"

namespace {

class Reviewer {
  public:
    Reviewer(const std::string& documentPath, const ScalableAudioDocument& document,
             DocumentLocations& where, Findings& found)
        : path(documentPath), loaded(document), locations(where), findings(found) {}

    void Root(const TiXmlElement& root) {
        MetaInfo(root);
        SampleCollection(root);
        Sequences(root);
    }

  private:
    const std::string& path;
    const ScalableAudioDocument& loaded;
    DocumentLocations& locations;
    Findings& findings;

    std::string At(const TiXmlNode& node) const {
        return path + ":" + std::to_string(node.Row()) + ":" + std::to_string(node.Column());
    }

    // The loader's navigation: the first child node of that name, if it is an element.
    static const TiXmlElement* Child(const TiXmlNode* parent, const char* name) {
        const TiXmlNode* child = parent != nullptr ? parent->FirstChild(name) : nullptr;
        return child != nullptr ? child->ToElement() : nullptr;
    }

    static std::string Tag(const TiXmlElement& element) {
        return std::string("<") + element.Value() + ">";
    }

    void MetaInfo(const TiXmlElement& root) {
        const TiXmlElement* meta = Child(&root, "MetaInfo");
        if (meta == nullptr) {
            return;
        }
        const TiXmlNode* first = meta->FirstChild();
        if (first != nullptr && first->ToElement() == nullptr &&
            meta->FirstChildElement() != nullptr) {
            findings.Warning(At(*meta), std::string("<MetaInfo> begins with ") +
                                            (first->ToComment() != nullptr ? "a comment" : "text") +
                                            ", so the filter reads none of its entries");
            return;
        }
        std::map<std::string, std::string> seen;
        for (const TiXmlElement* e = first != nullptr ? first->ToElement() : nullptr; e != nullptr;
             e = e->NextSiblingElement()) {
            if (e->GetText() == nullptr) {
                findings.Warning(At(*e), Tag(*e) + " has no text and is not an entry");
                continue;
            }
            auto earlier = seen.find(e->Value());
            if (earlier != seen.end()) {
                findings.Warning(
                    At(*e),
                    Tag(*e) + " is given again; its text replaces the one at " + earlier->second);
            }
            seen[e->Value()] = At(*e);
        }
    }

    void SampleCollection(const TiXmlElement& root) {
        const TiXmlElement* collection = Child(&root, "SampleCollection");
        if (collection == nullptr) {
            findings.Error(path, "there is no <SampleCollection>, so there are no samples");
            return;
        }
        Folder(*collection);
        IntroOrOutro(*collection, "Intro", loaded.IntroSampleId,
                     "the filter cannot start playback");
        IntroOrOutro(*collection, "Outro", loaded.OutroSampleId,
                     "playback fails where the arrangement reaches it");
        SampleList(*collection);
    }

    void Folder(const TiXmlElement& collection) {
        const char* dir = collection.Attribute("dir");
        if (dir == nullptr) {
            return;
        }
        const std::string value = dir;
        const bool absolute =
            value.rfind('/', 0) == 0 || value.rfind('\\', 0) == 0 ||
            (value.size() >= 2 && std::isalpha(static_cast<unsigned char>(value[0])) &&
             value[1] == ':');
        if (absolute) {
            findings.Warning(At(collection), "dir \"" + value +
                                                 "\" is an absolute path, but the filter appends "
                                                 "it to the playlist's folder");
        }
        if (HasNonAscii(value)) {
            findings.Warning(At(collection),
                             "dir \"" + value +
                                 "\" holds characters outside ASCII; on Windows they "
                                 "work only in a playlist stored in the system's "
                                 "ANSI code page");
        }
    }

    void IntroOrOutro(const TiXmlElement& collection, const char* name, SampleId id,
                      const char* consequence) {
        const TiXmlElement* element = Child(&collection, name);
        const std::string tag = std::string("<") + name + ">";
        if (element == nullptr) {
            findings.Error(At(collection), "there is no " + tag + ": " + consequence);
            return;
        }
        const char* text = element->GetText();
        if (id == 0) {
            findings.Error(
                At(*element),
                tag + (text != nullptr ? " \"" + std::string(text) + "\"" : std::string()) +
                    " names no sample id: " + consequence);
        } else if (loaded.SampleTable.count(id) == 0) {
            findings.Error(At(*element), tag + " names sample " + std::to_string(id) +
                                             ", which no <Sample> defines: " + consequence);
        }
    }

    void SampleList(const TiXmlElement& collection) {
        const TiXmlElement* first = Child(&collection, "Sample");
        for (const TiXmlElement* e = first; e != nullptr; e = e->NextSiblingElement()) {
            const char* idText = e->Attribute("id");
            const SampleId id = IntegerValue(idText != nullptr ? idText : "");
            const char* name = e->GetText();
            const bool kept = id != 0 && name != nullptr;
            if (std::strcmp(e->Value(), "Sample") != 0) {
                findings.Warning(At(*e), Tag(*e) +
                                             " comes after the first <Sample>, where every element "
                                             "is read as a sample; " +
                                             (kept ? "it becomes sample " + std::to_string(id) +
                                                         " with the file name \"" + name + "\""
                                                   : std::string("it is skipped as one")) +
                                             ". Place it before the first <Sample>");
            } else if (idText == nullptr) {
                findings.Warning(At(*e), "<Sample> has no id and is ignored");
            } else if (id == 0) {
                findings.Warning(At(*e), std::string("<Sample> id \"") + idText +
                                             "\" is not a sample id (a number other than 0); the "
                                             "sample is ignored");
            } else if (std::to_string(id) != Trimmed(idText)) {
                findings.Warning(At(*e), std::string("<Sample> id \"") + idText + "\" reads as " +
                                             std::to_string(id));
            }
            if (std::strcmp(e->Value(), "Sample") == 0 && idText != nullptr && id != 0 &&
                name == nullptr) {
                findings.Warning(
                    At(*e), "<Sample> " + std::to_string(id) + " has no file name and is ignored");
            }
            if (!kept) {
                continue;
            }
            auto earlier = locations.samples.find(id);
            if (earlier != locations.samples.end()) {
                findings.Warning(At(*e), "sample " + std::to_string(id) +
                                             " is defined again; this file name replaces the one "
                                             "at " +
                                             earlier->second);
            }
            locations.samples[id] = At(*e);
            if (HasNonAscii(name)) {
                findings.Warning(At(*e), std::string("file name \"") + name +
                                             "\" holds characters outside ASCII; on Windows it "
                                             "works only in a playlist stored in the system's "
                                             "ANSI code page");
            }
        }
    }

    void Sequences(const TiXmlElement& root) {
        const TiXmlElement* first = Child(Child(&root, "SequenceCollection"), "Sequence");
        for (const TiXmlElement* e = first; e != nullptr; e = e->NextSiblingElement()) {
            if (std::strcmp(e->Value(), "Sequence") != 0) {
                findings.Warning(At(*e), Tag(*e) +
                                             " comes after the first <Sequence>, where every "
                                             "element is read as a sequence");
            }
            const char* text = e->GetText();
            if (text == nullptr) {
                findings.Warning(At(*e), Tag(*e) + " is empty and is ignored");
                continue;
            }
            locations.sequences.push_back(At(*e));
            const SequenceTextReading reading = ReviewSequenceText(text);
            if (!reading.readsAsWritten) {
                const std::string misread =
                    "sequence \"" + std::string(text) + "\" reads as " + IdList(reading.read) +
                    ", not as written (" + IdList(reading.written) +
                    "): write ids of up to four digits without leading zeros, each followed by "
                    "one separator, as in \"1,2,3\"";
                // Read as ids that name no sample, it makes the filter refuse the playlist.
                const bool undefined =
                    std::any_of(reading.read.begin(), reading.read.end(),
                                [this](SampleId id) { return loaded.SampleTable.count(id) == 0; });
                if (undefined) {
                    findings.Refusal(At(*e), misread);
                } else {
                    findings.Error(At(*e), misread);
                }
                continue;
            }
            if (!reading.singleSeparators) {
                findings.Warning(At(*e), "sequence \"" + std::string(text) +
                                             "\" reads correctly only by chance: write its ids "
                                             "with one separator character each, as in \"" +
                                             reading.suggestion + "\"");
            }
            for (SampleId id : reading.read) {
                if (loaded.SampleTable.count(id) == 0) {
                    findings.Refusal(At(*e), "sequence \"" + std::string(text) +
                                                 "\" names sample " + std::to_string(id) +
                                                 ", which no <Sample> defines: the filter refuses "
                                                 "the playlist");
                }
            }
        }
    }

    static bool HasNonAscii(const std::string& text) {
        for (unsigned char c : text) {
            if (c >= 0x80) {
                return true;
            }
        }
        return false;
    }

    static std::string Trimmed(const char* text) {
        std::string s = text;
        const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
        while (!s.empty() && space(static_cast<unsigned char>(s.back()))) {
            s.pop_back();
        }
        std::size_t begin = 0;
        while (begin < s.size() && space(static_cast<unsigned char>(s[begin]))) {
            ++begin;
        }
        return s.substr(begin);
    }
};

// Hears the loader: its refusal becomes a finding, and the tree it loaded is reviewed.
class LoaderDiagnostics : public LoadDiagnostics {
  public:
    LoaderDiagnostics(const std::string& documentPath, const ScalableAudioDocument& document,
                      DocumentLocations& where, Findings& found)
        : path(documentPath), loaded(document), locations(where), findings(found) {}

    void Refused(const LoadRefusal& refusal) override {
        std::string where = path;
        if (refusal.row > 0) {
            where += ":" + std::to_string(refusal.row) + ":" + std::to_string(refusal.column);
        }
        findings.Refusal(where, refusal.reason);
    }

    void Loaded(const TiXmlElement& root) override {
        Reviewer(path, loaded, locations, findings).Root(root);
    }

  private:
    const std::string& path;
    const ScalableAudioDocument& loaded;
    DocumentLocations& locations;
    Findings& findings;
};

}  // namespace

std::unique_ptr<LoadDiagnostics> DocumentReviewer(const std::string& path,
                                                  const ScalableAudioDocument& loading,
                                                  DocumentLocations& locations,
                                                  Findings& findings) {
    locations = DocumentLocations{path, {}, {}};
    return std::make_unique<LoaderDiagnostics>(path, loading, locations, findings);
}
