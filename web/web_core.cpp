// What the web page asks of the program's core: a field read by the
// console's own answer reader, the verdict and its details for three
// answers, the console's result line, and the two tables. Plain C functions,
// so that the page's JavaScript can call them in the WebAssembly module.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "console_dialogue.h"
#include "dvb_shift.h"

namespace {

enum FieldVerdict : std::int32_t {
    FieldNumber = 0,
    FieldNoNumber = 1,
    FieldBeyond32Bits = 2,
    FieldTextAfterNumber = 3,
};

}  // namespace

extern "C" {

// Reads `text` as the console reads an answer; a field holds a number only
// when nothing but white space follows it. `text` is the caller's buffer,
// read only; fmemopen just takes it as writable.
std::int32_t ReadField(char* text, std::int32_t* value) {
    const std::size_t length = std::strlen(text);
    if (length == 0) {
        return FieldNoNumber;
    }
    std::FILE* field = fmemopen(text, length, "r");
    if (field == nullptr) {
        return FieldNoNumber;
    }
    bool beyondRange = false;
    const std::optional<std::int32_t> answer = ReadAnswer(field, beyondRange);
    int c = std::getc(field);
    while (IsAnswerSpace(c)) {
        c = std::getc(field);
    }
    std::fclose(field);
    if (!answer) {
        return beyondRange ? FieldBeyond32Bits : FieldNoNumber;
    }
    if (c != EOF) {
        return FieldTextAfterNumber;
    }
    *value = *answer;
    return FieldNumber;
}

// The verdict for three answers, 1 with `*newShift` set for a result, 0 for
// "Invalid values!"; and what lies behind it, in `details`: the band's row
// (-1 for none), the process id, the old shift's voltage on the old table,
// and the new shift's voltage on the new table (NaN without a result).
std::int32_t Convert(std::int32_t oldShift, std::int32_t ramFrequencyMhz, std::int32_t speedo,
                     std::int32_t* newShift, double* details) {
    constexpr double None = std::numeric_limits<double>::quiet_NaN();
    const ShiftConversion conversion = ExplainShift(oldShift, ramFrequencyMhz, speedo);
    details[0] = conversion.row ? *conversion.row : -1.0;
    details[1] = conversion.processId;
    details[2] = conversion.row ? static_cast<double>(conversion.oldVoltage) : None;
    details[3] = None;
    if (!conversion.newShift) {
        return 0;
    }
    *newShift = *conversion.newShift;
    details[3] = static_cast<double>(newDvbTable[*conversion.row].voltages[conversion.processId] +
                                     DvbShiftStep * std::int64_t{*newShift});
    return 1;
}

// The console's last line for a verdict, without its line end.
void FormatResult(std::int32_t hasResult, std::int32_t newShift, char* line, std::int32_t size) {
    if (hasResult != 0) {
        std::snprintf(line, static_cast<std::size_t>(size), ResultFormat, newShift);
    } else {
        std::snprintf(line, static_cast<std::size_t>(size), "%s", InvalidValues);
    }
}

// The lowest and highest speedo (as unsigned 32-bit values) of the process
// id that `speedo` selects, found by asking GetProcessId itself.
void SpeedoRange(std::uint32_t speedo, std::uint32_t* lowest, std::uint32_t* highest) {
    const std::uint32_t processId = GetProcessId(speedo);
    std::uint32_t low = 0;
    std::uint32_t high = speedo;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (GetProcessId(middle) == processId) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    *lowest = low;
    low = speedo;
    high = std::numeric_limits<std::uint32_t>::max();
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2 + 1;
        if (GetProcessId(middle) == processId) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    *highest = low;
}

// Table 0 is the old table, 1 the new one: its first row. Rows are DvbEntry
// records, the last of them the end row whose frequency has every bit set.
const DvbEntry* TableRows(std::int32_t table) {
    return table == 0 ? oldDvbTable : newDvbTable;
}

}  // extern "C"
