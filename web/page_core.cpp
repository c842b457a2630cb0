#include "page_core.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "answer_reader.h"
#include "dvb_shift.h"

namespace {

// Text written into a fixed array, cut short rather than overrun, and
// always NUL-terminated.
template <std::size_t Size>
class TextOut {
public:
    explicit TextOut(char (&text)[Size]) : text_(text) { text_[0] = '\0'; }

    TextOut& operator<<(std::string_view part) {
        for (const char c : part) {
            if (length_ + 1 < Size) {
                text_[length_++] = c;
            }
        }
        text_[length_] = '\0';
        return *this;
    }

    TextOut& operator<<(std::int64_t value) {
        char digits[DecimalCapacity] = {};
        const char* end = WriteDecimal(value, digits);
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }

private:
    char (&text_)[Size];
    std::size_t length_ = 0;
};

enum class FieldReading : std::uint8_t { Number, NoNumber, Beyond32Bits, TextAfterNumber };

struct Field {
    FieldReading reading;
    std::int32_t value;
};

// A field holds a number only when nothing but white space follows it: what
// the console would leave for its next question has nowhere to go here.
Field ReadField(const FieldText& text) {
    ByteSpan span{text.bytes, text.length, 0};
    const ByteSource field = BytesOf(span);
    const Answer answer = ReadAnswer(field);
    switch (answer.kind) {
        case AnswerKind::NoNumber:
            return Field{FieldReading::NoNumber, 0};
        case AnswerKind::Beyond32Bits:
            return Field{FieldReading::Beyond32Bits, 0};
        case AnswerKind::Number:
            break;
    }
    for (int c = answer.firstByteNotTaken; c != NoMoreBytes; c = field.next(field.state)) {
        if (!IsAnswerSpace(c)) {
            return Field{FieldReading::TextAfterNumber, 0};
        }
    }
    return Field{FieldReading::Number, answer.value};
}

constexpr std::string_view ProblemOf(FieldReading reading) {
    switch (reading) {
        case FieldReading::NoNumber:
            return "no number";
        case FieldReading::Beyond32Bits:
            return "beyond 32 bits";
        case FieldReading::TextAfterNumber:
            return "text after the number";
        case FieldReading::Number:
            break;
    }
    return "";
}

// The lowest whole MHz whose kHz value reaches `khz`.
constexpr std::int64_t LowestMhzReaching(std::uint32_t khz) {
    return (std::int64_t{khz} + 999) / 1000;
}

// The first row's band starts here: answers below it are in no band.
std::int64_t LowestBandMhz() {
    return LowestMhzReaching(oldDvbTable[0].frequency);
}

// The lowest and the highest speedo, as the unsigned value an answer's bits
// make, that select the same process id as `speedo`, found by asking
// GetProcessId itself.
struct SpeedoSpan {
    std::uint32_t lowest;
    std::uint32_t highest;
};
SpeedoSpan SpeedosLike(std::uint32_t speedo) {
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
    SpeedoSpan span{low, 0};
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
    span.highest = low;
    return span;
}

void DescribeSpeedo(std::int32_t speedo, PageView& view) {
    const SpeedoSpan span = SpeedosLike(static_cast<std::uint32_t>(speedo));
    TextOut range(view.speedoRange);
    range << std::int64_t{span.lowest};
    // Past the signed range lie the negative answers, whose bits read as
    // the highest speedos.
    if (span.highest == std::numeric_limits<std::uint32_t>::max()) {
        range << " and above, or negative";
    } else {
        range << " to " << std::int64_t{span.highest};
    }
}

// The band of `row` as the whole MHz it accepts.
void DescribeBand(std::uint32_t row, PageView& view) {
    const std::int64_t highest = std::min<std::int64_t>(
        LowestMhzReaching(oldDvbTable[row + 1].frequency) - 1, MaxRamFrequencyMhz);
    TextOut(view.band) << "row " << std::int64_t{row} << ": "
                       << LowestMhzReaching(oldDvbTable[row].frequency) << " to " << highest
                       << " MHz";
}

// Why three numbers give no result, naming the answers involved.
void Explain(std::int32_t oldShift, std::int32_t ramFrequencyMhz, std::int32_t speedo,
             const ShiftConversion& conversion, PageView& view) {
    TextOut explanation(view.explanation);
    if (conversion.oldVoltage == 0) {
        explanation << "An old shift of " << std::int64_t{oldShift}
                    << " takes the old table's voltage for " << std::int64_t{ramFrequencyMhz}
                    << " MHz and speedo " << std::int64_t{speedo}
                    << " to exactly 0, which is no voltage to carry over.";
        return;
    }
    explanation << "An old shift of " << std::int64_t{oldShift} << " at "
                << std::int64_t{ramFrequencyMhz} << " MHz and speedo " << std::int64_t{speedo}
                << " needs a new shift of " << conversion.exactNewShift
                << ", beyond the 32 bits a shift is carried in.";
}

}  // namespace

