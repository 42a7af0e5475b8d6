#pragma once
// The sample files a loaded playlist names, as the filter measures, decodes and joins them.

#include "DocumentReview.h"
#include "Findings.h"
#include "ScalableAudioDocument.h"

void ReviewSampleFiles(const ScalableAudioDocument& loaded, Findings& findings);
