#pragma once
// Everything in a playlist that makes the filter refuse it or play it otherwise than meant:
// the document, its sample files and its arrangement.

#include <string>

#include "Findings.h"

Findings ReviewPlaylist(const std::string& path);
