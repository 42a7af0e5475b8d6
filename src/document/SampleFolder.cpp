#include "Platform.h"
#include "ScalableAudioDocument.h"

std::wstring FormSampleFolder(const std::wstring& documentPath, const std::string& dir) {
    std::size_t base = 0;
    for (std::size_t i = documentPath.size(); i > 0; --i) {
        if (platform::IsFolderSeparator(documentPath[i - 1])) {
            base = i;
            break;
        }
    }
    std::wstring folder = documentPath.substr(0, base) + platform::AnsiToWide(dir);
    // A lone backslash would name the root, not the current folder the document lies in.
    if (folder.empty()) {
        folder = L".";
    }
    return folder + L'\\';
}
