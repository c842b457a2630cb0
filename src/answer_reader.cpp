// Reading one answer as "%i" does, and byte sources over a span of bytes.
#include "answer_reader.h"

namespace {

// The value of a digit in any base up to 16; 16 for a byte that is none.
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

int NextByteOfSpan(void* state) {
    ByteSpan& span = *static_cast<ByteSpan*>(state);
    if (span.at >= span.length) {
        return NoMoreBytes;
    }
    return static_cast<unsigned char>(span.bytes[span.at++]);
}

}  // namespace

ByteSource BytesOf(ByteSpan& span) {
    return ByteSource{NextByteOfSpan, &span};
}

Answer ReadAnswer(ByteSource source) {
    int c = source.next(source.state);
    while (IsAnswerSpace(c)) {
        c = source.next(source.state);
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = source.next(source.state);
    }
    std::uint32_t base = 10;
    bool digitRead = false;
    if (c == '0') {
        digitRead = true;
        base = 8;
        c = source.next(source.state);
        if (c == 'x' || c == 'X') {
            // "0x" alone is no number: a hex digit must follow.
            digitRead = false;
            base = 16;
            c = source.next(source.state);
        }
    }
    // The magnitude stops growing once past the range; the digits after
    // that are still taken, so that one answer never turns into two.
    const std::uint64_t largestMagnitude =
        negative ? std::uint64_t{1} << 31U : (std::uint64_t{1} << 31U) - 1;
    std::uint64_t magnitude = 0;
    bool beyondRange = false;
    for (std::uint32_t digit = DigitValue(c); digit < base; digit = DigitValue(c)) {
        digitRead = true;
        if (!beyondRange) {
            magnitude = magnitude * base + digit;
            beyondRange = magnitude > largestMagnitude;
        }
        c = source.next(source.state);
    }
    if (!digitRead) {
        return Answer{AnswerKind::NoNumber, 0, c, base};
    }
    if (beyondRange) {
        return Answer{AnswerKind::Beyond32Bits, 0, c, base};
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return Answer{AnswerKind::Number, static_cast<std::int32_t>(negative ? -value : value), c,
                  base};
}
