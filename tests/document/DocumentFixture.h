#pragma once
// Writes playlist documents into a temporary folder and loads them.

#include <string>

#include "ScalableAudioDocument.h"
#include "TempFolder.h"

// Path of name inside folder, as the wide string a host would pass.
inline std::wstring WidePath(const TempFolder& folder, const std::string& name) {
    return Wide(folder.File(name));
}

// Writes text as name and loads it into document.
inline bool LoadText(ScalableAudioDocument& document, const TempFolder& folder,
                     const std::string& text, const std::string& name = "playlist.xml",
                     LoadDiagnostics* diagnostics = nullptr) {
    folder.Write(name, text);
    return document.LoadDocument(WidePath(folder, name).c_str(), diagnostics);
}

// A document whose root holds body.
inline std::string Root(const std::string& body) {
    return "<QuorScalableAudio>" + body + "</QuorScalableAudio>";
}
