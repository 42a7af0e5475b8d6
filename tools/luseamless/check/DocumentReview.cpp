/*
 * Listens to the loader as it reads a playlist and turns what it is told into findings with their
 * row and column. Some findings go straight to the caller's list; those on samples and sequences
 * wait in a second list until Finish has judged the intro and the outro. Kept samples are entered
 * in the shared locations, against which sequences are then checked, so samples must be told
 * before the sequences that name them. Without the call to Finish the waiting findings are lost.
 * The reviewer keeps references to the path, locations and findings it was given, so these must
 * outlive it.
 */
#include "DocumentReview.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "DocumentNames.h"
#include "LoadDiagnostics.h"
#include "SequenceTextReview.h"

namespace {

std::string Tag(const char* name) {
    return std::string("<") + name + ">";
}

// The cast matters where char is signed: the byte 0xC3 would otherwise compare as -61 and not
// count as non-ASCII.
bool HasNonAscii(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A text of white space alone is emptied by the first loop, and the result is then an empty
// string.
std::string Trimmed(const char* text) {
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

// Turns what the loader tells of each element into findings. The intro and the outro are judged
// against the whole sample table, so theirs wait for the end of the load, and so do those of
// the samples and sequences told after them.
class ElementReview : public DocumentReview {
  public:
    ElementReview(const std::string& documentPath, DocumentLocations& where, Findings& found)
        : path(documentPath), locations(where), findings(found) {}

    void Refused(const LoadRefusal& refusal) override {
        std::string where = path;
        // A row of 0 or less means the refusal has no position, and the finding then names only
        // the path.
        if (refusal.row > 0) {
            where += ":" + std::to_string(refusal.row) + ":" + std::to_string(refusal.column);
        }
        findings.Refusal(where, refusal.reason);
    }

    void PartFound(DocumentPart part, const DocumentElement& element) override {
        switch (part) {
            case DocumentPart::MetaInfo:
                metaInfo = At(element);
                break;
            case DocumentPart::SampleCollection:
                collection = At(element);
                Folder(element);
                break;
            case DocumentPart::Intro:
            case DocumentPart::Outro:
                // Only noted here, since the sample it names can be looked up only once the table
                // is complete. The optional keeps an element without text apart from one whose
                // text is empty, and the text is copied so that Finish does not depend on the
                // element.
                introAndOutro.push_back({part, At(element), true,
                                         element.text != nullptr
                                             ? std::optional<std::string>(element.text)
                                             : std::nullopt});
                break;
            case DocumentPart::SequenceCollection:
                break;
        }
    }

    void PartMissing(DocumentPart part) override {
        if (part == DocumentPart::SampleCollection) {
            findings.Error(
                path, "there is no " + Tag(kSampleCollectionElement) + ", so there are no samples");
        } else if (part == DocumentPart::Intro || part == DocumentPart::Outro) {
            // There is no element to point at, so the finding will point at the sample collection,
            // whose position must have been told by then. Other missing parts, apart from the
            // collection itself, give no finding.
            introAndOutro.push_back({part, collection, false, std::nullopt});
        }
    }

    void EntryKept(const DocumentElement& entry, bool replacesEarlier) override {
        // The first mention of a name creates an empty string here. It is read for the warning
        // before being overwritten below, so a third copy of an entry points at the second, not at
        // the first.
        std::string& earlier = entries[entry.name];
        if (replacesEarlier) {
            findings.Warning(
                At(entry),
                Tag(entry.name) + " is given again; its text replaces the one at " + earlier);
        }
        earlier = At(entry);
    }

    void EntrySkipped(const DocumentElement& entry, SkipReason reason) override {
        if (reason == SkipReason::NoText) {
            findings.Warning(At(entry), Tag(entry.name) + " has no text and is not an entry");
        } else if (!metaInfoHidden) {
            // One finding covers the whole element, however many entries are skipped for this
            // cause, and it points at the meta-information rather than at the entry.
            metaInfoHidden = true;
            findings.Warning(
                metaInfo,
                Tag(kMetaInfoElement) + " begins with " +
                    (reason == SkipReason::MetaInfoBeginsWithComment ? "a comment" : "text") +
                    ", so the filter reads none of its entries");
        }
    }

    void SampleKept(const DocumentElement& sample, SampleId id, bool replacesEarlier) override {
        // The id reading is checked only for elements with the proper name. Others are still taken
        // as samples, and their warning already states the id they got.
        if (IsNamed(sample, kSampleElement)) {
            IdReading(sample, id);
        } else {
            ReadAsSample(sample, "it becomes sample " + std::to_string(id) +
                                     " with the file name \"" + sample.text + "\"");
        }
        // This adds the id to the map, which is what makes Defined true for it. On a repeated id
        // the string still holds the previous position until it is replaced below.
        std::string& earlier = locations.samples[id];
        if (replacesEarlier) {
            later.Warning(At(sample), "sample " + std::to_string(id) +
                                          " is defined again; this file name replaces the one "
                                          "at " +
                                          earlier);
        }
        earlier = At(sample);
        if (HasNonAscii(sample.text)) {
            later.Warning(At(sample), std::string("file name \"") + sample.text +
                                          "\" holds characters outside ASCII; on Windows it "
                                          "works only in a playlist stored in the system's "
                                          "ANSI code page");
        }
    }

    void SampleSkipped(const DocumentElement& sample, SampleId id, SkipReason reason) override {
        const std::string tag = Tag(kSampleElement);
        // A wrong element name is reported ahead of the skip reason, since the missing id or file
        // name follows from the element not being meant as a sample.
        if (!IsNamed(sample, kSampleElement)) {
            ReadAsSample(sample, "it is skipped as one");
        } else if (reason == SkipReason::NoId) {
            later.Warning(At(sample), tag + " has no id and is ignored");
        } else if (reason == SkipReason::NotASampleId) {
            later.Warning(At(sample), tag + " id \"" + sample.attribute +
                                          "\" is not a sample id (a number other than 0); the "
                                          "sample is ignored");
        } else {
            // Here the id is valid and only the file name is missing. The id is not entered in
            // locations, so a sequence that names it is still reported as naming an undefined
            // sample.
            IdReading(sample, id);
            later.Warning(At(sample),
                          tag + " " + std::to_string(id) + " has no file name and is ignored");
        }
    }

    void SequenceKept(const DocumentElement& sequence, const std::vector<SampleId>& ids) override {
        ReadAsSequence(sequence);
        // Added before any return below, so that the list holds one position per kept sequence, in
        // order. The arrangement review looks sequences up by that index.
        locations.sequences.push_back(At(sequence));
        const std::string text = sequence.text;
        const SequenceTextReading reading = ReviewSequenceText(text, ids);
        if (!reading.readsAsWritten) {
            const std::string misread =
                "sequence \"" + text + "\" reads as " + IdList(reading.read) +
                ", not as written (" + IdList(reading.written) +
                "): write ids of up to four digits without leading zeros, each followed by one "
                "separator, as in \"1,2,3\"";
            // Read as ids that name no sample, it makes the filter refuse the playlist.
            if (std::any_of(ids.begin(), ids.end(), [this](SampleId id) { return !Defined(id); })) {
                later.Refusal(At(sequence), misread);
            } else {
                later.Error(At(sequence), misread);
            }
            // The ids were not read as written, so reporting them one by one as undefined would
            // point at numbers the text does not mean.
            return;
        }
        if (!reading.singleSeparators) {
            later.Warning(At(sequence), "sequence \"" + text +
                                            "\" reads correctly only by chance: write its ids "
                                            "with one separator character each, as in \"" +
                                            reading.suggestion + "\"");
        }
        // Each occurrence is checked: if ids holds 1, 7, 7 and there is no sample 7, two refusals
        // result.
        for (SampleId id : ids) {
            if (!Defined(id)) {
                later.Refusal(At(sequence), "sequence \"" + text + "\" names sample " +
                                                std::to_string(id) + ", which no " +
                                                Tag(kSampleElement) +
                                                " defines: the filter refuses the playlist");
            }
        }
    }

    // No position is stored for a skipped sequence, which keeps the stored ones in step with the
    // kept sequences.
    void SequenceSkipped(const DocumentElement& sequence, SkipReason) override {
        ReadAsSequence(sequence);
        later.Warning(At(sequence), Tag(sequence.name) + " is empty and is ignored");
    }

    // The document is loaded: the findings of the intro and the outro, then those told after.
    void Finish(const ScalableAudioDocument& loaded) override {
        // These findings go directly into the caller's list, in the order the loader told of the
        // two parts, and the waiting ones are appended after them.
        for (const IntroOrOutro& told : introAndOutro) {
            const bool intro = told.part == DocumentPart::Intro;
            Judge(told, intro ? loaded.IntroSampleId : loaded.OutroSampleId,
                  intro ? "the filter cannot start playback"
                        : "playback fails where the arrangement reaches it",
                  loaded);
        }
        findings.Append(later);
    }

  private:
    struct IntroOrOutro {
        DocumentPart part;
        std::string where;  // the element, or the sample collection when there is none
        bool found;
        std::optional<std::string> text;
    };

    const std::string& path;
    DocumentLocations& locations;
    Findings& findings;
    Findings later;
    // Position of the meta-information element, set when that part is found and used when its
    // entries are skipped.
    std::string metaInfo;
    bool metaInfoHidden = false;
    std::map<std::string, std::string> entries;  // where each kept entry was last given
    std::string collection;
    std::vector<IntroOrOutro> introAndOutro;

    std::string At(const DocumentElement& element) const {
        return path + ":" + std::to_string(element.row) + ":" + std::to_string(element.column);
    }

    static bool IsNamed(const DocumentElement& element, const char* name) {
        return std::strcmp(element.name, name) == 0;
    }

    // Knows only the samples told so far; the map of positions doubles as the set of defined ids.
    bool Defined(SampleId id) const { return locations.samples.count(id) != 0; }

    void Folder(const DocumentElement& element) {
        if (element.attribute == nullptr) {
            return;
        }
        const std::string dir = element.attribute;
        // Judged by the text alone, so the answer is the same on every platform. rfind with
        // position 0 tests only the start. "/music", "\music" and "C:\music" count as absolute,
        // and so does "C:music", because only the letter and the colon are looked at.
        const bool absolute =
            dir.rfind('/', 0) == 0 || dir.rfind('\\', 0) == 0 ||
            (dir.size() >= 2 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':');
        const std::string quoted = std::string(kDirAttribute) + " \"" + dir + "\"";
        if (absolute) {
            findings.Warning(At(element), quoted +
                                              " is an absolute path, but the filter appends it "
                                              "to the playlist's folder");
        }
        if (HasNonAscii(dir)) {
            findings.Warning(At(element), quoted +
                                              " holds characters outside ASCII; on Windows they "
                                              "work only in a playlist stored in the system's "
                                              "ANSI code page");
        }
    }

    // At most one finding results, from the most basic problem on: no element, then no usable id,
    // then an id without a sample. The id is the one the loader stored, with 0 standing for none,
    // and it means nothing when the element was not found.
    void Judge(const IntroOrOutro& told, SampleId id, const char* consequence,
               const ScalableAudioDocument& loaded) {
        const std::string tag = Tag(ElementName(told.part));
        if (!told.found) {
            findings.Error(told.where, "there is no " + tag + ": " + consequence);
        } else if (id == 0) {
            findings.Error(told.where, tag + (told.text ? " \"" + *told.text + "\"" : "") +
                                           " names no sample id: " + consequence);
        } else if (loaded.SampleTable.count(id) == 0) {
            findings.Error(told.where, tag + " names sample " + std::to_string(id) + ", which no " +
                                           Tag(kSampleElement) + " defines: " + consequence);
        }
    }

    // A <Sample> whose id is read otherwise than written.
    void IdReading(const DocumentElement& sample, SampleId id) {
        // Writes the id back as text and compares. An id of 7 given as " 7 " passes because the
        // ends are trimmed, while "007" read as 7 is reported. The attribute must not be null,
        // which holds because both callers have an id that was read from it.
        if (std::to_string(id) != Trimmed(sample.attribute)) {
            later.Warning(At(sample), Tag(kSampleElement) + " id \"" + sample.attribute +
                                          "\" reads as " + std::to_string(id));
        }
    }

    // The outcome is the caller's clause on what became of the element, set in the middle of the
    // sentence, so it carries no full stop of its own.
    void ReadAsSample(const DocumentElement& element, const std::string& outcome) {
        const std::string first = Tag(kSampleElement);
        later.Warning(At(element), Tag(element.name) + " comes after the first " + first +
                                       ", where every element is read as a sample; " + outcome +
                                       ". Place it before the first " + first);
    }

    // Called for kept and skipped sequences alike, so a misplaced element is reported even when it
    // is empty.
    void ReadAsSequence(const DocumentElement& element) {
        if (!IsNamed(element, kSequenceElement)) {
            later.Warning(At(element), Tag(element.name) + " comes after the first " +
                                           Tag(kSequenceElement) +
                                           ", where every element is read as a sequence");
        }
    }
};

}  // namespace

std::unique_ptr<DocumentReview> ReviewDocument(const std::string& path,
                                               DocumentLocations& locations, Findings& findings) {
    // Clears positions left from an earlier review; otherwise old sample ids would count as
    // defined and the sequence indexes would be shifted.
    locations = DocumentLocations{path, {}, {}};
    return std::make_unique<ElementReview>(path, locations, findings);
}
