// Documents that are damaged, huge, or built to trip the parser: each is refused or read, never a
// crash, a hang or an exhausted stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ParserLimits.h"
#include "ScalableAudioDocument.h"
#include "TempFolder.h"

namespace {

const std::string kPlaylist =
    "<?xml version=\"1.0\"?>\n<QuorScalableAudio>\n  <MetaInfo>\n"
    "    <DefaultDuration>180</DefaultDuration>\n  </MetaInfo>\n"
    "  <SampleCollection dir=\"loops\">\n    <Intro>1</Intro>\n"
    "    <Sample id=\"1\">intro.aac</Sample>\n  </SampleCollection>\n"
    "  <SequenceCollection><Sequence>1</Sequence></SequenceCollection>\n"
    "</QuorScalableAudio>\n";

bool Load(ScalableAudioDocument& document, const TempFolder& folder, const std::string& text) {
    return document.LoadDocument(Wide(folder.Write("playlist.xml", text)).c_str());
}

// The root holding body inside levels - 1 elements nested in each other, each opened by open.
std::string Nested(int levels, const std::string& open, const std::string& close) {
    std::string text = "<QuorScalableAudio>";
    for (int i = 1; i < levels; ++i) {
        text += open;
    }
    for (int i = 1; i < levels; ++i) {
        text += close;
    }
    return text + "</QuorScalableAudio>";
}

std::string WithAttributes(int count) {
    std::string text = "<QuorScalableAudio><MetaInfo";
    for (int i = 0; i < count; ++i) {
        text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    }
    return text + "/></QuorScalableAudio>";
}

// Loads text on a thread whose stack is as small as a host thread's may be.
bool LoadOnSmallStack(const TempFolder& folder, const std::string& text) {
    struct Job {
        std::wstring path;
        bool loaded = false;
    } job{Wide(folder.Write("playlist.xml", text))};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1 << 20);
    pthread_t thread;
    auto run = [](void* context) -> void* {
        auto* loading = static_cast<Job*>(context);
        ScalableAudioDocument document;
        loading->loaded = document.LoadDocument(loading->path.c_str());
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return job.loaded;
}

TEST(HostileDocument, EveryTruncationBeforeTheRootIsClosedIsRefused) {
    TempFolder folder;
    const std::size_t rootClosed = kPlaylist.find("</QuorScalableAudio>") + 20;
    for (std::size_t length = 0; length <= kPlaylist.size(); ++length) {
        SCOPED_TRACE(length);
        ScalableAudioDocument document;
        EXPECT_EQ(Load(document, folder, kPlaylist.substr(0, length)), length >= rootClosed);
    }
}

TEST(HostileDocument, HugeFileIsRefusedWithoutBeingRead) {
    // 64 GiB that take no room on disk, or where the C runtime cannot make a file that large,
    // 2 GiB: read whole, they could not even be held in memory.
    TempFolder folder;
    const std::string path = folder.Write("playlist.xml", kPlaylist);
    std::error_code error;
    std::filesystem::resize_file(path, std::uintmax_t{1} << 36, error);
    if (error) {
        std::filesystem::resize_file(path, (std::uintmax_t{1} << 31) - 1);
    }
    ScalableAudioDocument document;
    EXPECT_FALSE(document.LoadDocument(Wide(path).c_str()));
}

TEST(HostileDocument, NestingBeyondTheLimitIsRefusedBeforeItReachesTheParser) {
    TempFolder folder;
    ASSERT_EQ(kMaxElementNesting, 256);
    // At the limit the document loads, on a small stack too.
    EXPECT_TRUE(LoadOnSmallStack(folder, Nested(256, "<a>", "</a>")));
    EXPECT_FALSE(LoadOnSmallStack(folder, Nested(257, "<a>", "</a>")));
    // A hundred thousand levels, plain or with end tags hidden in attribute values, comments,
    // CDATA and text where a scan that does not read as TinyXML does would count them.
    for (const std::string open : {"<a>", "<a x='</a>'><!--</a>-->/>", "<a><![CDATA[</a>]]>"}) {
        SCOPED_TRACE(open);
        const std::string text = Nested(100000, open, "</a>");
        ASSERT_LE(text.size(), static_cast<std::size_t>(MaxDocumentSize));
        EXPECT_FALSE(LoadOnSmallStack(folder, text));
    }
}

TEST(HostileDocument, MoreAttributesOnOneElementThanTheLimitAreRefused) {
    TempFolder folder;
    ScalableAudioDocument document;
    ASSERT_EQ(kMaxAttributesPerElement, 256);
    EXPECT_TRUE(Load(document, folder, WithAttributes(256)));
    EXPECT_FALSE(Load(document, folder, WithAttributes(257)));
    // TinyXML would compare each name with all before it: minutes for a document this size.
    const std::string many = WithAttributes(150000);
    ASSERT_LE(many.size(), static_cast<std::size_t>(MaxDocumentSize));
    EXPECT_FALSE(Load(document, folder, many));
}

TEST(HostileDocument, SequenceWhoseTextIsEmptyAddsNoList) {
    TempFolder folder;
    ScalableAudioDocument document;
    ASSERT_TRUE(Load(document, folder,
                     "<?xml version='1.0'?><QuorScalableAudio><SequenceCollection>"
                     "<Sequence><![CDATA[]]></Sequence><Sequence>&#0;1</Sequence>"
                     "<Sequence>2</Sequence></SequenceCollection></QuorScalableAudio>"));
    EXPECT_EQ(document.SequenceList, (std::vector<std::vector<SampleId>>{{2}}));
}

TEST(HostileDocument, IsReadAsTinyXmlReadsAFile) {
    TempFolder folder;
    ScalableAudioDocument document;
    // The text ends at the first NUL; CR LF and a lone CR become one LF.
    const std::string root = "<QuorScalableAudio><MetaInfo><T>x</T></MetaInfo>";
    EXPECT_FALSE(Load(document, folder, root + std::string(1, '\0') + "</QuorScalableAudio>"));
    EXPECT_TRUE(Load(document, folder, root + "</QuorScalableAudio>" + std::string(1, '\0') + "<"));
    ASSERT_TRUE(Load(document, folder,
                     "<QuorScalableAudio><SampleCollection dir='a\r\nb\rc'/></QuorScalableAudio>"));
    const std::wstring ending = L"a\nb\nc\\";
    const std::wstring& sampleFolder = document.SampleFolder;
    ASSERT_GE(sampleFolder.size(), ending.size());
    EXPECT_EQ(sampleFolder.substr(sampleFolder.size() - ending.size()), ending);
    // A UTF-8 sequence cut short by the end of the file: TinyXML steps past the last byte.
    for (const char* cut : {"\xF0", "\xE2\x82", "\xC3"}) {
        EXPECT_FALSE(Load(document, folder,
                          "<?xml version=\"1.0\"?><QuorScalableAudio>" + std::string(cut)));
    }
}

}  // namespace
