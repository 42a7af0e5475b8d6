#pragma once
// The default durations and the arrangement of a loaded playlist, as the filter's engine
// measures and arranges them.

#include <string>

#include "DocumentReview.h"
#include "Findings.h"

void ReviewArrangement(const std::string& path, const DocumentLocations& locations,
                       Findings& findings);
