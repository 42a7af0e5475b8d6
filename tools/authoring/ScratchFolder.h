#pragma once
// A private temporary folder for a child process's files, removed with its contents.

#include <filesystem>
#include <string>

namespace authoring {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Made() const { return !path.empty(); }
    std::string File(const char* name) const { return (path / name).string(); }

  private:
    std::filesystem::path path;
};

}  // namespace authoring
