#include "PlaylistReview.h"

#include "ArrangementReview.h"
#include "Paths.h"
#include "SampleFileReview.h"

Findings ReviewPlaylist(const std::string& path) {
    ScalableAudioDocument loaded;
    PlaylistReviewer reviewer(path, loaded);
    loaded.LoadDocument(WidePath(path).c_str(), &reviewer);
    return reviewer.Finish();
}

PlaylistReviewer::PlaylistReviewer(const std::string& playlist,
                                   const ScalableAudioDocument& loading)
    : path(playlist),
      document(loading),
      documentReview(DocumentReviewer(path, loading, locations, findings)) {}

void PlaylistReviewer::Refused(const LoadRefusal& refusal) {
    documentReview->Refused(refusal);
}

void PlaylistReviewer::Loaded(const TiXmlElement& root) {
    loaded = true;
    documentReview->Loaded(root);
}

Findings PlaylistReviewer::Finish() {
    if (loaded) {
        ReviewSampleFiles(document, findings);
        ReviewArrangement(path, document, locations, findings);
    }
    return findings;
}
