#pragma once
// Everything in a playlist that makes the filter refuse it or play it otherwise than meant:
// the document, its sample files and its arrangement.

#include <memory>
#include <string>

#include "DocumentReview.h"
#include "Findings.h"

Findings ReviewPlaylist(const std::string& path);

// The same review of a load made by someone else: it hears the load into loading, then
// reviews what was loaded.
class PlaylistReviewer {
  public:
    PlaylistReviewer(const std::string& path, const ScalableAudioDocument& loading);
    LoadDiagnostics* Listener() { return documentReview.get(); }
    // After the load.
    Findings Finish();

  private:
    std::string path;
    const ScalableAudioDocument& document;
    DocumentLocations locations;
    Findings findings;
    std::unique_ptr<DocumentReview> documentReview;
};
