#pragma once
// What TinyXML's parser would face in a text, measured before it parses. Its parser recurses for
// every element inside another, and the loader runs on host threads whose stacks may be small;
// it looks for an attribute's name among all those of its element before it adds one, so the
// time it takes grows with the square of their number. Documents beyond these limits, far beyond
// any real playlist (which nests 3 deep and gives an element at most one attribute), are refused.

constexpr int kMaxElementNesting = 256;
constexpr int kMaxAttributesPerElement = 256;

struct XmlExtent {
    int nesting = 0;     // depth of the most deeply nested element begun, the root counting 1
    int attributes = 0;  // most attributes taken into one element
};

// The extent of what TinyXML, with its default settings, would build from text; measuring stops
// once either count passes its limit. The text is read by TinyXML's own rules, so no construct
// hides an element or an attribute, and measuring ends where TinyXML would end with an error.
XmlExtent MeasureXmlExtent(const char* text);

inline bool WithinParserLimits(const XmlExtent& extent) {
    return extent.nesting <= kMaxElementNesting && extent.attributes <= kMaxAttributesPerElement;
}
