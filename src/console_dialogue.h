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

// The console a dialogue runs on. Once an answer cannot be read, the later
// questions are still shown but no longer read: the run is invalid already,
// and nobody should have to type answers that cannot count.
struct Console {
    std::FILE* in;
    std::FILE* out;
    bool answerFailed;
};

// Shows "<prompt>: " and reads the answer typed after it on the same line.
// The byte that ended the answer stays in the input for the next question.
// Nothing comes back when no number can be read or it lies beyond 32 bits.
std::optional<std::int32_t> PrintAndScan(Console& console, const char* prompt);

// Asks the three questions and writes the result line or "Invalid values!".
// Returns the exit status: ExitResultPrinted only when a result was written.
int RunDialogue(std::FILE* in, std::FILE* out);
