#pragma once
// Markup of the playlists the tool writes. Names, values and content are given as they are to
// appear: escaping is the caller's.

#include <string>

inline std::string XmlAttribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + value + "\"";
}

inline std::string XmlStartTag(const std::string& name, const std::string& attributes = {}) {
    return "<" + name + attributes + ">";
}

inline std::string XmlEndTag(const std::string& name) {
    return "</" + name + ">";
}

inline std::string XmlElement(const std::string& name, const std::string& content,
                              const std::string& attributes = {}) {
    return XmlStartTag(name, attributes) + content + XmlEndTag(name);
}
