#include "SplitPlaylist.h"

#include <cstdio>

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Seconds to the microsecond, without trailing zeros.
std::string SecondsText(double seconds) {
    char text[48];
    std::snprintf(text, sizeof(text), "%.6f", seconds);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

}  // namespace

std::string SplitPlaylistText(const SplitPlan& plan, const PlaylistFacts& facts) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuorScalableAudio>\n";
    doc += "  <MetaInfo>\n";
    if (!facts.title.empty()) {
        doc += "    " + Element("Title", Escaped(facts.title)) + "\n";
    }
    doc += "    " + Element("DefaultDuration", SecondsText(facts.defaultDuration)) + "\n";
    doc += "    " + Element("DefaultFadingDuration", SecondsText(facts.fadingDuration)) + "\n";
    doc += "  </MetaInfo>\n  <SampleCollection dir=\".\">\n";
    doc += "    " + Element("Intro", std::to_string(plan.intro)) + "\n";
    doc += "    " + Element("Outro", std::to_string(plan.outro)) + "\n";
    for (const Segment& s : plan.segments) {
        doc += "    <Sample id=\"" + std::to_string(s.id) + "\">" + Escaped(s.file) + "</Sample>\n";
    }
    doc += "  </SampleCollection>\n  <SequenceCollection>\n";
    for (const std::vector<int>& sequence : plan.sequences) {
        std::string ids;
        for (int id : sequence) {
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        }
        doc += "    " + Element("Sequence", ids) + "\n";
    }
    doc += "  </SequenceCollection>\n</QuorScalableAudio>\n";
    return doc;
}
