// The speedo thresholds, the voltage lookup, the shift arithmetic and the conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

#include "dvb_shift.h"

namespace {

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t Uint32Max = std::numeric_limits<std::uint32_t>::max();

TEST(GetProcessId, SpeedoThresholds) {
    struct Case {
        std::uint32_t speedo;
        std::uint32_t processId;
    };
    for (const Case c : {Case{0, 0}, Case{1597, 0}, Case{1598, 1}, Case{1708, 1}, Case{1709, 2},
                         Case{Uint32Max, 2}}) {
        EXPECT_EQ(GetProcessId(c.speedo), c.processId) << "speedo " << c.speedo;
    }
}

// The voltage and the row for an old shift, a frequency (kHz) and a process
// id: the old table's band edges, each shift step worth 25, a matching row
// that gives exactly 0, and shifts at both ends of 32 bits, exact.
TEST(GetVoltageAndIndex, VoltageAndRowOfEachCase) {
    struct Case {
        std::int32_t oldShift;
        std::uint32_t frequency;
        std::uint32_t processId;
        std::int64_t voltage;
        std::uint32_t index;
    };
    for (const Case c : {
             Case{0, 0, 0, 0, NoRow},
             Case{0, 203999, 0, 0, NoRow},
             Case{0, 204000, 0, 637, 0},
             Case{0, 1331199, 0, 637, 0},
             Case{0, 1331200, 0, 650, 1},
             Case{0, 2665999, 0, 750, 5},
             Case{0, 2666000, 0, 775, 6},
             Case{0, 3199999, 0, 800, 7},
             Case{0, 3200000, 0, 800, 8},
             Case{0, Uint32Max - 1, 0, 800, 8},
             Case{0, Uint32Max, 0, 0, NoRow},
             Case{2, 2666000, 1, 800, 6},
             Case{-3, 3200000, 2, 700, 8},
             Case{-26, 1331200, 0, 0, 1},
             Case{Int32Max, 204000, 0, 637 + 25 * std::int64_t{Int32Max}, 0},
             Case{Int32Min, 204000, 0, 637 + 25 * std::int64_t{Int32Min}, 0},
         }) {
        std::uint32_t index = NoRow;
        EXPECT_EQ(GetVoltageAndIndex(c.oldShift, c.frequency, c.processId, oldDvbTable, index),
                  c.voltage)
            << "old shift " << c.oldShift << ", " << c.frequency << " kHz";
        EXPECT_EQ(index, c.index) << "old shift " << c.oldShift << ", " << c.frequency << " kHz";
    }
}

// Every band's lowest kHz and the kHz just below it, in both tables. The
// console answers in whole MHz and so never sees an edge that moved by less
// than a MHz; only a lookup at kHz does. The edges are written out here, not
// read from the tables, so that a moved edge shows.
TEST(GetVoltageAndIndex, EveryBandStartsAtItsEdgeInBothTables) {
    const std::uint32_t edges[] = {204000,  1331200, 1600000, 1866000, 2133000,
                                   2400000, 2666000, 2933000, 3200000};
    for (const DvbEntry* table : {oldDvbTable, newDvbTable}) {
        const char* name = table == oldDvbTable ? "old table" : "new table";
        for (std::uint32_t row = 0; row < std::size(edges); ++row) {
            for (std::uint32_t processId = 0; processId < 3; ++processId) {
                std::uint32_t index = NoRow;
                EXPECT_NE(GetVoltageAndIndex(0, edges[row], processId, table, index), 0)
                    << name << ", " << edges[row] << " kHz";
                EXPECT_EQ(index, row) << name << ", " << edges[row] << " kHz";
                index = NoRow;
                const std::int64_t below =
                    GetVoltageAndIndex(0, edges[row] - 1, processId, table, index);
                EXPECT_EQ(index, row == 0 ? NoRow : row - 1)
                    << name << ", " << edges[row] - 1 << " kHz";
                EXPECT_EQ(below == 0, row == 0) << name << ", " << edges[row] - 1 << " kHz";
            }
        }
    }
}

TEST(GetShift, ExpressesAVoltageAgainstTheNewTable) {
    EXPECT_EQ(GetShift(800, 1, newDvbTable, 6), -1);
    EXPECT_EQ(GetShift(1100, 0, newDvbTable, 8), 2);
}

TEST(GetShift, TruncatesTowardZero) {
    // A row of 100 in every column, so that the differences need not be
    // multiples of 25 as they are between the built-in tables.
    const DvbEntry table[] = {{0, {100, 100, 100}}, {Uint32Max, {0, 0, 0}}};
    struct Case {
        std::int64_t voltage;
        std::int64_t shift;
    };
    for (const Case c :
         {Case{70, -1}, Case{76, 0}, Case{75, -1}, Case{130, 1}, Case{124, 0}, Case{49, -2}}) {
        EXPECT_EQ(GetShift(c.voltage, 2, table, 0), c.shift) << "voltage " << c.voltage;
    }
}

// What a shift changes by from the old table to the new one, for every band
// and process id, and which old shift makes the band's old voltage exactly 0
// (none where that voltage is no multiple of 25). Frequencies are answers in
// MHz, each band's lowest and highest, so every band edge is seen from both
// sides; speedos pick the column. Between the tables only bands 6 to 8
// change, so in the bands below it is the zero voltage alone that shows which
// band a frequency fell in.
TEST(ConvertShift, ChangeAndZeroVoltageOfEveryBandAndProcessId) {
    constexpr std::int32_t NoZero = Int32Max;  // no old shift tried here
    struct Band {
        std::int32_t lowestMhz;
        std::int32_t highestMhz;
        std::int32_t change[3];
        std::int32_t zeroingShift[3];
    };
    const Band bands[] = {
        {204, 1331, {0, 0, 0}, {NoZero, NoZero, NoZero}},
        {1332, 1599, {0, 0, 0}, {-26, NoZero, NoZero}},
        {1600, 1865, {0, 0, 0}, {-27, -26, NoZero}},
        {1866, 2132, {0, 0, 0}, {-28, -27, -26}},
        {2133, 2399, {0, 0, 0}, {-29, -28, -27}},
        {2400, 2665, {0, 0, 0}, {-30, -29, -28}},
        {2666, 2932, {-3, -3, -3}, {-31, -30, -29}},
        {2933, 3199, {-6, -6, -6}, {-32, -31, -30}},
        {3200, 4294967, {-10, -9, -9}, {-32, -32, -31}},
    };
    const std::int32_t speedoOfProcessId[3] = {1500, 1600, 1800};
    const std::int32_t oldShifts[] = {0, 4, -7, -26, -27, -28, -29, -30, -31, -32};
    for (const Band& band : bands) {
        for (const std::int32_t mhz : {band.lowestMhz, band.highestMhz}) {
            for (std::uint32_t processId = 0; processId < 3; ++processId) {
                for (const std::int32_t oldShift : oldShifts) {
                    const std::optional<std::int32_t> expected =
                        oldShift == band.zeroingShift[processId]
                            ? std::nullopt
                            : std::optional{oldShift + band.change[processId]};
                    EXPECT_EQ(ConvertShift(oldShift, mhz, speedoOfProcessId[processId]), expected)
                        << mhz << " MHz, process id " << processId << ", old shift " << oldShift;
                }
            }
        }
    }
}

TEST(ConvertShift, NoResultWithoutASoundOne) {
    struct Case {
        const char* why;
        std::int32_t oldShift;
        std::int32_t ramFrequencyMhz;
        std::int32_t speedo;
    };
    for (const Case c : {
             Case{"below the lowest band", 0, 203, 0},
             Case{"zero MHz", 0, 0, 0},
             Case{"a negative frequency", 0, -1, 0},
             Case{"the most negative frequency", 0, Int32Min, 0},
             Case{"kHz beyond 32 bits", 0, 4294968, 0},
             Case{"kHz that would wrap into the lowest band", 0, 4295172, 0},
             Case{"the largest answer as a frequency", 0, Int32Max, 0},
             Case{"a target voltage of exactly 0", -26, 1400, 0},
             Case{"a new shift below 32 bits", Int32Min, 3200, 0},
             Case{"a new shift just below 32 bits", Int32Min + 9, 3200, 0},
         }) {
        EXPECT_EQ(ConvertShift(c.oldShift, c.ramFrequencyMhz, c.speedo), std::nullopt) << c.why;
    }
}

TEST(ConvertShift, ExactAcrossThe32BitRange) {
    struct Case {
        std::int32_t oldShift;
        std::int32_t ramFrequencyMhz;
        std::int32_t speedo;
        std::int32_t newShift;
    };
    for (const Case c : {
             Case{Int32Max, 800, 0, Int32Max},
             Case{Int32Min, 800, 0, Int32Min},
             Case{Int32Min + 10, 3200, 0, Int32Min},
             Case{Int32Min + 9, 3200, 1700, Int32Min},
             // 25 times this shift passes 2^32: wrapped, it would come out as 0.
             Case{171798692, 800, 0, 171798692},
             Case{-100, 800, 0, -100},
             Case{3, 800, 1708, 3},
             Case{0, 800, -1, 0},
         }) {
        EXPECT_EQ(ConvertShift(c.oldShift, c.ramFrequencyMhz, c.speedo), c.newShift)
            << "old shift " << c.oldShift << ", " << c.ramFrequencyMhz << " MHz";
    }
}

}  // namespace
