/*
 * Creates a randomly named folder that lives as long as its object, and writes test files into it.
 */
#include "TempFolder.h"

#include <fstream>
#include <random>

TempFolder::TempFolder() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("luseamless-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing from the destructor.
    std::filesystem::remove_all(path, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const {
    std::string file = File(name);
    // Lets name contain subfolders.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Widens char by char, so ASCII only.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}
