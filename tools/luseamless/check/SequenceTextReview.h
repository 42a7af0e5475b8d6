#pragma once
// Sequence text against the ids its author wrote in it, beside the ids the loader read from it
// (each id's width inferred from its value).

#include <string>
#include <vector>

#include "ScalableAudioDocument.h"

struct SequenceTextReading {
    std::vector<SampleId> read;     // what the filter takes
    std::vector<SampleId> written;  // every number in the text, as its author means it
    bool readsAsWritten = false;
    // Every id followed by at most one character, nothing before the first: text that keeps
    // reading correctly when ids are added or changed.
    bool singleSeparators = false;
    std::string suggestion;  // the written ids joined by commas
};

SequenceTextReading ReviewSequenceText(const std::string& text, const std::vector<SampleId>& read);

// "1 2 0 3", or "no ids"
std::string IdList(const std::vector<SampleId>& ids);
