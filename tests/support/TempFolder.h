#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <filesystem>
#include <string>

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Path of name inside the folder.
    std::string File(const std::string& name) const { return (path / name).string(); }
    // Writes text to name inside the folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path;
};

std::wstring Wide(const std::string& text);
