#pragma once
// The default durations and the arrangement of a loaded playlist, as the filter's engine
// measures and arranges them.

#include <string>

#include "DocumentReview.h"
#include "Findings.h"

// loaded is the document as the filter's loader read it from path.
void ReviewArrangement(const std::string& path, const ScalableAudioDocument& loaded,
                       const DocumentLocations& locations, Findings& findings);
