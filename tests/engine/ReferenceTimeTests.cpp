// Time stamps from counts of sample frames: rounded once, so they never drift; seconds that
// have no value in units are refused.
#include "ReferenceTime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(FramesToTime, RoundsOnceAtEveryRate) {
    struct TimeCase {
        std::int64_t frames;
        std::uint32_t rate;
        REFERENCE_TIME time;
    };
    const TimeCase cases[] = {
        {0, 44100, 0},
        {1, 44100, 227},  // 226.76
        {1024, 44100, 232200},
        {448, 44100, 101587},
        {1024, 48000, 213333},
        {1, 48000, 208},
        {1, 96000, 104},
        {3, 7350, 4082},  // 4081.63
        {44100, 44100, kUnitsPerSecond},
        // 100 blocks of 1024 frames: each rounded on its own they would sum to 23,220,000.
        {102400, 44100, 23219955},
        // Three hours and one frame at 44.1 kHz.
        {476280001, 44100, 108000000227},
        {1, 0, 0},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(FramesToTime(c.frames, c.rate), c.time);
    }
}

TEST(FrameStamp, DividesByThePlaybackRateBeforeRounding) {
    EXPECT_EQ(FrameStamp(448, 44100, 1.0), 101587);
    EXPECT_EQ(FrameStamp(448, 44100, 2.0), 50794);  // 50,793.65
    EXPECT_EQ(FrameStamp(1024, 48000, 0.5), 426667);
    EXPECT_EQ(FrameStamp(476280000, 44100, 2.0), 54000000000);
    EXPECT_EQ(FrameStamp(1, 44100, 1e-300), std::numeric_limits<REFERENCE_TIME>::max());
}

TEST(SecondsToReferenceTime, RoundsDownAndRefusesSecondsOutsideTheRangeOfUnits) {
    REFERENCE_TIME time = 0;
    for (double seconds : {std::nan(""), 1e300, -1e300, 9.3e11}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(SecondsToReferenceTime(seconds, time));
    }
    ASSERT_TRUE(SecondsToReferenceTime(60.00000009, time));
    EXPECT_EQ(time, 60 * kUnitsPerSecond);
}

// Lengths are printed for people to type back: every unit of a second's stretch where a
// seven-digit reading falls short, and long pieces, read back as themselves.
TEST(ExactSecondsText, ReadsBackAsTheSameUnit) {
    std::vector<REFERENCE_TIME> times = {0, 1, 61 * kUnitsPerSecond, 3 * 3600 * kUnitsPerSecond + 7,
                                         1000000 * kUnitsPerSecond + 9999999};
    for (REFERENCE_TIME time = 3500000 - 5000; time < 3500000 + 5000; ++time) {
        times.push_back(time);
    }
    int widened = 0;
    for (REFERENCE_TIME time : times) {
        const std::string text = ExactSecondsText(time);
        SCOPED_TRACE(text);
        double seconds = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), seconds);
        REFERENCE_TIME back = 0;
        ASSERT_TRUE(SecondsToReferenceTime(seconds, back));
        EXPECT_EQ(back, time);
        widened += text.size() > text.find('.') + 8 ? 1 : 0;
    }
    EXPECT_EQ(ExactSecondsText(61 * kUnitsPerSecond), "61.0000000");
    EXPECT_GT(widened, 0) << "no time needed the eighth digit: the stretch tests nothing";
}

// Lengths and starts people type, such as 0.35 s or 61.3 s, counted in frames exactly, never a
// frame short.
TEST(FramesBefore, CountsTimesInFramesExactly) {
    for (std::uint32_t rate : {8000u, 22050u, 44100u, 48000u, 96000u}) {
        for (std::int64_t milliseconds = 0; milliseconds <= 200000; milliseconds += 10) {
            const REFERENCE_TIME time = milliseconds * (kUnitsPerSecond / 1000);
            ASSERT_EQ(FramesBefore(time, rate), milliseconds * rate / 1000)
                << milliseconds << " ms at " << rate << " Hz";
            ASSERT_EQ(NearestFrames(time, rate), (milliseconds * rate + 500) / 1000);
        }
    }
    EXPECT_EQ(FramesBefore(3500000, 44100), 15435);
    EXPECT_EQ(FramesBefore(-1, 44100), -1);
    EXPECT_EQ(FramesBefore(226, 44100), 0);   // 0.9967 of a frame
    EXPECT_EQ(FramesBefore(227, 44100), 1);   // 1.0011 frames
    EXPECT_EQ(NearestFrames(1250, 4000), 1);  // half a frame rounds away from 0
    EXPECT_EQ(NearestFrames(-1250, 4000), -1);
    EXPECT_EQ(NearestFrames(1249, 4000), 0);
    EXPECT_EQ(FramesBefore(std::numeric_limits<REFERENCE_TIME>::max(), 4000000000u),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(FramesBefore(std::numeric_limits<REFERENCE_TIME>::min(), 4000000000u),
              std::numeric_limits<std::int64_t>::min());
}

// A seek to a frame goes through its time: FramesBefore must give the frame back, also where
// the frame's time is a whole number of units and FramesBefore's seconds fall just short of it.
TEST(FrameStartTime, IsTheEarliestTimeThatGivesTheFrameBack) {
    for (std::uint32_t rate : {8000u, 22050u, 44100u, 48000u, 96000u}) {
        for (std::int64_t frames :
             {std::int64_t{0}, std::int64_t{1}, std::int64_t{3}, std::int64_t{441},
              std::int64_t{544401}, std::int64_t{476280001}, std::int64_t{1000000000000}}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, frame " + std::to_string(frames));
            const REFERENCE_TIME time = FrameStartTime(frames, rate);
            EXPECT_EQ(FramesBefore(time, rate), frames);
            if (frames > 0 && frames < 1000000000000) {
                EXPECT_LT(FramesBefore(time - 1, rate), frames);
            }
        }
    }
    EXPECT_EQ(FrameStartTime(544401, 44100), 123446939);
}

}  // namespace
