// The two DVB tables with their compile-time checks, and the conversion over them.
#include "dvb_shift.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

// Rows in every DVB table: nine bands and the end row that closes the last.
constexpr std::uint32_t DvbTableSize = 10;

using DvbTable = DvbEntry[DvbTableSize];

constexpr std::uint32_t EndRowFrequency = std::numeric_limits<std::uint32_t>::max();

static_assert(MaxRamFrequencyMhz == EndRowFrequency / 1000);

// What the row search relies on: bands in strictly increasing order, so at
// most one holds a frequency, and an end row that only bounds the last band.
consteval bool IsWellFormed(const DvbTable& table) {
    for (std::uint32_t row = 0; row + 1 < DvbTableSize; ++row) {
        if (table[row].frequency >= table[row + 1].frequency) {
            return false;
        }
    }
    const DvbEntry& endRow = table[DvbTableSize - 1];
    return endRow.frequency == EndRowFrequency && endRow.voltages[0] == 0 &&
           endRow.voltages[1] == 0 && endRow.voltages[2] == 0;
}

// A row index found in one table is used in the other: that is only sound
// when every row covers the same band in both.
consteval bool ShareBands(const DvbTable& left, const DvbTable& right) {
    for (std::uint32_t row = 0; row < DvbTableSize; ++row) {
        if (left[row].frequency != right[row].frequency) {
            return false;
        }
    }
    return true;
}

}  // namespace

// One row a line: frequency (kHz), then the voltage of process id 0, 1, 2.
// clang-format off
extern constexpr DvbTable oldDvbTable = {
    {204000, {637, 637, 637}},
    {1331200, {650, 637, 637}},
    {1600000, {675, 650, 637}},
    {1866000, {700, 675, 650}},
    {2133000, {725, 700, 675}},
    {2400000, {750, 725, 700}},
    {2666000, {775, 750, 725}},
    {2933000, {800, 775, 750}},
    {3200000, {800, 800, 775}},
    {EndRowFrequency, {0, 0, 0}},
};

extern constexpr DvbTable newDvbTable = {
    {204000, {637, 637, 637}},
    {1331200, {650, 637, 637}},
    {1600000, {675, 650, 637}},
    {1866000, {700, 675, 650}},
    {2133000, {725, 700, 675}},
    {2400000, {750, 725, 700}},
    {2666000, {850, 825, 800}},
    {2933000, {950, 925, 900}},
    {3200000, {1050, 1025, 1000}},
    {EndRowFrequency, {0, 0, 0}},
};
// clang-format on

static_assert(IsWellFormed(oldDvbTable));
static_assert(IsWellFormed(newDvbTable));
static_assert(ShareBands(oldDvbTable, newDvbTable));

std::uint32_t GetProcessId(std::uint32_t speedo) {
    std::uint32_t processId = 0;
    while (processId < ProcessIdSpeedoLimits.size() && speedo > ProcessIdSpeedoLimits[processId]) {
        ++processId;
    }
    return processId;
}

std::optional<std::uint32_t> FindRow(std::uint32_t frequency, const DvbEntry* table) {
    for (std::uint32_t row = 0; row + 1 < DvbTableSize; ++row) {
        if (frequency >= table[row].frequency && frequency < table[row + 1].frequency) {
            return row;
        }
    }
    return std::nullopt;
}

std::int64_t VoltageOf(const DvbEntry* table, std::uint32_t row, std::uint32_t processId,
                       std::int64_t shift) {
    return table[row].voltages[processId] + DvbShiftStep * shift;
}

std::int64_t GetVoltageAndIndex(std::int32_t oldShift, std::uint32_t frequency,
                                std::uint32_t processId, const DvbEntry* table,
                                std::uint32_t& index) {
    const std::optional<std::uint32_t> row = FindRow(frequency, table);
    if (!row) {
        return 0;
    }
    index = *row;
    return VoltageOf(table, *row, processId, oldShift);
}

std::int64_t GetShift(std::int64_t voltage, std::uint32_t processId, const DvbEntry* table,
                      std::uint32_t index) {
    return (voltage - VoltageOf(table, index, processId, 0)) / DvbShiftStep;
}

namespace {

// A frequency answer in kHz, where that fits 32 bits.
std::optional<std::uint32_t> KhzOf(std::int32_t ramFrequencyMhz) {
    if (ramFrequencyMhz < 0 || ramFrequencyMhz > MaxRamFrequencyMhz) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(ramFrequencyMhz) * 1000U;
}

}  // namespace

std::optional<std::uint32_t> FindBand(std::int32_t ramFrequencyMhz) {
    const std::optional<std::uint32_t> khz = KhzOf(ramFrequencyMhz);
    return khz ? FindRow(*khz, oldDvbTable) : std::nullopt;
}

ShiftConversion ExplainShift(std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                             std::int32_t speedo) {
    ShiftConversion conversion;
    conversion.processId = GetProcessId(static_cast<std::uint32_t>(speedo));
    const std::optional<std::uint32_t> khz = KhzOf(ramFrequencyMhz);
    if (!khz) {
        return conversion;
    }
    std::uint32_t row = NoRow;
    conversion.oldVoltage =
        GetVoltageAndIndex(oldShift, *khz, conversion.processId, oldDvbTable, row);
    if (row == NoRow) {
        return conversion;
    }
    conversion.row = row;
    if (conversion.oldVoltage == 0) {
        return conversion;
    }
    conversion.exactNewShift =
        GetShift(conversion.oldVoltage, conversion.processId, newDvbTable, row);
    if (conversion.exactNewShift >= std::numeric_limits<std::int32_t>::min() &&
        conversion.exactNewShift <= std::numeric_limits<std::int32_t>::max()) {
        conversion.newShift = static_cast<std::int32_t>(conversion.exactNewShift);
    }
    conversion.newVoltage =
        VoltageOf(newDvbTable, row, conversion.processId, conversion.exactNewShift);
    return conversion;
}

std::optional<std::int32_t> ConvertShift(std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                                         std::int32_t speedo) {
    return ExplainShift(oldShift, ramFrequencyMhz, speedo).newShift;
}

ResultLine MakeResultLine(std::optional<std::int32_t> newShift) {
    ResultLine line{};
    if (!newShift) {
        std::copy(InvalidValues.begin(), InvalidValues.end(), line.text);
        return line;
    }
    char* end = std::copy(ResultLead.begin(), ResultLead.end(), line.text);
    *WriteDecimal(*newShift, end) = '\0';
    return line;
}
