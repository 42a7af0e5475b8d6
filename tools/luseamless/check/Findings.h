#pragma once
// What `check` found: errors make the filter refuse or fail to play a playlist; warnings
// mark what it plays otherwise than its author likely meant.

#include <string>
#include <vector>

struct Finding {
    bool error;
    bool refusal;       // an error for which the filter refuses to load the playlist
    std::string where;  // "playlist.xml:12:5", "playlist.xml" or a sample file's path
    std::string text;
};

class Findings {
  public:
    void Refusal(const std::string& where, const std::string& text) {
        all.push_back({true, true, where, text});
    }
    void Error(const std::string& where, const std::string& text) {
        all.push_back({true, false, where, text});
    }
    void Warning(const std::string& where, const std::string& text) {
        all.push_back({false, false, where, text});
    }
    // Adds every finding of more after these.
    void Append(const Findings& more) { all.insert(all.end(), more.all.begin(), more.all.end()); }
    const std::vector<Finding>& All() const { return all; }
    int ErrorCount() const;
    int WarningCount() const;
    // The first refusal, or null.
    const Finding* FirstRefusal() const;

  private:
    std::vector<Finding> all;
};

// "where: N errors, N warnings"
std::string FindingsSummary(const std::string& where, const Findings& findings);

// "where: error: text"
std::string FormatFinding(const Finding& finding);
