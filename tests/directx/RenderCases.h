#pragma once
// A table of render cases, shared by a Windows host's test and the native renders it is held
// against: one case a line, its name, then the tool's arguments; "#" begins a comment line.

#include <string>
#include <vector>

struct RenderCase {
    std::string name;
    std::vector<std::wstring> arguments;
};

std::vector<RenderCase> ReadRenderCases(const std::string& table);
