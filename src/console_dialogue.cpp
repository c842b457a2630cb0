#include "console_dialogue.h"

#include <cerrno>
#include <limits>

#include "dvb_shift.h"

// Waiting for input needs a system that can deliver it meanwhile. A page's
// only thread would wait for ever: there, "nothing yet" is the end.
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <poll.h>
#endif

namespace {

// The value of a digit in any base up to 16; 16 for a character that is none.
constexpr std::uint32_t DigitValue(int c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return 16;
}

// The highest frequency answer whose kHz value still fits 32 bits.
constexpr std::int32_t MaxRamFrequencyMhz =
    static_cast<std::int32_t>(std::numeric_limits<std::uint32_t>::max() / 1000);

// No table row has this number, so it shows that no row was found.
constexpr std::uint32_t NoRow = 32;

// The next byte of an answer, or EOF at the real end of input or on a read
// error. A standard input inherited in non-blocking mode reports "nothing
// yet" as an error; the answers may still be on their way, so it is waited
// for instead of being taken for the end.
int ReadByte(std::FILE* in) {
    int c = std::getc(in);
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
    while (c == EOF && std::ferror(in) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        std::clearerr(in);
        pollfd ready{fileno(in), POLLIN, 0};
        if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
            break;
        }
        c = std::getc(in);
    }
#endif
    return c;
}

}  // namespace

std::optional<std::int32_t> ReadAnswer(std::FILE* in) {
    bool beyondRange = false;
    return ReadAnswer(in, beyondRange);
}

std::optional<std::int32_t> ReadAnswer(std::FILE* in, bool& beyondRange) {
    int c = ReadByte(in);
    while (IsAnswerSpace(c)) {
        c = ReadByte(in);
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = ReadByte(in);
    }
    std::uint32_t base = 10;
    bool digitRead = false;
    if (c == '0') {
        digitRead = true;
        base = 8;
        c = ReadByte(in);
        if (c == 'x' || c == 'X') {
            // "0x" alone is no number: a hex digit must follow.
            digitRead = false;
            base = 16;
            c = ReadByte(in);
        }
    }
    // The magnitude stops growing once past the range; the digits after
    // that are still consumed, so that one answer never turns into two.
    const std::uint64_t largestMagnitude =
        negative ? std::uint64_t{1} << 31U : (std::uint64_t{1} << 31U) - 1;
    std::uint64_t magnitude = 0;
    bool outOfRange = false;
    for (std::uint32_t digit = DigitValue(c); digit < base; digit = DigitValue(c)) {
        digitRead = true;
        if (!outOfRange) {
            magnitude = magnitude * base + digit;
            outOfRange = magnitude > largestMagnitude;
        }
        c = ReadByte(in);
    }
    if (c != EOF) {
        std::ungetc(c, in);
    }
    beyondRange = outOfRange;
    if (!digitRead || outOfRange) {
        return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int32_t> PrintAndScan(Console& console, const char* prompt) {
    std::fprintf(console.out, "%s: ", prompt);
    // Shown before the answer is awaited, whatever buffering the output has.
    std::fflush(console.out);
    if (console.answerFailed) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> answer = ReadAnswer(console.in);
    console.answerFailed = !answer;
    return answer;
}

ShiftConversion ExplainShift(std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                             std::int32_t speedo) {
    ShiftConversion conversion;
    conversion.processId = GetProcessId(static_cast<std::uint32_t>(speedo));
    if (ramFrequencyMhz < 0 || ramFrequencyMhz > MaxRamFrequencyMhz) {
        return conversion;
    }
    const std::uint32_t frequency = static_cast<std::uint32_t>(ramFrequencyMhz) * 1000U;
    std::uint32_t index = NoRow;
    const std::int64_t voltage =
        GetVoltageAndIndex(oldShift, frequency, conversion.processId, oldDvbTable, index);
    if (index == NoRow) {
        return conversion;
    }
    conversion.row = index;
    conversion.oldVoltage = voltage;
    if (voltage == 0) {
        return conversion;
    }
    const std::int64_t newShift = GetShift(voltage, conversion.processId, newDvbTable, index);
    if (newShift >= std::numeric_limits<std::int32_t>::min() &&
        newShift <= std::numeric_limits<std::int32_t>::max()) {
        conversion.newShift = static_cast<std::int32_t>(newShift);
    }
    return conversion;
}

std::optional<std::int32_t> ConvertShift(std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                                         std::int32_t speedo) {
    return ExplainShift(oldShift, ramFrequencyMhz, speedo).newShift;
}

int RunDialogue(std::FILE* in, std::FILE* out) {
    Console console{in, out, false};
    const std::optional<std::int32_t> oldShift = PrintAndScan(console, "Enter old dvb shift");
    const std::optional<std::int32_t> ramFrequencyMhz =
        PrintAndScan(console, "Enter max ram freq (MHz)");
    const std::optional<std::int32_t> speedo = PrintAndScan(console, "Enter soc speedo");

    std::optional<std::int32_t> newShift;
    if (oldShift && ramFrequencyMhz && speedo) {
        newShift = ConvertShift(*oldShift, *ramFrequencyMhz, *speedo);
    }
    if (newShift) {
        std::fprintf(out, ResultFormat, *newShift);
    } else {
        std::fputs(InvalidValues, out);
        std::fputc('\n', out);
    }
    // A result nobody received must not be reported as one.
    const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
    return newShift && written ? ExitResultPrinted : ExitNoResult;
}
