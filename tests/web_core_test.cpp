// What the web page asks of the core, tested natively: a field's verdict and
// its reason, the details behind a conversion, and the speedo range of each
// process id.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

extern "C" {
std::int32_t ReadField(char* text, std::int32_t* value);
std::int32_t Convert(std::int32_t oldShift, std::int32_t ramFrequencyMhz, std::int32_t speedo,
                     std::int32_t* newShift, double* details);
void FormatResult(std::int32_t hasResult, std::int32_t newShift, char* line, std::int32_t size);
void SpeedoRange(std::uint32_t speedo, std::uint32_t* lowest, std::uint32_t* highest);
}

namespace {

TEST(ReadField, AFieldHoldsOneNumberAndNothingElse) {
    constexpr std::int32_t Number = 0;
    constexpr std::int32_t NoNumber = 1;
    constexpr std::int32_t Beyond32Bits = 2;
    constexpr std::int32_t TextAfter = 3;
    struct Case {
        const char* text;
        std::int32_t verdict;
        std::int32_t value;
    };
    for (const Case c :
         {Case{"800", Number, 800}, Case{"  -0x3 \t", Number, -3}, Case{"010", Number, 8},
          Case{"", NoNumber, 0}, Case{"   ", NoNumber, 0}, Case{"abc", NoNumber, 0},
          Case{"0x", NoNumber, 0}, Case{"2147483648", Beyond32Bits, 0},
          Case{"-99999999999 ", Beyond32Bits, 0}, Case{"800 1708", TextAfter, 0},
          Case{"800MHz", TextAfter, 0}, Case{"3.5", TextAfter, 0}}) {
        std::int32_t value = 0;
        std::string text = c.text;
        EXPECT_EQ(ReadField(text.data(), &value), c.verdict) << "\"" << c.text << "\"";
        if (c.verdict == Number) {
            EXPECT_EQ(value, c.value) << "\"" << c.text << "\"";
        }
    }
}

TEST(Convert, GivesTheVerdictAndWhatLiesBehindIt) {
    std::int32_t newShift = 0;
    double details[4] = {};
    // Row 6, process id 1: 750 + 2 * 25 on the old table; 825 - 25 on the new.
    ASSERT_EQ(Convert(2, 2666, 1600, &newShift, details), 1);
    EXPECT_EQ(newShift, -1);
    EXPECT_EQ(details[0], 6);
    EXPECT_EQ(details[1], 1);
    EXPECT_EQ(details[2], 800);
    EXPECT_EQ(details[3], 800);

    // A row, but a voltage of exactly 0: no result, yet the row is known.
    ASSERT_EQ(Convert(-26, 1400, 0, &newShift, details), 0);
    EXPECT_EQ(details[0], 1);
    EXPECT_EQ(details[2], 0);
    EXPECT_TRUE(std::isnan(details[3]));

    // No band at all, and a frequency whose kHz would pass 32 bits.
    for (const std::int32_t mhz : {203, -1, 4294968}) {
        ASSERT_EQ(Convert(0, mhz, 0, &newShift, details), 0) << mhz << " MHz";
        EXPECT_EQ(details[0], -1) << mhz << " MHz";
    }
}

TEST(FormatResult, WritesTheConsolesLine) {
    char line[64];
    FormatResult(1, -13, line, sizeof line);
    EXPECT_EQ(std::string(line), "New dvb table shift: -13");
    FormatResult(0, 5, line, sizeof line);
    EXPECT_EQ(std::string(line), "Invalid values!");
}

TEST(SpeedoRange, EachProcessIdsWholeRange) {
    struct Case {
        std::uint32_t speedo;
        std::uint32_t lowest;
        std::uint32_t highest;
    };
    for (const Case c :
         {Case{0, 0, 1597}, Case{1597, 0, 1597}, Case{1598, 1598, 1708}, Case{1708, 1598, 1708},
          Case{1709, 1709, 4294967295U}, Case{4294967295U, 1709, 4294967295U}}) {
        std::uint32_t lowest = 1;
        std::uint32_t highest = 1;
        SpeedoRange(c.speedo, &lowest, &highest);
        EXPECT_EQ(lowest, c.lowest) << "speedo " << c.speedo;
        EXPECT_EQ(highest, c.highest) << "speedo " << c.speedo;
    }
}

}  // namespace
