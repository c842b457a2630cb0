// The whole console dialogue: three questions, one conversion, one line of
// result. It runs over any pair of streams, so that tests and the fuzzer can
// drive it in-process; the program's `main` runs it on stdin and stdout.
#pragma once

#include <cstdio>

inline constexpr int ExitResultPrinted = 0;
// Returned for "Invalid values!" and for a result that could not be written.
inline constexpr int ExitNoResult = -1;

// Asks the three questions and writes the result line or "Invalid values!".
// Returns the exit status: ExitResultPrinted only when a result was written.
int RunDialogue(std::FILE* in, std::FILE* out);
