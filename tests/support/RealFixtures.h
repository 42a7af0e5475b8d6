#pragma once
// Paths of the committed real-decoder fixtures (tests/fixtures/real) and their bytes.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The test runner names the source tree in LUSEAMLESS_SOURCE_DIR; empty when it does not.
// Windows documents find their samples only beside a backslash.
inline std::string RealFixturePath(const std::string& name) {
#ifdef _WIN32
    const char* folder = "\\tests\\fixtures\\real\\";
#else
    const char* folder = "/tests/fixtures/real/";
#endif
    const char* source = std::getenv("LUSEAMLESS_SOURCE_DIR");
    return source == nullptr ? std::string() : std::string(source) + folder + name;
}

inline std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}
