#include "ParserLimits.h"

#include <tinyxml.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The scan follows TiXmlDocument::Parse, TiXmlElement::Parse and TiXmlElement::ReadValue step by
// step, but keeps the elements being read on a list instead of the call stack. Nodes that hold no
// elements are read by TinyXML's own classes, names and white space by its own helpers, so that
// the scan and the parser always agree on where each node ends.

namespace {

class TinyXmlLexer : public TiXmlBase {
  public:
    using TiXmlBase::IsAlpha;
    using TiXmlBase::ReadName;
    using TiXmlBase::SkipWhiteSpace;
    using TiXmlBase::StringEqual;
};

enum class NodeKind { kDeclaration, kComment, kCData, kUnknown, kElement };

// What TinyXML makes of the node that begins with the '<' at p.
NodeKind Identify(const char* p, TiXmlEncoding encoding) {
    if (TinyXmlLexer::StringEqual(p, "<?xml", true, encoding)) {
        return NodeKind::kDeclaration;
    }
    if (TinyXmlLexer::StringEqual(p, "<!--", false, encoding)) {
        return NodeKind::kComment;
    }
    if (TinyXmlLexer::StringEqual(p, "<![CDATA[", false, encoding)) {
        return NodeKind::kCData;
    }
    if (TinyXmlLexer::StringEqual(p, "<!", false, encoding)) {
        return NodeKind::kUnknown;
    }
    if (TinyXmlLexer::IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') {
        return NodeKind::kElement;
    }
    return NodeKind::kUnknown;
}

TiXmlEncoding DeclaredEncoding(const char* name) {
    if (*name == 0 || TinyXmlLexer::StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
        TinyXmlLexer::StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN)) {
        return TIXML_ENCODING_UTF8;
    }
    return TIXML_ENCODING_LEGACY;
}

// Reads a node that holds no element; returns where it ends, null where TinyXML fails. A
// declaration at the document level sets an encoding that is not yet known.
const char* ReadLeaf(NodeKind kind, const char* p, TiXmlEncoding& encoding, bool atDocumentLevel) {
    switch (kind) {
        case NodeKind::kDeclaration: {
            TiXmlDeclaration declaration;
            p = declaration.Parse(p, nullptr, encoding);
            if (atDocumentLevel && encoding == TIXML_ENCODING_UNKNOWN) {
                encoding = DeclaredEncoding(declaration.Encoding());
            }
            return p;
        }
        case NodeKind::kComment: {
            TiXmlComment comment;
            return comment.Parse(p, nullptr, encoding);
        }
        case NodeKind::kCData: {
            TiXmlText text("");
            text.SetCDATA(true);
            return text.Parse(p, nullptr, encoding);
        }
        default: {
            TiXmlUnknown unknown;
            return unknown.Parse(p, nullptr, encoding);
        }
    }
}

// Reads the start tag of the element at p; returns where it ends, null where TinyXML fails or
// where the attributes pass their limit. hasContent tells whether content and an end tag follow;
// attributes counts those taken.
const char* ReadStartTag(const char* p, TiXmlEncoding encoding, std::string& endTag,
                         bool& hasContent, int& attributes) {
    p = TinyXmlLexer::SkipWhiteSpace(p, encoding);
    if (p == nullptr || *p != '<') {
        return nullptr;
    }
    p = TinyXmlLexer::SkipWhiteSpace(p + 1, encoding);
    std::string name;
    p = TinyXmlLexer::ReadName(p, &name, encoding);
    if (p == nullptr || *p == 0) {
        return nullptr;
    }
    endTag = "</" + name;
    std::set<std::string> names;
    for (;;) {
        p = TinyXmlLexer::SkipWhiteSpace(p, encoding);
        if (p == nullptr || *p == 0) {
            return nullptr;
        }
        if (*p == '/') {
            hasContent = false;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>') {
            hasContent = true;
            return p + 1;
        }
        TiXmlAttribute attribute;
        p = attribute.Parse(p, nullptr, encoding);
        // TinyXML refuses an attribute given twice.
        if (p == nullptr || *p == 0 || !names.insert(attribute.NameTStr()).second) {
            return nullptr;
        }
        attributes = static_cast<int>(names.size());
        if (attributes > kMaxAttributesPerElement) {
            return nullptr;
        }
    }
}

}  // namespace

XmlExtent MeasureXmlExtent(const char* text) {
    XmlExtent extent;
    if (text == nullptr || *text == 0) {
        return extent;
    }
    TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        encoding = TIXML_ENCODING_UTF8;
    }

    std::vector<std::string> endTags;  // of the elements whose content is being read
    const char* p = TinyXmlLexer::SkipWhiteSpace(text, encoding);
    const char* withWhiteSpace = p;
    while (p != nullptr && *p != 0) {
        const bool atDocumentLevel = endTags.empty();
        if (atDocumentLevel && *p != '<') {
            break;
        }
        if (!atDocumentLevel && *p != '<') {
            TiXmlText content("");
            p = content.Parse(TiXmlBase::IsWhiteSpaceCondensed() ? p : withWhiteSpace, nullptr,
                              encoding);
        } else if (!atDocumentLevel && TinyXmlLexer::StringEqual(p, "</", false, encoding)) {
            const std::string& endTag = endTags.back();
            if (!TinyXmlLexer::StringEqual(p, endTag.c_str(), false, encoding)) {
                break;
            }
            p = TinyXmlLexer::SkipWhiteSpace(p + endTag.size(), encoding);
            if (p == nullptr || *p != '>') {
                break;
            }
            ++p;
            endTags.pop_back();
        } else {
            NodeKind kind = Identify(p, encoding);
            if (kind != NodeKind::kElement) {
                p = ReadLeaf(kind, p, encoding, atDocumentLevel);
            } else {
                extent.nesting = std::max(extent.nesting, static_cast<int>(endTags.size()) + 1);
                if (extent.nesting > kMaxElementNesting) {
                    break;
                }
                std::string endTag;
                bool hasContent = false;
                int attributes = 0;
                p = ReadStartTag(p, encoding, endTag, hasContent, attributes);
                extent.attributes = std::max(extent.attributes, attributes);
                if (p != nullptr && hasContent) {
                    endTags.push_back(std::move(endTag));
                }
            }
        }
        withWhiteSpace = p;
        p = TinyXmlLexer::SkipWhiteSpace(p, encoding);
    }
    return extent;
}
