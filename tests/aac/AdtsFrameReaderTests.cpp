/*
 * Tests a reader that walks an ADTS file frame by frame through a fixed buffer. The helpers build
 * bytes in memory; the fixture writes them to a file in a temporary folder, opens it and steps to
 * the end, and the tests compare the lengths and sample counts that come out with those that went
 * in. Several tests also look at the reader's counters, because different reasons for stopping can
 * yield the same frames.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AdtsBuilder.h"
#include "AdtsFrameReader.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Frame {
    std::int32_t length;
    std::int32_t samples;
};

Bytes Concat(Bytes bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Needs at least one byte, since pop_back on an empty vector is undefined.
Bytes WithoutLastByte(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

Bytes Frames(std::initializer_list<AdtsFrameFields> frameList) {
    Bytes bytes;
    for (const AdtsFrameFields& fields : frameList) {
        AppendAdtsFrame(bytes, fields);
    }
    return bytes;
}

// The default 0x7FF is the field value that the reader reports as 1024 samples, so tests that care
// only about lengths can leave it out.
AdtsFrameFields Sized(int frameLength, int sampleCount = 0x7FF) {
    AdtsFrameFields fields;
    fields.frameLength = frameLength;
    fields.sampleCount = sampleCount;
    return fields;
}

class AdtsFrameReaderTest : public ::testing::Test {
  protected:
    // Writes bytes as a sample file and opens it.
    void Open(const Bytes& bytes) {
        // Tests call Open in a loop with the same path and reader, so the earlier file has to be
        // closed before its bytes are replaced.
        Close();
        WriteBytes(folder.File("sample.aac"), bytes);
        ASSERT_TRUE(reader.OpenFile(Wide(folder.File("sample.aac"))));
    }

    // Steps over every frame until the reader stops; a reader that never stops fails, not hangs.
    std::vector<Frame> SkipAll() {
        std::vector<Frame> frames;
        Frame frame{};
        // The limit lies far above the 2000 frames of the longest file here. If it ends the loop,
        // frame still holds the last frame's nonzero length and the checks below fail.
        while (frames.size() < 100000 && reader.SkipFrame(frame.length, frame.samples)) {
            frames.push_back(frame);
        }
        // The frame before left its values here, so zeros show that a refused request clears both
        // results.
        EXPECT_EQ(frame.length, 0);
        EXPECT_EQ(frame.samples, 0);
        return frames;
    }

    void Close() {
        // Open calls this before the first file is opened, so a null sampleFile has to mean that
        // there is nothing to close.
        if (reader.sampleFile != nullptr) {
            reader.Close();
        }
    }

    // Runs before the members are destroyed, so the file is closed while folder still exists.
    void TearDown() override { Close(); }

    TempFolder folder;
    AdtsFrameReader reader{};
};

std::vector<std::int32_t> Lengths(const std::vector<Frame>& frames) {
    std::vector<std::int32_t> lengths;
    for (const Frame& frame : frames) {
        lengths.push_back(frame.length);
    }
    return lengths;
}

TEST_F(AdtsFrameReaderTest, OpenFailsForAMissingFile) {
    EXPECT_FALSE(reader.OpenFile(Wide(folder.File("missing.aac"))));
    EXPECT_EQ(reader.sampleFile, nullptr);
}

TEST_F(AdtsFrameReaderTest, OpenBuffersTheFirstBytesOfTheFile) {
    Open(AdtsFile(100));  // 1600 bytes
    EXPECT_EQ(reader.bytesBuffered, 1600);
    EXPECT_EQ(reader.lastFrameLength, 0);
    EXPECT_EQ(reader.totalFrameBytes, 0);
    EXPECT_EQ(reader.endOfFile, 1);
    EXPECT_EQ(reader.readBuffer[0], 0xFF);

    Open(AdtsFile(1000));  // 16000 bytes
    EXPECT_EQ(reader.bytesBuffered, 6144);
    EXPECT_EQ(reader.endOfFile, 0);
}

TEST_F(AdtsFrameReaderTest, EmptyFileYieldsNoFrame) {
    Open({});
    EXPECT_TRUE(SkipAll().empty());
    EXPECT_EQ(reader.endOfFile, 1);
}

TEST_F(AdtsFrameReaderTest, HandsOutEveryFrameAndEndsAtTheFileSize) {
    struct Case {
        const char* what;
        int count;
        int frameLength;
    };
    // Sixteen frames of 384 bytes make 6144, so the last frame ends where the buffer does. Frames
    // of 100 bytes straddle the buffer's end, as 6144 is no multiple of 100. A frame of 6144 bytes
    // needs the whole buffer to itself.
    const Case cases[] = {
        {"shorter than the buffer", 10, 100},
        {"exactly the buffer", 6144 / 384, 384},
        {"many refills", 700, 100},
        {"frames of 8 bytes", 2000, 8},
        {"one frame as large as the buffer", 3, 6144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(AdtsFile(c.count, 0, Sized(c.frameLength)));
        std::vector<Frame> frames = SkipAll();
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.count));
        for (const Frame& frame : frames) {
            EXPECT_EQ(frame.length, c.frameLength);
            EXPECT_EQ(frame.samples, 1024);
        }
        EXPECT_EQ(reader.endOfFile, 1);
        EXPECT_EQ(reader.totalFrameBytes, c.count * c.frameLength);
    }
}

TEST_F(AdtsFrameReaderTest, TakeFrameCopiesExactlyTheFramesBytes) {
    // Frames of changing length with varied contents, so that every move of the buffer shows.
    Bytes file;
    std::vector<std::size_t> starts;
    std::uint32_t seed = 1;
    for (int i = 0; i < 300; ++i) {
        starts.push_back(file.size());
        // Lengths run from a bare 7-byte header to at most 1506 bytes: i = 1 gives 404, i = 4
        // gives 7 + 1588 % 1500 = 95. The sample count equals i here, so a frame handed out twice
        // or left out shows at once.
        AdtsFrameFields fields = Sized(7 + (i * 397) % 1500, i % 2048);
        AppendAdtsFrame(file, fields);
        // Only the bytes behind the 7-byte header change, or the length and count fields would be
        // lost. The seed wraps modulo 2^32, so the contents are the same in every run.
        for (std::size_t at = starts.back() + 7; at < file.size(); ++at) {
            seed = seed * 1103515245u + 12345u;
            file[at] = static_cast<unsigned char>(seed >> 24);
        }
    }
    // The end of the file serves as one more start, so that starts[i + 1] - starts[i] also works
    // for the last frame.
    starts.push_back(file.size());
    Open(file);

    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        // One byte more than the buffer size, so that a marker byte remains behind even a frame
        // that fills the buffer; a copy that runs over would change 0xA5.
        unsigned char destination[kAdtsBufferSize + 1];
        std::memset(destination, 0xA5, sizeof(destination));
        Frame frame{};
        ASSERT_TRUE(reader.TakeFrame(destination, frame.length, frame.samples));
        const std::size_t length = starts[i + 1] - starts[i];
        ASSERT_EQ(static_cast<std::size_t>(frame.length), length);
        EXPECT_EQ(frame.samples, i % 2048 == 0x7FF ? 1024 : i % 2048);
        EXPECT_EQ(std::memcmp(destination, file.data() + starts[i], length), 0);
        EXPECT_EQ(destination[length], 0xA5);
    }
    unsigned char destination[kAdtsBufferSize];
    Frame frame{};
    EXPECT_FALSE(reader.TakeFrame(destination, frame.length, frame.samples));
    EXPECT_EQ(reader.totalFrameBytes, static_cast<std::int32_t>(file.size()));
}

TEST_F(AdtsFrameReaderTest, ReadsTheSampleCountFromTheBufferFullnessField) {
    struct Case {
        int field;
        std::int32_t samples;
    };
    // Only 0x7FF is translated, to 1024. Its neighbour 0x7FE comes out as 2046, and 0 is a frame
    // without samples, not the end.
    const Case cases[] = {{0x7FF, 1024}, {0x7FE, 2046}, {1024, 1024}, {1023, 1023},
                          {577, 577},    {1, 1},        {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Open(Frames({Sized(1000, c.field), Sized(1000, c.field)}));
        Frame frame{};
        ASSERT_TRUE(reader.SkipFrame(frame.length, frame.samples));
        EXPECT_EQ(frame.length, 1000);
        EXPECT_EQ(frame.samples, c.samples);
    }
}

TEST_F(AdtsFrameReaderTest, AcceptsMpeg2AndCrcHeadersAndStopsAtOtherLayers) {
    struct Case {
        const char* what;
        bool mpeg2;
        bool crc;
        int layer;
        bool taken;
    };
    const Case cases[] = {
        {"MPEG-4", false, false, 0, true},   {"MPEG-2", true, false, 0, true},
        {"CRC", false, true, 0, true},       {"MPEG-2 with CRC", true, true, 0, true},
        {"layer 1", false, false, 1, false}, {"layer 2", false, false, 2, false},
        {"layer 3", false, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdtsFrameFields odd = Sized(50);
        odd.mpeg2 = c.mpeg2;
        odd.crc = c.crc;
        odd.layer = c.layer;
        Open(Frames({Sized(40), odd, Sized(60)}));
        EXPECT_EQ(Lengths(SkipAll()), c.taken ? std::vector<std::int32_t>({40, 50, 60})
                                              : std::vector<std::int32_t>{40});
    }
}

TEST_F(AdtsFrameReaderTest, EndsAtBytesThatAreNoFrameHeader) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::int32_t> lengths;
    };
    Bytes id3v2 = Text("ID3\x04");
    id3v2.resize(10, 0);
    // The two sync cases hold a length field of 16 (0x02 << 3) and differ from a good header in
    // one sync byte. A header needs at least one byte behind it in the file: 7 bytes at the end
    // yield nothing, while a 7-byte frame followed by others is read. A length must lie between 7
    // and 6144, and the whole frame must be present.
    const Case cases[] = {
        {"ID3v2 header at the start", Concat(id3v2, AdtsFile(5)), {}},
        {"first byte not 0xFF",
         Concat({0xFE, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC, 0}, AdtsFile(5)),
         {}},
        {"second byte without sync",
         Concat({0xFF, 0xE1, 0x50, 0x80, 0x02, 0x1F, 0xFC, 0}, AdtsFile(5)),
         {}},
        {"garbage between frames, frames after it are not searched for",
         Concat(Concat(AdtsFile(2), Bytes(20, 0x00)), AdtsFile(2)),
         {16, 16}},
        {"exactly 7 bytes after the last frame, a valid header",
         Concat(AdtsFile(2), Frames({Sized(7)})),
         {16, 16}},
        {"8 bytes after the last frame, a frame of 8",
         Concat(AdtsFile(2), Frames({Sized(8)})),
         {16, 16, 8}},
        {"frame length 0", Concat(Frames({Sized(30), Sized(0)}), AdtsFile(3)), {30}},
        {"frame length 6", Concat(Frames({Sized(30), Sized(6)}), AdtsFile(3)), {30}},
        {"frame length 7, header alone",
         Concat(Frames({Sized(30), Sized(7)}), AdtsFile(3)),
         {30, 7, 16, 16, 16}},
        {"frame past the end of the file",
         WithoutLastByte(Concat(AdtsFile(2), Frames({Sized(100)}))),
         {16, 16}},
        {"frame of 6145 bytes", Concat(Frames({Sized(6145)}), AdtsFile(3)), {}},
        {"frame of 6145 bytes after a full buffer",
         Concat(Frames({Sized(6144), Sized(6145)}), AdtsFile(3)),
         {6144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.file);
        EXPECT_EQ(Lengths(SkipAll()), c.lengths);
    }
}

TEST_F(AdtsFrameReaderTest, AFailedRequestFailsAgainWithoutMovingOn) {
    Open(Concat(Frames({Sized(30), Sized(0)}), AdtsFile(3)));
    Frame frame{};
    ASSERT_TRUE(reader.SkipFrame(frame.length, frame.samples));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(reader.SkipFrame(frame.length, frame.samples));
        EXPECT_EQ(reader.totalFrameBytes, 30);
        // The 30-byte frame has left the buffer; the 7 header bytes of the frame with length 0 and
        // three frames of 16 remain, 7 + 48 = 55. The same numbers on each round show that a
        // refusal consumes nothing.
        EXPECT_EQ(reader.bytesBuffered, 55);
        EXPECT_EQ(reader.lastFrameLength, 0);
    }
}

TEST_F(AdtsFrameReaderTest, TrailingTagsEndTheAudio) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::int32_t> lengths;
    };
    auto tagged = [](const std::string& tag, std::size_t size) {
        Bytes bytes = Text(tag);
        bytes.resize(size, ' ');
        return bytes;
    };
    // A frame whose data begins with the tag text.
    auto frameHolding = [](const std::string& tag) {
        Bytes frame = Frames({Sized(200)});
        std::memcpy(frame.data() + 7, tag.data(), tag.size());
        return frame;
    };
    // A frame with the tag text in the middle of its data.
    auto tagInsideFrame = [](const std::string& tag) {
        Bytes frame = Frames({Sized(200)});
        std::memcpy(frame.data() + 50, tag.data(), tag.size());
        return frame;
    };
    // Tag text counts only where a frame header would begin. Inside a frame the reader steps over
    // it by the frame's length, so the 16-byte frame behind it is still found.
    const Case cases[] = {
        {"ID3v1 after a frame", Concat(AdtsFile(3), tagged("TAG", 128)), {16, 16, 16}},
        {"Lyrics3 after a frame", Concat(AdtsFile(3), tagged("LYRICSBEGIN", 200)), {16, 16, 16}},
        {"APE after a frame", Concat(AdtsFile(3), tagged("APETAGEX", 32)), {16, 16, 16}},
        {"ID3v1 text at the start of a frame's data",
         Concat(Concat(AdtsFile(1), frameHolding("TAG")), AdtsFile(1)),
         {16, 200, 16}},
        {"Lyrics3 text inside a frame",
         Concat(Concat(AdtsFile(1), tagInsideFrame("LYRICSBEGIN")), AdtsFile(1)),
         {16, 200, 16}},
        {"APE text inside a frame",
         Concat(Concat(AdtsFile(1), tagInsideFrame("APETAGEX")), AdtsFile(1)),
         {16, 200, 16}},
        {"ID3v1 text as the last 3 bytes", Concat(AdtsFile(3), Text("TAG")), {16, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.file);
        EXPECT_EQ(Lengths(SkipAll()), c.lengths);
        EXPECT_EQ(reader.endOfFile, 1);
    }
}

TEST_F(AdtsFrameReaderTest, TagTestNeedsOneByteMoreThanTheTagText) {
    struct Case {
        const char* tag;
        std::size_t bytesLeft;
        std::int32_t bufferedAfter;  // 0 once the tag is recognised
    };
    // Both outcomes end after one frame, so bytesBuffered tells them apart: a recognised tag
    // empties the buffer, while other bytes stay in it. "TAG" alone keeps its 3 bytes, "TAG!"
    // leaves 0.
    const Case cases[] = {{"TAG", 3, 3},      {"TAG", 4, 0},           {"APETAGEX", 8, 8},
                          {"APETAGEX", 9, 0}, {"LYRICSBEGIN", 11, 11}, {"LYRICSBEGIN", 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.bytesLeft);
        Bytes tail = Text(c.tag);
        tail.resize(c.bytesLeft, '!');
        Open(Concat(AdtsFile(1), tail));
        EXPECT_EQ(SkipAll().size(), 1u);
        EXPECT_EQ(reader.bytesBuffered, c.bufferedAfter);
    }
}

TEST_F(AdtsFrameReaderTest, TagAtTheStartOfTheFileIsNotLookedFor) {
    Bytes tag = Text("TAG");
    tag.resize(128, ' ');
    Open(tag);
    Frame frame{};
    EXPECT_FALSE(reader.SkipFrame(frame.length, frame.samples));
    // The refusal comes from the header check, since a recognised tag would have emptied the
    // buffer. The tag test applies only once a frame has been read.
    EXPECT_EQ(reader.bytesBuffered, 128);
}

}  // namespace
