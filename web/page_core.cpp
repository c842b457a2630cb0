// The page's questions answered in JSON: the fields judged, the verdict behind them, the tables.
#include "page_core.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "answer_reader.h"
#include "dvb_shift.h"
#include "json_writer.h"

namespace {

enum class FieldReading : std::uint8_t { Number, NoNumber, Beyond32Bits, TextAfterNumber };

enum class StopperKind : std::uint8_t {
    Character,   // a character, by its code point
    NotUtf8,     // a byte that starts no UTF-8 character
    OctalDigit,  // an 8 or a 9 just after an octal number: the reader stops there
};

// What stops a field from holding a number, where a character does.
struct Stopper {
    StopperKind kind;
    std::uint32_t value;     // the code point, the byte or the digit
    std::string_view bytes;  // the character's own bytes
};

struct Field {
    FieldReading reading = FieldReading::NoNumber;
    std::int32_t value = 0;
    std::optional<Stopper> stopper;
};

// The code point whose UTF-8 starts at `at`; nothing where the bytes there
// are no UTF-8 (overlong, a surrogate, cut short), with `length` the bytes taken.
std::optional<std::uint32_t> CharacterAt(std::string_view text, std::size_t at,
                                         std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t following = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t lowest = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        following = 1;
        codePoint = lead & 0x1FU;
        lowest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        following = 2;
        codePoint = lead & 0x0FU;
        lowest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        following = 3;
        codePoint = lead & 0x07U;
        lowest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at <= following) {
        return std::nullopt;
    }
    for (std::size_t next = 1; next <= following; ++next) {
        const auto byte = static_cast<unsigned char>(text[at + next]);
        if ((byte & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6U) | (byte & 0x3FU);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    length = following + 1;
    return codePoint;
}

Stopper StopperAt(std::string_view text, std::size_t at) {
    std::size_t length = 1;
    const std::optional<std::uint32_t> character = CharacterAt(text, at, length);
    if (!character) {
        return Stopper{StopperKind::NotUtf8, static_cast<unsigned char>(text[at]),
                       std::string_view(text.data() + at, 1)};
    }
    return Stopper{StopperKind::Character, *character, std::string_view(text.data() + at, length)};
}

// A field holds a number only when nothing but white space follows it: what
// the console would leave for its next question has nowhere to go here.
Field ReadField(std::string_view text) {
    ByteSpan span{text.data(), text.size(), 0};
    const ByteSource field = BytesOf(span);
    const Answer answer = ReadAnswer(field);
    // The byte that ended the answer has been taken from the span: it lies
    // just before where the span now stands.
    switch (answer.kind) {
        case AnswerKind::NoNumber:
            if (answer.firstByteNotTaken == NoMoreBytes) {
                return Field{FieldReading::NoNumber, 0, std::nullopt};
            }
            return Field{FieldReading::NoNumber, 0, StopperAt(text, span.at - 1)};
        case AnswerKind::Beyond32Bits:
            return Field{FieldReading::Beyond32Bits, 0, std::nullopt};
        case AnswerKind::Number:
            break;
    }
    bool justAfterTheNumber = true;
    for (int c = answer.firstByteNotTaken; c != NoMoreBytes; c = field.next(field.state)) {
        if (!IsAnswerSpace(c)) {
            // Only an octal number stops at these: decimal and hexadecimal
            // take them.
            if (justAfterTheNumber && (c == '8' || c == '9')) {
                return Field{FieldReading::TextAfterNumber, 0,
                             Stopper{StopperKind::OctalDigit, static_cast<std::uint32_t>(c),
                                     std::string_view(text.data() + span.at - 1, 1)}};
            }
            return Field{FieldReading::TextAfterNumber, 0, StopperAt(text, span.at - 1)};
        }
        justAfterTheNumber = false;
    }
    return Field{FieldReading::Number, answer.value, std::nullopt};
}

// Characters that look like nothing, like white space or like a digit or a
// sign, named so that a person learns what a field holds that they cannot see.
struct CharacterName {
    std::uint32_t codePoint = 0;
    Literal name;
};
constexpr CharacterName NamedCharacters[] = {
    {0x0000, "a NUL"},
    {0x0049, "the letter I"},
    {0x004F, "the letter O"},
    {0x006C, "the letter l"},
    {0x006F, "the letter o"},
    {0x00A0, "a no-break space"},
    {0x00AD, "a soft hyphen"},
    {0x1680, "an ogham space mark"},
    {0x180E, "a Mongolian vowel separator"},
    {0x2000, "an en quad"},
    {0x2001, "an em quad"},
    {0x2002, "an en space"},
    {0x2003, "an em space"},
    {0x2004, "a three-per-em space"},
    {0x2005, "a four-per-em space"},
    {0x2006, "a six-per-em space"},
    {0x2007, "a figure space"},
    {0x2008, "a punctuation space"},
    {0x2009, "a thin space"},
    {0x200A, "a hair space"},
    {0x200B, "a zero-width space"},
    {0x200C, "a zero-width non-joiner"},
    {0x200D, "a zero-width joiner"},
    {0x200E, "a left-to-right mark"},
    {0x200F, "a right-to-left mark"},
    {0x2010, "a hyphen"},
    {0x2011, "a non-breaking hyphen"},
    {0x2012, "a figure dash"},
    {0x2013, "an en dash"},
    {0x2014, "an em dash"},
    {0x2028, "a line separator"},
    {0x2029, "a paragraph separator"},
    {0x202A, "a left-to-right embedding"},
    {0x202B, "a right-to-left embedding"},
    {0x202C, "a pop directional formatting"},
    {0x202D, "a left-to-right override"},
    {0x202E, "a right-to-left override"},
    {0x202F, "a narrow no-break space"},
    {0x205F, "a medium mathematical space"},
    {0x2060, "a word joiner"},
    {0x2061, "an invisible function application"},
    {0x2062, "an invisible times"},
    {0x2063, "an invisible separator"},
    {0x2064, "an invisible plus"},
    {0x2066, "a left-to-right isolate"},
    {0x2067, "a right-to-left isolate"},
    {0x2068, "a first strong isolate"},
    {0x2069, "a pop directional isolate"},
    {0x2212, "a minus sign"},
    {0x3000, "an ideographic space"},
    {0xFE63, "a small hyphen-minus"},
    {0xFEFF, "a zero-width no-break space"},
    {0xFF0B, "a full-width plus sign"},
    {0xFF0D, "a full-width hyphen-minus"},
};

consteval bool IsInCodePointOrder(const auto& names) {
    for (std::size_t at = 0; at + 1 < std::size(names); ++at) {
        if (names[at].codePoint >= names[at + 1].codePoint) {
            return false;
        }
    }
    return true;
}
static_assert(IsInCodePointOrder(NamedCharacters));

constexpr std::uint32_t FullWidthZero = 0xFF10;
constexpr std::uint32_t FullWidthNine = 0xFF19;

// A character shown as itself would not be seen, or would change how the
// text around it is laid out: control characters, combining marks,
// formatting and variation selectors.
constexpr bool ShowsAsItself(std::uint32_t codePoint) {
    const auto within = [codePoint](std::uint32_t first, std::uint32_t last) {
        return codePoint >= first && codePoint <= last;
    };
    return !(codePoint < 0x20 || within(0x7F, 0x9F) || within(0x300, 0x36F) ||
             within(0x2000, 0x206F) || within(0xFE00, 0xFE0F) || within(0xFFF0, 0xFFFF) ||
             codePoint >= 0xE0000);
}

// "U+00A0": a code point as Unicode writes it, with at least four digits.
void WriteCodePoint(JsonWriter& json, std::uint32_t codePoint) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    char digits[6] = {};
    std::size_t count = 0;
    for (std::uint32_t rest = codePoint; rest != 0 || count < 4; rest >>= 4U) {
        digits[count++] = hexDigits[rest & 15U];
    }
    std::reverse(digits, digits + count);
    json << "U+" << Escaped{std::string_view(digits, count)};
}

// What a person is told stops a field, after the problem itself; nothing
// for a visible character that says for itself what it is.
void WriteStopper(JsonWriter& json, const Stopper& stopper) {
    if (stopper.kind == StopperKind::OctalDigit) {
        json << ": a leading 0 makes the number octal, and " << Escaped{stopper.bytes}
             << " is not an octal digit";
        return;
    }
    if (stopper.kind == StopperKind::NotUtf8) {
        constexpr std::string_view hexDigits = "0123456789ABCDEF";
        const char byte[2] = {hexDigits[stopper.value >> 4U], hexDigits[stopper.value & 15U]};
        json << ": the byte 0x" << Escaped{std::string_view(byte, 2)}
             << ", which is no UTF-8 character";
        return;
    }
    const std::uint32_t codePoint = stopper.value;
    for (const CharacterName& named : NamedCharacters) {
        if (named.codePoint == codePoint) {
            json << ": " << named.name << ", ";
            WriteCodePoint(json, codePoint);
            return;
        }
    }
    if (codePoint >= FullWidthZero && codePoint <= FullWidthNine) {
        json << ": full-width digits (";
        WriteCodePoint(json, codePoint);
        json << "), which are not the digits 0 to 9";
    } else if ((codePoint < 0x20 && !IsAnswerSpace(static_cast<int>(codePoint))) ||
               codePoint == 0x7F) {
        json << ": a control character, ";
        WriteCodePoint(json, codePoint);
    } else if (codePoint > 0x7F && ShowsAsItself(codePoint)) {
        json << ": the character " << Escaped{stopper.bytes} << ", ";
        WriteCodePoint(json, codePoint);
    } else if (codePoint > 0x7F) {
        json << ": the character ";
        WriteCodePoint(json, codePoint);
    }
}

// The lowest whole MHz whose kHz value reaches `khz`.
constexpr std::int64_t LowestMhzReaching(std::int64_t khz) {
    return (khz + 999) / 1000;
}

// A problem is said in two ways: as a note beside its field ("no number")
// and within a sentence that names the field ("holds no number").
enum class Phrasing : std::uint8_t { Note, Sentence };

void WriteFieldProblem(JsonWriter& json, const Field& field, Phrasing phrasing) {
    const bool note = phrasing == Phrasing::Note;
    switch (field.reading) {
        case FieldReading::NoNumber:
            json << (note ? Literal("no number") : Literal("holds no number"));
            break;
        case FieldReading::Beyond32Bits:
            json << (note ? Literal("beyond 32 bits") : Literal("is beyond 32 bits"));
            break;
        case FieldReading::TextAfterNumber:
            json << (note ? Literal("text after the number")
                          : Literal("has text after the number"));
            break;
        case FieldReading::Number:
            return;
    }
    if (field.stopper) {
        WriteStopper(json, *field.stopper);
    }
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
    for (const FieldNames& names : FieldNamesInOrder) {
        json.TextMember(names.answer, [] {});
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
