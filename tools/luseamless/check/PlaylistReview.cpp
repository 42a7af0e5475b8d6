/*
 * Ties one load of a playlist to its review: the reviewer's listener has to hear the load before
 * Finish runs, and what the document, the sample files and the arrangement give gathers in one
 * list.
 */
#include "PlaylistReview.h"

#include "ArrangementReview.h"
#include "Paths.h"
#include "SampleFileReview.h"

Findings ReviewPlaylist(const std::string& path) {
    ScalableAudioDocument loaded;
    PlaylistReviewer reviewer(path, loaded);
    loaded.LoadDocument(WidePath(path).c_str(), reviewer.Listener());
    return reviewer.Finish();
}

PlaylistReviewer::PlaylistReviewer(const std::string& playlist,
                                   const ScalableAudioDocument& loading)
    : path(playlist),
      document(loading),
      documentReview(ReviewDocument(path, locations, findings)) {}

Findings PlaylistReviewer::Finish() {
    // Without a heard load the tables are not reviewed, and only the findings gathered so far go
    // back.
    if (documentReview->HeardLoad()) {
        documentReview->Finish(document);
        ReviewSampleFiles(document, findings);
        ReviewArrangement(path, document, locations, findings);
    }
    return findings;
}
