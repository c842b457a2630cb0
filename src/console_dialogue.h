// The whole console dialogue: three questions, one conversion, one line of
// result. It runs over any pair of streams, so that tests and the fuzzer can
// drive it in-process; the program's `main` runs it on stdin and stdout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

inline constexpr int ExitResultPrinted = 0;
// Returned for "Invalid values!" and for a result that could not be written.
inline constexpr int ExitNoResult = -1;

// Reads one answer the way scanf's "%i" does: white space skipped, an
// optional sign, 0x or 0X for hexadecimal, a leading 0 for octal, decimal
// otherwise. Reading stops at the first character that cannot continue the
// number, which is left in the stream for the next question. Nothing comes
// back when no number starts there (end of input, other text, a sign or 0x
// with no digit after it) or when it lies beyond the signed 32-bit range.
std::optional<std::int32_t> ReadAnswer(std::FILE* in);

// The same, and on nothing, why: `beyondRange` is set when a number was
// there but lies outside the signed 32-bit range, cleared otherwise.
std::optional<std::int32_t> ReadAnswer(std::FILE* in, bool& beyondRange);

// The white space the reader skips before an answer: the C locale's, since
// the program never changes locale.
constexpr bool IsAnswerSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The two endings of a dialogue: the result line (no line end follows it)
// and the line that stands for every answer without a sound result.
inline constexpr const char* ResultFormat = "New dvb table shift: %d";
inline constexpr const char* InvalidValues = "Invalid values!";

// The console a dialogue runs on. Once an answer cannot be read, the later
// questions are still shown but no longer read: the run is invalid already,
// and nobody should have to type answers that cannot count.
struct Console {
    std::FILE* in;
    std::FILE* out;
    bool answerFailed;
};

// Shows "<prompt>: " and reads the answer typed after it on the same line.
std::optional<std::int32_t> PrintAndScan(Console& console, const char* prompt);

// A conversion and what lies behind it: the process id the speedo selects,
// the old table's row whose band holds the frequency (if one does) with the
// old shift's voltage on it, and the new shift, which is nothing when the
// answers give no sound result: a frequency in no band or beyond 32 bits of
// kHz, a target voltage of exactly 0, or a new shift outside the signed
// 32-bit range.
struct ShiftConversion {
    std::uint32_t processId = 0;
    std::optional<std::uint32_t> row;
    std::int64_t oldVoltage = 0;
    std::optional<std::int32_t> newShift;
};
ShiftConversion ExplainShift(std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                             std::int32_t speedo);

// The new shift for the three answers alone: ExplainShift's newShift.
std::optional<std::int32_t> ConvertShift(std::int32_t oldShift, std::int32_t ramFrequencyMhz,
                                         std::int32_t speedo);

// Asks the three questions and writes the result line or "Invalid values!".
// Returns the exit status: ExitResultPrinted only when a result was written.
int RunDialogue(std::FILE* in, std::FILE* out);
