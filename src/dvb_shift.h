// DVB tables, the arithmetic that carries a shift from one table to another,
// and the conversion both front ends show: pure functions over read-only
// tables, with no input, no output and no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

// One row of a DVB table: a band of RAM frequencies and its voltage for each
// process id. The band runs from `frequency` up to, not including, the next
// row's `frequency`.
struct DvbEntry {
    std::uint32_t frequency;  // kHz
    std::array<std::int32_t, 3> voltages;
};

// The table the user's current shift is expressed against, and the one the
// converted shift is given for. Both share one frequency column, so a row
// found in the old table is the same band in the new one.
extern const DvbEntry oldDvbTable[];
extern const DvbEntry newDvbTable[];

// One DVB shift step, in the tables' voltage unit.
inline constexpr std::int64_t DvbShiftStep = 25;

// The highest speedo of each process id but the last, in increasing order:
// a speedo up to the first selects process id 0, up to the second 1, and
// any above the last (a negative answer's bits among them) the last id.
inline constexpr std::array<std::uint32_t, 2> ProcessIdSpeedoLimits = {1597, 1708};
static_assert(ProcessIdSpeedoLimits[0] < ProcessIdSpeedoLimits[1]);
static_assert(ProcessIdSpeedoLimits.size() + 1 == std::tuple_size_v<decltype(DvbEntry::voltages)>,
              "one process id per voltage column");

// The column of a row's voltages that a SoC speedo value selects: 0, 1 or 2.
std::uint32_t GetProcessId(std::uint32_t speedo);

// The row of `table` whose band holds `frequency` (kHz), if one does.
std::optional<std::uint32_t> FindRow(std::uint32_t frequency, const DvbEntry* table);

// The voltage `shift` gives on row `row` of `table` for `processId`. It is
// 64-bit: 25 times a 32-bit shift does not fit 32 bits.
std::int64_t VoltageOf(const DvbEntry* table, std::uint32_t row, std::uint32_t processId,
                       std::int64_t shift);

// A row index that no table has: preset before GetVoltageAndIndex, it is
// still there when no band holds the frequency.
inline constexpr std::uint32_t NoRow = 32;

// The voltage that `oldShift` gives in the band holding `frequency` (kHz).
// On a match `index` receives the row number (0 to 8); otherwise it is left
// as it was and the result is 0. A matching row can also give exactly 0, so
// callers tell the two apart by presetting `index` to NoRow.
std::int64_t GetVoltageAndIndex(std::int32_t oldShift, std::uint32_t frequency,
                                std::uint32_t processId, const DvbEntry* table,
                                std::uint32_t& index);

// The shift that gives `voltage` on row `index` of `table`, truncated toward
// zero. `index` must be a row found by GetVoltageAndIndex and `processId` a
// value of GetProcessId. The result is exact, so it can lie outside 32 bits.
std::int64_t GetShift(std::int64_t voltage, std::uint32_t processId, const DvbEntry* table,
                      std::uint32_t index);

// The highest frequency answer, in MHz, whose kHz value still fits 32 bits.
inline constexpr std::int32_t MaxRamFrequencyMhz = 4294967;

// The old table's row whose band holds a frequency answer in MHz; nothing
// for one in no band or beyond 32 bits of kHz. Both tables share the row.
std::optional<std::uint32_t> FindBand(std::int32_t ramFrequencyMhz);

// A conversion and what lies behind it: the process id the speedo selects,
// the old table's row whose band holds the frequency (if one does) with the
// old shift's voltage on it, and the new shift with its voltage on the new
// table. The new shift is nothing when the answers give no sound result: a
// frequency in no band or beyond 32 bits of kHz, a target voltage of exactly
// 0, or a new shift outside the signed 32-bit range.
struct ShiftConversion {
    std::uint32_t processId = 0;
    std::optional<std::uint32_t> row;
    std::int64_t oldVoltage = 0;
    std::optional<std::int32_t> newShift;
    // The voltage the new shift gives on the new table; it differs from the
    // old voltage by what the truncation toward zero dropped.
    std::int64_t newVoltage = 0;
    // The exact shift the new table asks for, kept even when it lies beyond
    // 32 bits, so that such a verdict can say what it would have been.
    std::int64_t exactNewShift = 0;
};
ShiftConversion ExplainShift(std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                             std::int32_t speedo);

// The new shift for the three answers alone: ExplainShift's newShift.
std::optional<std::int32_t> ConvertShift(std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                                         std::int32_t speedo);

// The two endings of a run: the result line, its text followed by the new
// shift in decimal with no line end, and the line that stands for every
// answer without a sound result.
inline constexpr std::string_view ResultLead = "New dvb table shift: ";
inline constexpr std::string_view InvalidValues = "Invalid values!";

// Room for the longest decimal of a 64-bit value, its sign and a NUL.
inline constexpr std::size_t DecimalCapacity = 21;

// Writes `value` in decimal at `out`, with a '-' when negative, and returns
// where the digits end. No locale, no stdio: the page has neither.
constexpr char* WriteDecimal(std::int64_t value, char* out) {
    // The magnitude as unsigned, so that the most negative value has one.
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = ~magnitude + 1;
    }
    char reversed[DecimalCapacity] = {};
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) {
        *out++ = reversed[--count];
    }
    return out;
}

// The line a run ends with, NUL-terminated and without its line end: the
// result line for a new shift, else "Invalid values!".
struct ResultLine {
    char text[ResultLead.size() + DecimalCapacity];
};
ResultLine MakeResultLine(std::optional<std::int32_t> newShift);