extern "C" {

void DescribeAnswers(const PageAnswers* answers, PageView* view) {
    *view = PageView{};
    view->row = -1;
    view->processId = -1;
    const Field oldShift = ReadField(answers->oldShift);
    const Field ramFrequency = ReadField(answers->ramFrequency);
    const Field speedo = ReadField(answers->speedo);
    TextOut(view->oldShiftProblem) << ProblemOf(oldShift.reading);
    TextOut(view->ramFrequencyProblem) << ProblemOf(ramFrequency.reading);
    TextOut(view->speedoProblem) << ProblemOf(speedo.reading);

    if (speedo.reading == FieldReading::Number) {
        view->processId =
            static_cast<std::int32_t>(GetProcessId(static_cast<std::uint32_t>(speedo.value)));
        DescribeSpeedo(speedo.value, *view);
    }
    // The band needs the frequency alone: the old shift and the speedo only
    // choose what is read in it.
    std::optional<ShiftConversion> conversion;
    if (ramFrequency.reading == FieldReading::Number) {
        const bool allNumbers =
            oldShift.reading == FieldReading::Number && speedo.reading == FieldReading::Number;
        const std::int32_t speedoOrFirst =
            speedo.reading == FieldReading::Number ? speedo.value : 0;
        const ShiftConversion found =
            ExplainShift(allNumbers ? oldShift.value : 0, ramFrequency.value, speedoOrFirst);
        if (found.row) {
            view->row = static_cast<std::int32_t>(*found.row);
            DescribeBand(*found.row, *view);
        } else if (ramFrequency.value < LowestBandMhz()) {
            TextOut(view->ramFrequencyProblem)
                << "in no band: the lowest starts at " << LowestBandMhz() << " MHz";
        } else {
            TextOut(view->ramFrequencyProblem)
                << "in no band: above " << std::int64_t{MaxRamFrequencyMhz}
                << " MHz its kHz do not fit 32 bits";
        }
        if (allNumbers) {
            conversion = found;
        }
    }

    const bool everyFieldHoldsText = answers->oldShift.length > 0 &&
                                     answers->ramFrequency.length > 0 && answers->speedo.length > 0;
    if (!everyFieldHoldsText) {
        view->verdict = VerdictNotYet;
        return;
    }
    const std::optional<std::int32_t> newShift =
        conversion ? conversion->newShift : std::optional<std::int32_t>{};
    TextOut(view->statusLine) << MakeResultLine(newShift).text;
    view->verdict = newShift ? VerdictResult : VerdictInvalid;
    if (!conversion || !conversion->row) {
        return;
    }
    TextOut(view->oldVoltage) << conversion->oldVoltage;
    if (newShift) {
        TextOut(view->newVoltage) << conversion->newVoltage;
    } else {
        Explain(oldShift.value, ramFrequency.value, speedo.value, *conversion, *view);
    }
}

std::int32_t DescribeTableRow(std::int32_t table, std::int32_t row, PageTableRow* tableRow) {
    // The end row only closes the last band: it is never drawn.
    if (row < 0 || oldDvbTable[row].frequency == std::numeric_limits<std::uint32_t>::max()) {
        return 0;
    }
    const DvbEntry& entry = (table == 0 ? oldDvbTable : newDvbTable)[row];
    TextOut fromMhz(tableRow->fromMhz);
    fromMhz << std::int64_t{entry.frequency / 1000};
    std::uint32_t fraction = entry.frequency % 1000;
    if (fraction != 0) {
        char decimals[4] = {'.', 0, 0, 0};
        std::size_t length = 1;
        for (std::uint32_t unit = 100; fraction != 0; unit /= 10) {
            decimals[length++] = static_cast<char>('0' + fraction / unit);
            fraction %= unit;
        }
        fromMhz << std::string_view(decimals, length);
    }
    std::copy(entry.voltages.begin(), entry.voltages.end(), tableRow->voltages);
    return 1;
}

}  // extern "C"

