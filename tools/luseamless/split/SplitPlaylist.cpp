/*
 * Builds the playlist's XML as one string, from the plan's ids and file names and the piece's
 * title and times. Metadata comes first, then the samples, then the sequences, which refer to
 * samples by id. Nothing is checked here: the plan must already have its ids, intro and outro
 * settled.
 */
#include "SplitPlaylist.h"

#include <cstdio>

#include "DocumentNames.h"
#include "XmlMarkup.h"

namespace {

// Works on single characters of the source, so an ampersand it has just written is not escaped
// again. Bytes of multi-byte UTF-8 characters match no case and pass unchanged.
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
    // The decimal point stops the erasing, so zeros before it survive: 10 is printed as
    // "10.000000", cut to "10." and then to "10", while 2.5 ends as "2.5".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

}  // namespace

std::string SplitPlaylistText(const SplitPlan& plan, const PlaylistFacts& facts) {
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + XmlStartTag(kRootElement) + "\n";
    doc += "  " + XmlStartTag(kMetaInfoElement) + "\n";
    if (!facts.title.empty()) {
        doc += "    " + XmlElement("Title", Escaped(facts.title)) + "\n";
    }
    doc += "    " + XmlElement(kDefaultDurationEntry, SecondsText(facts.defaultDuration)) + "\n";
    doc +=
        "    " + XmlElement(kDefaultFadingDurationEntry, SecondsText(facts.fadingDuration)) + "\n";
    doc += "  " + XmlEndTag(kMetaInfoElement) + "\n";
    doc += "  " + XmlStartTag(kSampleCollectionElement, XmlAttribute(kDirAttribute, ".")) + "\n";
    doc += "    " + XmlElement(kIntroElement, std::to_string(plan.intro)) + "\n";
    // This may be the id of a loop, when the track has no outro segment; the sample is still
    // listed once below.
    doc += "    " + XmlElement(kOutroElement, std::to_string(plan.outro)) + "\n";
    for (const Segment& s : plan.segments) {
        doc += "    " +
               XmlElement(kSampleElement, Escaped(s.file),
                          XmlAttribute(kIdAttribute, std::to_string(s.id))) +
               "\n";
    }
    doc += "  " + XmlEndTag(kSampleCollectionElement) + "\n";
    doc += "  " + XmlStartTag(kSequenceCollectionElement) + "\n";
    for (const std::vector<int>& sequence : plan.sequences) {
        std::string ids;
        for (int id : sequence) {
            // The comma goes before each id but the first, so 2, 3, 2 gives "2,3,2" with none at
            // the end.
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        }
        doc += "    " + XmlElement(kSequenceElement, ids) + "\n";
    }
    doc += "  " + XmlEndTag(kSequenceCollectionElement) + "\n";
    doc += XmlEndTag(kRootElement) + "\n";
    return doc;
}
