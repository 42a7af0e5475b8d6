#pragma once
// The loader's refusals of a playlist document itself, in its order: unreadable, too large,
// empty, beyond the parser's limits, not well-formed, no element, another root.

#include <tinyxml.h>

#include <string>

#include "Findings.h"

// The root element of the parsed document, or null after reporting why the filter refuses it.
const TiXmlElement* ParsePlaylistDocument(const std::string& path, TiXmlDocument& xml,
                                          Findings& findings);
