#pragma once
// The playlist document as the filter's loader reads it, with what it refuses or reads
// otherwise than written.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Findings.h"
#include "LoadDiagnostics.h"
#include "ScalableAudioDocument.h"

// Where the elements behind the loaded tables stand, as "playlist.xml:row:column".
struct DocumentLocations {
    std::string document;
    std::map<SampleId, std::string> samples;  // the element that gave each SampleTable entry
    std::vector<std::string> sequences;       // one per SequenceList entry
};

// Hears a load of the document at path and turns what the loader tells into findings.
class DocumentReview : public LoadDiagnostics {
  public:
    void Loaded(const TiXmlElement&) override { heardLoad = true; }
    // Whether the loader took the document.
    bool HeardLoad() const { return heardLoad; }
    // After a load that succeeded, into loaded.
    virtual void Finish(const ScalableAudioDocument& loaded) = 0;

  private:
    bool heardLoad = false;
};

std::unique_ptr<DocumentReview> ReviewDocument(const std::string& path,
                                               DocumentLocations& locations, Findings& findings);
