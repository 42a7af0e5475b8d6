#pragma once
// What the loader tells beside its result, for tools that explain it: why it refuses a document,
// or, for a document it loads, what it does with every element it looks at. The rules of what
// is kept live in the loader alone; a listener learns them only from these events.

#include <string>
#include <vector>

#include "DocumentNames.h"
#include "SampleId.h"

class TiXmlElement;

// Why the loader refuses a document, in words for its author.
struct LoadRefusal {
    std::string element;  // the element it concerns; empty for the document as a whole
    int row = 0;          // where in the text, from 1; 0 when the reason has no place
    int column = 0;
    std::string reason;       // what is said of the document, as "is empty"
    bool unreadable = false;  // the file itself cannot be read, whatever it holds
};

// An element as the loader reads it. The strings live only during the call.
struct DocumentElement {
    const char* name = "";
    int row = 0;  // where it begins in the text as the loader reads it, from 1
    int column = 0;
    const char* text = nullptr;  // its text; null when it has none
    // The attribute the loader reads of it: dir of the sample collection, id of a sample; null
    // when it has none, or for other elements.
    const char* attribute = nullptr;
};

// Why the loader passes over an element it reads as an entry, a sample or a sequence.
enum class SkipReason {
    NoText,        // an entry or sample without text; a sequence without text or with empty text
    NoId,          // a sample without an id attribute
    NotASampleId,  // a sample whose id reads as 0
    // The entries are read from the first node of <MetaInfo> on, so when that is no element,
    // every entry is passed over: behind a comment, or behind text (or other markup).
    MetaInfoBeginsWithComment,
    MetaInfoBeginsWithText,
};

// Every event is told in the order of the document; a listener overrides those it needs.
class LoadDiagnostics {
  public:
    virtual ~LoadDiagnostics() = default;

    // The document is refused, for this reason; nothing else is told of it.
    virtual void Refused(const LoadRefusal&) {}
    // The document is loaded: root is the parsed element its tables were read from, as the
    // loader parsed it; the tree lives only during the call. Told last.
    virtual void Loaded(const TiXmlElement&) {}

    // The element read as part, or none there. Intro and Outro are looked up only in a sample
    // collection that is found.
    virtual void PartFound(DocumentPart, const DocumentElement&) {}
    virtual void PartMissing(DocumentPart) {}

    // An element of <MetaInfo> kept as the entry of its name with its text, or passed over.
    // replacesEarlier: an earlier entry of that name is replaced.
    virtual void EntryKept(const DocumentElement&, bool /*replacesEarlier*/) {}
    virtual void EntrySkipped(const DocumentElement&, SkipReason) {}

    // An element from the first <Sample> of the sample collection on, whatever its name, kept
    // as sample id with its text as the file name, or passed over. id is what the loader reads
    // from the id attribute (0 when there is none).
    virtual void SampleKept(const DocumentElement&, SampleId /*id*/, bool /*replacesEarlier*/) {}
    virtual void SampleSkipped(const DocumentElement&, SampleId /*id*/, SkipReason) {}

    // An element from the first <Sequence> of the sequence collection on, whatever its name,
    // kept as a sequence of the ids read from its text, or passed over.
    virtual void SequenceKept(const DocumentElement&, const std::vector<SampleId>& /*ids*/) {}
    virtual void SequenceSkipped(const DocumentElement&, SkipReason) {}
};

// Passes every event on to another listener, if one is given; a listener that also hears a
// load for itself overrides what it needs and passes it on too.
class ForwardingDiagnostics : public LoadDiagnostics {
  public:
    explicit ForwardingDiagnostics(LoadDiagnostics* listener) : next(listener) {}

    void Refused(const LoadRefusal& refusal) override {
        if (next != nullptr)
            next->Refused(refusal);
    }
    void Loaded(const TiXmlElement& root) override {
        if (next != nullptr)
            next->Loaded(root);
    }
    void PartFound(DocumentPart part, const DocumentElement& element) override {
        if (next != nullptr)
            next->PartFound(part, element);
    }
    void PartMissing(DocumentPart part) override {
        if (next != nullptr)
            next->PartMissing(part);
    }
    void EntryKept(const DocumentElement& element, bool replacesEarlier) override {
        if (next != nullptr)
            next->EntryKept(element, replacesEarlier);
    }
    void EntrySkipped(const DocumentElement& element, SkipReason reason) override {
        if (next != nullptr)
            next->EntrySkipped(element, reason);
    }
    void SampleKept(const DocumentElement& element, SampleId id, bool replacesEarlier) override {
        if (next != nullptr)
            next->SampleKept(element, id, replacesEarlier);
    }
    void SampleSkipped(const DocumentElement& element, SampleId id, SkipReason reason) override {
        if (next != nullptr)
            next->SampleSkipped(element, id, reason);
    }
    void SequenceKept(const DocumentElement& element, const std::vector<SampleId>& ids) override {
        if (next != nullptr)
            next->SequenceKept(element, ids);
    }
    void SequenceSkipped(const DocumentElement& element, SkipReason reason) override {
        if (next != nullptr)
            next->SequenceSkipped(element, reason);
    }

  private:
    LoadDiagnostics* next;
};
