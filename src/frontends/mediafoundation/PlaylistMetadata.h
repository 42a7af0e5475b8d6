#pragma once
// The playlist's title and author as the presentation's metadata, under the property names
// "Title" and "Author" that Windows gives them; read-only.

#include "MediaFoundation.h"
#include "ScalableAudioDocument.h"

// Metadata with the entries of the document's MetaInfo that it has; E_OUTOFMEMORY otherwise.
HRESULT MakePlaylistMetadata(const ScalableAudioDocument& document, IMFMetadata** metadata);
