// The page's questions answered in JSON: the fields judged, the verdict behind them, the tables.
#include "page_core.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "dvb_shift.h"
#include "field_reading.h"
#include "json_writer.h"

namespace {

// The lowest whole MHz whose kHz value reaches `khz`.
constexpr std::int64_t LowestMhzReaching(std::int64_t khz) {
    return (khz + 999) / 1000;
}

// A frequency that is a number yet lies in no band.
void WriteNoBand(JsonWriter& json, std::int32_t ramFrequencyMhz, Phrasing phrasing) {
    json << (phrasing == Phrasing::Note ? Literal("in no band: ") : Literal("is in no band: "));
    const std::int64_t lowestBandMhz = LowestMhzReaching(oldDvbTable[0].frequency);
    if (ramFrequencyMhz < lowestBandMhz) {
        json << "the lowest starts at " << lowestBandMhz << " MHz";
    } else {
        json << "above " << MaxRamFrequencyMhz << " MHz its kHz do not fit 32 bits";
    }
}

// The speedos that select `processId`, as the unsigned value an answer's
// bits make: past the signed range lie the negative answers.
void WriteSpeedoRange(JsonWriter& json, std::uint32_t processId) {
    json << (processId == 0 ? 0 : std::int64_t{ProcessIdSpeedoLimits[processId - 1]} + 1);
    if (processId < ProcessIdSpeedoLimits.size()) {
        json << " to " << ProcessIdSpeedoLimits[processId];
    } else {
        json << " and above, or negative";
    }
}

// The band of `row` as the whole MHz it accepts. Its row is not numbered:
// the tables show none, and the chosen row is marked in them.
void WriteBand(JsonWriter& json, std::uint32_t row) {
    const std::int64_t highest = std::min<std::int64_t>(
        LowestMhzReaching(oldDvbTable[row + 1].frequency) - 1, MaxRamFrequencyMhz);
    json << LowestMhzReaching(oldDvbTable[row].frequency) << " to " << highest << " MHz";
}

// A signed number as a person reads it in a sum, with a minus sign.
void WriteSigned(JsonWriter& json, std::int64_t value) {
    if (value < 0) {
        json << "\u2212";
    }
    json << (value < 0 ? -value : value);
}

// How a shift gives its voltage on a table: "775 + 3 × 25 = 850".
void WriteSum(JsonWriter& json, std::int64_t tableVoltage, std::int64_t shift,
              std::int64_t voltage) {
    json << tableVoltage << (shift < 0 ? Literal(" \u2212 ") : Literal(" + "))
         << (shift < 0 ? -shift : shift) << " \u00D7 " << DvbShiftStep << " = ";
    WriteSigned(json, voltage);
}

// Why three numbers give no result, naming the answers involved.
void WriteExplanation(JsonWriter& json, std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                      std::int32_t speedo, const ShiftConversion& conversion) {
    if (conversion.oldVoltage == 0) {
        json << "An old shift of " << oldShift << " takes the old table's voltage for "
             << ramFrequencyMhz << " MHz and speedo " << speedo
             << " to exactly 0, which is no voltage to carry over.";
        return;
    }
    json << "An old shift of " << oldShift << " at " << ramFrequencyMhz << " MHz and speedo "
         << speedo << " needs a new shift of " << conversion.exactNewShift
         << ", beyond the 32 bits a shift is carried in.";
}

// The lowest frequency of a table row in MHz, as exact as the table has it.
void WriteFromMhz(JsonWriter& json, std::uint32_t khz) {
    json << khz / 1000;
    std::uint32_t fraction = khz % 1000;
    if (fraction == 0) {
        return;
    }
    json << ".";
    for (std::uint32_t unit = 100; fraction != 0; unit /= 10) {
        json << fraction / unit;
        fraction %= unit;
    }
}

void WriteTable(JsonWriter& json, const DvbEntry* table) {
    json.BeginArray();
    // The end row only closes the last band: it is never drawn.
    for (std::uint32_t row = 0; table[row].frequency != std::numeric_limits<std::uint32_t>::max();
         ++row) {
        json.BeginObject();
        json.TextMember("fromMhz", [&] { WriteFromMhz(json, table[row].frequency); });
        json.Name("voltages");
        json.BeginArray();
        for (const std::int32_t voltage : table[row].voltages) {
            json.Number(voltage);
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

// Each field by its name in the answer and as a sentence says it, after the
// console's question.
struct FieldNames {
    Literal answer;
    Literal spoken;
};
constexpr FieldNames FieldNamesInOrder[] = {
    {"oldShift", "The old dvb shift "},
    {"ramFrequency", "The max ram freq "},
    {"speedo", "The soc speedo "},
};

}  // namespace

extern "C" {

std::uint32_t DescribeAnswers(const char* fields, std::uint32_t oldShiftLength,
                              std::uint32_t ramFrequencyLength, std::uint32_t speedoLength,
                              char* answer, std::uint32_t capacity) {
    const std::string_view texts[3] = {
        std::string_view(fields, oldShiftLength),
        std::string_view(fields + oldShiftLength, ramFrequencyLength),
        std::string_view(fields + oldShiftLength + ramFrequencyLength, speedoLength),
    };
    const Field read[3] = {ReadField(texts[0]), ReadField(texts[1]), ReadField(texts[2])};
    const Field& oldShift = read[0];
    const Field& ramFrequency = read[1];
    const Field& speedo = read[2];
    const bool everyFieldHoldsText = !texts[0].empty() && !texts[1].empty() && !texts[2].empty();

    // The band needs the frequency alone, and the speedo range the speedo:
    // each shows before the other answers are numbers.
    std::optional<std::uint32_t> processId;
    if (speedo.reading == FieldReading::Number) {
        processId = GetProcessId(static_cast<std::uint32_t>(speedo.value));
    }
    std::optional<std::uint32_t> row;
    if (ramFrequency.reading == FieldReading::Number) {
        row = FindBand(ramFrequency.value);
    }
    std::optional<ShiftConversion> conversion;
    if (oldShift.reading == FieldReading::Number && row && processId) {
        conversion = ExplainShift(oldShift.value, ramFrequency.value, speedo.value);
    }
    const std::optional<std::int32_t> newShift =
        conversion ? conversion->newShift : std::optional<std::int32_t>{};
    const bool noBand = ramFrequency.reading == FieldReading::Number && !row;

    JsonWriter json(answer, capacity);
    const auto writeProblem = [&](std::size_t at, Phrasing phrasing) {
        WriteFieldProblem(json, read[at], phrasing);
        if (at == 1 && noBand) {
            WriteNoBand(json, ramFrequency.value, phrasing);
        }
    };
    const auto hasProblem = [&](std::size_t at) {
        return read[at].reading != FieldReading::Number || (at == 1 && noBand);
    };
    json.BeginObject();
    json.TextMember("verdict", [&] {
        json << (!everyFieldHoldsText ? Literal("none")
                 : newShift           ? Literal("result")
                                      : Literal("invalid"));
    });
    const ResultLine statusLine = MakeResultLine(newShift);
    const auto writeStatusLine = [&] {
        if (everyFieldHoldsText) {
            json << Escaped{statusLine.text};
        }
    };
    json.TextMember("statusLine", writeStatusLine);
    json.NumberMember("newShift", newShift);
    json.Name("problems");
    json.BeginObject();
    for (std::size_t at = 0; at < 3; ++at) {
        json.TextMember(FieldNamesInOrder[at].answer, [&] { writeProblem(at, Phrasing::Note); });
    }
    json.EndObject();
    json.Name("readings");
    json.BeginObject();
    for (std::size_t at = 0; at < 3; ++at) {
        json.TextMember(FieldNamesInOrder[at].answer, [&] { WriteFieldReading(json, read[at]); });
    }
    json.EndObject();
    // Said once typing pauses: the line, and for an invalid one its reason,
    // the first field's problem or else why the numbers give none.
    json.TextMember("spoken", [&] {
        writeStatusLine();
        if (!everyFieldHoldsText || newShift) {
            return;
        }
        for (std::size_t at = 0; at < 3; ++at) {
            if (hasProblem(at)) {
                json << " " << FieldNamesInOrder[at].spoken;
                writeProblem(at, Phrasing::Sentence);
                json << ".";
                return;
            }
        }
        if (conversion) {
            json << " ";
            WriteExplanation(json, oldShift.value, ramFrequency.value, speedo.value, *conversion);
        }
    });
    json.TextMember("explanation", [&] {
        if (conversion && !newShift) {
            WriteExplanation(json, oldShift.value, ramFrequency.value, speedo.value, *conversion);
        }
    });
    json.TextMember("band", [&] {
        if (row) {
            WriteBand(json, *row);
        }
    });
    json.TextMember("speedoRange", [&] {
        if (processId) {
            WriteSpeedoRange(json, *processId);
        }
    });
    json.NumberMember("row", row);
    json.NumberMember("processId", processId);
    json.NumberMember("oldVoltage",
                      conversion ? std::optional{conversion->oldVoltage} : std::nullopt);
    json.NumberMember("newVoltage",
                      newShift ? std::optional{conversion->newVoltage} : std::nullopt);
    json.TextMember("oldSum", [&] {
        if (conversion) {
            WriteSum(json, oldDvbTable[*row].voltages[*processId], oldShift.value,
                     conversion->oldVoltage);
        }
    });
    json.TextMember("newSum", [&] {
        if (newShift) {
            WriteSum(json, newDvbTable[*row].voltages[*processId], *newShift,
                     conversion->newVoltage);
        }
    });
    json.EndObject();
    return json.Length();
}

std::uint32_t DescribeTables(char* answer, std::uint32_t capacity) {
    JsonWriter json(answer, capacity);
    json.BeginObject();
    json.Name("oldTable");
    WriteTable(json, oldDvbTable);
    json.Name("newTable");
    WriteTable(json, newDvbTable);
    json.EndObject();
    return json.Length();
}

}  // extern "C"
