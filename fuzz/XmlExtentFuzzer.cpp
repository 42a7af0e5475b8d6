// The loader's measure of a text against TinyXML itself: for any text within the parser limits,
// the tree that TinyXML builds (also when it stops at an error) nests exactly as deeply, and
// gives no element more attributes, than the measure said.
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "ParserLimits.h"

namespace {

int AttributeCount(const TiXmlElement& element) {
    int count = 0;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
        ++count;
    }
    return count;
}

XmlExtent TreeExtent(const TiXmlNode& document) {
    XmlExtent extent;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        const TiXmlElement* element = node->ToElement();
        int here = depth + (element != nullptr ? 1 : 0);
        extent.nesting = std::max(extent.nesting, here);
        if (element != nullptr) {
            extent.attributes = std::max(extent.attributes, AttributeCount(*element));
        }
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr;
             child = child->NextSibling()) {
            pending.emplace_back(child, here);
        }
    }
    return extent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As the loader holds it: three NULs past the end of the text.
    std::string text(data, data + size);
    text.append(3, '\0');
    XmlExtent measured = MeasureXmlExtent(text.c_str());
    if (!WithinParserLimits(measured)) {
        return 0;
    }
    TiXmlDocument xml;
    xml.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    XmlExtent built = TreeExtent(xml);
    FUZZ_CHECK(built.nesting == measured.nesting && built.attributes == measured.attributes);
    return 0;
}
