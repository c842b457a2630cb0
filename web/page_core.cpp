// The page's questions answered in JSON: the verdict on three fields, with
// what lies behind it in a person's words, and the tables as drawn.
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
    json << (phrasing == Phrasing::Note ? "in no band: " : "is in no band: ");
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
    json << tableVoltage << (shift < 0 ? " \u2212 " : " + ") << (shift < 0 ? -shift : shift)
         << " \u00D7 " << DvbShiftStep << " = ";
    WriteSigned(json, voltage);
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
    std::string_view answer;
    std::string_view spoken;
};
constexpr FieldNames FieldNamesInOrder[] = {
    {"oldShift", "The old dvb shift "},
    {"ramFrequency", "The max ram freq "},
    {"speedo", "The soc speedo "},
};
constexpr std::size_t RamFrequencyField = 1;

// Everything an answer tells, found before a word of it is written.
struct Verdict {
    Field fields[3];
    bool everyFieldHoldsText = false;
    // The band needs the frequency alone, and the speedo range the speedo:
    // each shows before the other answers are numbers.
    std::optional<std::uint32_t> processId;
    std::optional<std::uint32_t> row;
    bool noBand = false;
    std::optional<ShiftConversion> conversion;
    std::optional<std::int32_t> newShift;
};

Verdict Judge(const std::string_view (&texts)[3]) {
    Verdict verdict;
    for (std::size_t field = 0; field < std::size(texts); ++field) {
        verdict.fields[field] = ReadField(texts[field]);
    }
    const auto& [oldShift, ramFrequency, speedo] = verdict.fields;
    verdict.everyFieldHoldsText = !texts[0].empty() && !texts[1].empty() && !texts[2].empty();
    if (speedo.reading == FieldReading::Number) {
        verdict.processId = GetProcessId(static_cast<std::uint32_t>(speedo.value));
    }
    if (ramFrequency.reading == FieldReading::Number) {
        verdict.row = FindBand(ramFrequency.value);
        verdict.noBand = !verdict.row;
    }
    if (oldShift.reading == FieldReading::Number && verdict.row && verdict.processId) {
        verdict.conversion = ExplainShift(oldShift.value, ramFrequency.value, speedo.value);
        verdict.newShift = verdict.conversion->newShift;
    }
    return verdict;
}

bool HasProblem(const Verdict& verdict, std::size_t field) {
    return verdict.fields[field].reading != FieldReading::Number ||
           (field == RamFrequencyField && verdict.noBand);
}

void WriteProblem(JsonWriter& json, const Verdict& verdict, std::size_t field, Phrasing phrasing) {
    WriteFieldProblem(json, verdict.fields[field], phrasing);
    if (field == RamFrequencyField && verdict.noBand) {
        WriteNoBand(json, verdict.fields[field].value, phrasing);
    }
}

// Why three numbers give no result, naming the answers involved.
void WriteExplanation(JsonWriter& json, const Verdict& verdict) {
    if (!verdict.conversion || verdict.newShift) {
        return;
    }
    const auto& [oldShift, ramFrequency, speedo] = verdict.fields;
    if (verdict.conversion->oldVoltage == 0) {
        json << "An old shift of " << oldShift.value << " takes the old table's voltage for "
             << ramFrequency.value << " MHz and speedo " << speedo.value
             << " to exactly 0, which is no voltage to carry over.";
        return;
    }
    json << "An old shift of " << oldShift.value << " at " << ramFrequency.value
         << " MHz and speedo " << speedo.value << " needs a new shift of "
         << verdict.conversion->exactNewShift << ", beyond the 32 bits a shift is carried in.";
}

void WriteStatusLine(JsonWriter& json, const Verdict& verdict) {
    if (verdict.everyFieldHoldsText) {
        json << MakeResultLine(verdict.newShift).text;
    }
}

// Said once typing pauses: the line, and for an invalid one its reason,
// the first field's problem or else why the numbers give none.
void WriteSpoken(JsonWriter& json, const Verdict& verdict) {
    WriteStatusLine(json, verdict);
    if (!verdict.everyFieldHoldsText || verdict.newShift) {
        return;
    }
    for (std::size_t field = 0; field < std::size(FieldNamesInOrder); ++field) {
        if (HasProblem(verdict, field)) {
            json << " " << FieldNamesInOrder[field].spoken;
            WriteProblem(json, verdict, field, Phrasing::Sentence);
            json << ".";
            return;
        }
    }
    json << " ";
    WriteExplanation(json, verdict);
}

// A text for each field, by its name.
template <typename WriteText>
void WriteByField(JsonWriter& json, std::string_view name, WriteText writeText) {
    json.Name(name);
    json.BeginObject();
    for (std::size_t field = 0; field < std::size(FieldNamesInOrder); ++field) {
        json.TextMember(FieldNamesInOrder[field].answer, [&] { writeText(field); });
    }
    json.EndObject();
}

void WriteAnswer(JsonWriter& json, const Verdict& verdict) {
    const std::optional<std::uint32_t>& row = verdict.row;
    const std::optional<std::uint32_t>& processId = verdict.processId;
    const std::optional<ShiftConversion>& conversion = verdict.conversion;
    const std::optional<std::int32_t>& newShift = verdict.newShift;
    json.BeginObject();
    json.TextMember("verdict", [&] {
        json << (!verdict.everyFieldHoldsText ? "none" : newShift ? "result" : "invalid");
    });
    json.TextMember("statusLine", [&] { WriteStatusLine(json, verdict); });
    json.NumberMember("newShift", newShift);
    WriteByField(json, "problems",
                 [&](std::size_t field) { WriteProblem(json, verdict, field, Phrasing::Note); });
    WriteByField(json, "readings",
                 [&](std::size_t field) { WriteFieldReading(json, verdict.fields[field]); });
    json.TextMember("spoken", [&] { WriteSpoken(json, verdict); });
    json.TextMember("explanation", [&] { WriteExplanation(json, verdict); });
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
            WriteSum(json, oldDvbTable[*row].voltages[*processId], verdict.fields[0].value,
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
}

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
    JsonWriter json(answer, capacity);
    WriteAnswer(json, Judge(texts));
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
