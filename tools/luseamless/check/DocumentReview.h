#pragma once
// The playlist document as the filter's loader reads it, with what it refuses or reads
// otherwise than written.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Findings.h"
#include "ScalableAudioDocument.h"

// Where the elements behind the loaded tables stand, as "playlist.xml:row:column".
struct DocumentLocations {
    std::string document;
    std::map<SampleId, std::string> samples;  // the element that gave each SampleTable entry
    std::vector<std::string> sequences;       // one per SequenceList entry
};

// Hears a load of the document at path into loading: the loader's refusal becomes a finding,
// and what it loaded is reviewed.
std::unique_ptr<LoadDiagnostics> DocumentReviewer(const std::string& path,
                                                  const ScalableAudioDocument& loading,
                                                  DocumentLocations& locations, Findings& findings);
