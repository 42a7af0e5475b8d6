#pragma once
// The names a playlist document spells: its elements, the attributes and the meta-information
// entries the loader reads. The loader reads by them, and the tools that write or explain
// playlists use them, so that a name is spelled in one place.

constexpr const char* kRootElement = "QuorScalableAudio";
constexpr const char* kMetaInfoElement = "MetaInfo";
constexpr const char* kSampleCollectionElement = "SampleCollection";
constexpr const char* kIntroElement = "Intro";
constexpr const char* kOutroElement = "Outro";
constexpr const char* kSampleElement = "Sample";
constexpr const char* kSequenceCollectionElement = "SequenceCollection";
constexpr const char* kSequenceElement = "Sequence";

constexpr const char* kDirAttribute = "dir";  // of the sample collection: the samples' folder
constexpr const char* kIdAttribute = "id";    // of a sample

constexpr const char* kDefaultDurationEntry = "DefaultDuration";  // seconds
constexpr const char* kDefaultFadingDurationEntry = "DefaultFadingDuration";

// The elements the loader looks up by name, each the first child node so named of its parent.
enum class DocumentPart { MetaInfo, SampleCollection, Intro, Outro, SequenceCollection };

constexpr const char* ElementName(DocumentPart part) {
    switch (part) {
        case DocumentPart::MetaInfo:
            return kMetaInfoElement;
        case DocumentPart::SampleCollection:
            return kSampleCollectionElement;
        case DocumentPart::Intro:
            return kIntroElement;
        case DocumentPart::Outro:
            return kOutroElement;
        case DocumentPart::SequenceCollection:
            return kSequenceCollectionElement;
    }
    return "";
}
