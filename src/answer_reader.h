// Reading one answer the way scanf's "%i" reads a number, from bytes that
// the caller hands over one at a time: the console from standard input, the
// page from the text of a field, the tests from plain byte strings.
#pragma once

#include <cstddef>
#include <cstdint>

// What a byte source gives once its input has ended.
inline constexpr int NoMoreBytes = -1;

// Where an answer's bytes come from: `next(state)` gives the next byte, 0 to
// 255, or NoMoreBytes once there is none.
struct ByteSource {
    int (*next)(void* state);
    void* state;
};

enum class AnswerKind : std::uint8_t {
    Number,
    NoNumber,      // the input ended, or no number starts where it stands
    Beyond32Bits,  // a number, but outside the signed 32-bit range
};

struct Answer {
    AnswerKind kind;
    std::int32_t value;  // the number when `kind` is Number, else 0
    // The byte that ended the answer, or NoMoreBytes: it is not part of the
    // answer, and whoever reads next must see it first.
    int firstByteNotTaken;
    // The base its digits were read in, 8, 10 or 16, as far as the reader got.
    std::uint32_t base;
};

// Reads one answer: white space skipped, an optional sign, 0x or 0X for
// hexadecimal, a leading 0 for octal, decimal otherwise. Reading stops at
// the first byte that cannot continue the number. A sign or 0x with no digit
// after it is no number; a number beyond 32 bits is read to its last digit,
// so that its rest is never taken for the next answer.
Answer ReadAnswer(ByteSource source);

// The white space skipped before an answer: the C locale's, since the
// program never changes locale.
constexpr bool IsAnswerSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A byte string with an explicit length, walked from its start: a NUL is a
// byte like any other, and the string may be any length.
struct ByteSpan {
    const char* bytes;
    std::size_t length;
    std::size_t at;  // how many bytes have been taken
};

// A source over `span`; it takes the span's bytes from `span.at` on.
ByteSource BytesOf(ByteSpan& span);
