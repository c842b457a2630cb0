// DVB tables and the arithmetic that carries a shift from one table to another.
// Pure functions over read-only tables: no input, no output, no state.
#pragma once

#include <array>
#include <cstdint>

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

// The column of a row's voltages that a SoC speedo value selects: 0, 1 or 2.
std::uint32_t GetProcessId(std::uint32_t speedo);

// The voltage that `oldShift` gives in the band holding `frequency` (kHz).
// On a match `index` receives the row number (0 to 8); otherwise it is left
// as it was and the result is 0. A matching row can also give exactly 0, so
// callers tell the two apart by presetting `index` to a value that is no row.
// The voltage is 64-bit: 25 times a 32-bit shift does not fit 32 bits.
std::int64_t GetVoltageAndIndex(std::int32_t oldShift, std::uint32_t frequency,
                                std::uint32_t processId, const DvbEntry* table,
                                std::uint32_t& index);

// The shift that gives `voltage` on row `index` of `table`, truncated toward
// zero. `index` must be a row found by GetVoltageAndIndex and `processId` a
// value of GetProcessId. The result is exact, so it can lie outside 32 bits.
std::int64_t GetShift(std::int64_t voltage, std::uint32_t processId, const DvbEntry* table,
                      std::uint32_t index);
