/*
 * Splits each line of the table at white space into a name and its arguments, keeping the table's
 * order.
 */
#include "RenderCases.h"

#include <fstream>
#include <sstream>

std::vector<RenderCase> ReadRenderCases(const std::string& table) {
    std::vector<RenderCase> cases;
    std::ifstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        RenderCase c;
        // A blank line yields no first word and is skipped too.
        if (!(words >> c.name) || c.name[0] == '#') {
            continue;
        }
        for (std::string word; words >> word;) {
            c.arguments.emplace_back(word.begin(), word.end());
        }
        cases.push_back(c);
    }
    return cases;
}
