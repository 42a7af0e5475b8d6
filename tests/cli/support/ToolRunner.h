#pragma once
// Runs the built luseamless tool as a child process and collects what it wrote.

#include <string>
#include <vector>

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// The tool with the given arguments, standard input empty; in workingFolder unless it is empty.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& workingFolder = "");

// Lines of text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
