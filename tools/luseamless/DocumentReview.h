#pragma once
// The playlist document as the filter's loader reads it, with what it refuses or reads
// otherwise than written.

#include <map>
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

// Fills loaded with the loader's own result. False when the filter refuses the document
// itself, so that nothing in it can be checked further.
bool ReviewDocument(const std::string& path, ScalableAudioDocument& loaded,
                    DocumentLocations& locations, Findings& findings);
