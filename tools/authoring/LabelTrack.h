#pragma once
// Label tracks as an audio editor exports them: one label a line, "start<TAB>end<TAB>name",
// times in seconds. Lines of a spectral selection ("\<TAB>low<TAB>high") belong to the label
// before them and are skipped.

#include <string>
#include <vector>

namespace authoring {

struct Label {
    double start;  // seconds
    double end;
    std::string name;
    int line;  // from 1
};

// Every label of text; false with "line N: what is wrong" in error at the first broken line.
bool ParseLabelTrack(const std::string& text, std::vector<Label>& labels, std::string& error);

}  // namespace authoring
