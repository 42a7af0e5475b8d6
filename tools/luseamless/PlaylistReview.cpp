/*
 * Reviews a playlist in stages that add to one list of findings, where the later stages depend on
 * the document read by the first.
 */
#include "PlaylistReview.h"

#include "ArrangementReview.h"
#include "DocumentReview.h"
#include "SampleFileReview.h"

Findings ReviewPlaylist(const std::string& path) {
    Findings findings;
    ScalableAudioDocument loaded;
    DocumentLocations locations;
    // Fills loaded and locations, so it has to run first; when it returns false the other two are
    // skipped.
    if (ReviewDocument(path, loaded, locations, findings)) {
        ReviewSampleFiles(loaded, findings);
        ReviewArrangement(path, loaded, locations, findings);
    }
    return findings;
}
