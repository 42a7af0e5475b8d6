/*
 * Makes a uniquely named folder on construction and deletes it on destruction; an empty path
 * records that none was made, so nothing is deleted.
 */
#include "ScratchFolder.h"

#include <stdlib.h>

namespace authoring {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::error_code ignored;
    std::string pattern = (fs::temp_directory_path(ignored) / "luseamless-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    if (!path.empty()) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

}  // namespace authoring