namespace {

// The page's script reads the records by these names. Each layout is
// pinned where the script relies on it: the RecordField entries themselves.
static_assert(offsetof(RecordField, offset) == 0 && offsetof(RecordField, kind) == 4 &&
              offsetof(RecordField, size) == 8 && offsetof(RecordField, name) == 12 &&
              sizeof(RecordField) == 32);

template <typename Member>
constexpr std::uint32_t KindOf() {
    if constexpr (std::is_same_v<Member, const char*>) {
        return KindAddress;
    } else if constexpr (std::is_same_v<Member, std::uint32_t>) {
        return KindUint32;
    } else if constexpr (std::is_same_v<std::remove_all_extents_t<Member>, char>) {
        return KindText;
    } else {
        static_assert(std::is_same_v<std::remove_all_extents_t<Member>, std::int32_t>);
        return KindInt32;
    }
}

}  // namespace

namespace {

// A member's name, place, kind and size, written once: what the script
// reads by name cannot drift from the record.
// Only a macro can spell a member's name, and a member path cannot be
// parenthesized.
// NOLINTBEGIN(cppcoreguidelines-macro-usage,bugprone-macro-parentheses)
#define DVB_RECORD_FIELD(Record, member)                                                \
    RecordField {                                                                       \
        static_cast<std::uint32_t>(offsetof(Record, member)),                           \
            KindOf<std::remove_cvref_t<decltype(std::declval<Record&>().member)>>(),    \
            static_cast<std::uint32_t>(sizeof(std::declval<Record&>().member)), #member \
    }

template <typename Record>
constexpr RecordField EndOf() {
    return RecordField{static_cast<std::uint32_t>(sizeof(Record)), KindEnd, 0, ""};
}

constexpr RecordField AnswersFields[] = {
    DVB_RECORD_FIELD(PageAnswers, oldShift.bytes),
    DVB_RECORD_FIELD(PageAnswers, oldShift.length),
    DVB_RECORD_FIELD(PageAnswers, ramFrequency.bytes),
    DVB_RECORD_FIELD(PageAnswers, ramFrequency.length),
    DVB_RECORD_FIELD(PageAnswers, speedo.bytes),
    DVB_RECORD_FIELD(PageAnswers, speedo.length),
    EndOf<PageAnswers>(),
};

constexpr RecordField ViewFields[] = {
    DVB_RECORD_FIELD(PageView, verdict),
    DVB_RECORD_FIELD(PageView, row),
    DVB_RECORD_FIELD(PageView, processId),
    DVB_RECORD_FIELD(PageView, statusLine),
    DVB_RECORD_FIELD(PageView, explanation),
    DVB_RECORD_FIELD(PageView, oldShiftProblem),
    DVB_RECORD_FIELD(PageView, ramFrequencyProblem),
    DVB_RECORD_FIELD(PageView, speedoProblem),
    DVB_RECORD_FIELD(PageView, band),
    DVB_RECORD_FIELD(PageView, speedoRange),
    DVB_RECORD_FIELD(PageView, oldVoltage),
    DVB_RECORD_FIELD(PageView, newVoltage),
    EndOf<PageView>(),
};

constexpr RecordField TableRowFields[] = {
    DVB_RECORD_FIELD(PageTableRow, fromMhz),
    DVB_RECORD_FIELD(PageTableRow, voltages),
    EndOf<PageTableRow>(),
};

#undef DVB_RECORD_FIELD
// NOLINTEND(cppcoreguidelines-macro-usage,bugprone-macro-parentheses)

// Every field lies within its record, in order, with no two overlapping.
template <std::size_t Count>
consteval bool IsWellLaidOut(const RecordField (&fields)[Count]) {
    for (std::size_t at = 0; at + 1 < Count; ++at) {
        if (fields[at].kind == KindEnd ||
            fields[at].offset + fields[at].size > fields[at + 1].offset) {
            return false;
        }
    }
    return fields[Count - 1].kind == KindEnd;
}
static_assert(IsWellLaidOut(AnswersFields));
static_assert(IsWellLaidOut(ViewFields));
static_assert(IsWellLaidOut(TableRowFields));

}  // namespace

extern "C" const RecordField* RecordFields(std::int32_t record) {
    switch (record) {
        case RecordAnswers:
            return AnswersFields;
        case RecordView:
            return ViewFields;
        case RecordTableRow:
            return TableRowFields;
        default:
            return nullptr;
    }
}
