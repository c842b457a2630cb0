// The answer reader on plain byte strings, every byte value before an answer among them.
#include "answer_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Reading {
    Answer answer;
    std::string left;  // what the next question would read: the byte not taken, then the rest
};

Reading Read(std::string_view text) {
    ByteSpan span{text.data(), text.size(), 0};
    const Answer answer = ReadAnswer(BytesOf(span));
    std::string left;
    if (answer.firstByteNotTaken != NoMoreBytes) {
        left.push_back(static_cast<char>(answer.firstByteNotTaken));
    }
    left.append(text.substr(span.at));
    return Reading{answer, left};
}

struct Case {
    std::string_view text;
    AnswerKind kind;
    std::int32_t value;
    std::string_view left;
};

void ExpectReads(const Case& c) {
    const Reading reading = Read(c.text);
    EXPECT_EQ(reading.answer.kind, c.kind) << "reading \"" << c.text << "\"";
    EXPECT_EQ(reading.answer.value, c.value) << "reading \"" << c.text << "\"";
    EXPECT_EQ(reading.left, c.left) << "after \"" << c.text << "\"";
}

constexpr AnswerKind Number = AnswerKind::Number;
constexpr AnswerKind NoNumber = AnswerKind::NoNumber;
constexpr AnswerKind Beyond = AnswerKind::Beyond32Bits;

TEST(ReadAnswer, NumbersInEachBase) {
    for (const Case& c : {
             Case{"0", Number, 0, ""},
             Case{"42\n", Number, 42, "\n"},
             Case{"+42 ", Number, 42, " "},
             Case{"-42", Number, -42, ""},
             Case{"0x1f", Number, 31, ""},
             Case{"0X1F", Number, 31, ""},
             Case{"-0xA", Number, -10, ""},
             Case{"017", Number, 15, ""},
             Case{"-010", Number, -8, ""},
             Case{"0000000000000000000000000000000000000007", Number, 7, ""},
         }) {
        ExpectReads(c);
    }
}

// Every byte value, before a number: exactly the C locale's six white-space
// bytes are skipped, and every other byte that cannot start a number ends
// the answer with nothing read, left for the next question.
TEST(ReadAnswer, SkipsExactlyTheSixWhiteSpaceBytes) {
    const std::string_view whiteSpace = " \t\n\v\f\r";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const std::string text = std::string(1, c) + "7";
        const Reading reading = Read(text);
        if (whiteSpace.find(c) != std::string_view::npos) {
            EXPECT_EQ(reading.answer.kind, Number) << "byte " << byte;
            EXPECT_EQ(reading.answer.value, 7) << "byte " << byte;
            EXPECT_EQ(reading.left, "") << "byte " << byte;
        } else if (std::isdigit(byte) != 0) {
            EXPECT_EQ(reading.answer.kind, Number) << "byte " << byte;
        } else if (c == '+' || c == '-') {
            EXPECT_EQ(reading.answer.value, c == '-' ? -7 : 7) << "byte " << byte;
        } else {
            EXPECT_EQ(reading.answer.kind, NoNumber) << "byte " << byte;
            EXPECT_EQ(reading.left, text) << "byte " << byte;
        }
    }
}

TEST(ReadAnswer, SignsAndPrefixesNeedTheirDigitAtOnce) {
    for (const Case& c : {
             Case{" \t\n\r\v\f12", Number, 12, ""},
             Case{"\r\n\r\n5\r\n", Number, 5, "\r\n"},
             Case{"- 5", NoNumber, 0, " 5"},
             Case{"0x 5", NoNumber, 0, " 5"},
         }) {
        ExpectReads(c);
    }
}

TEST(ReadAnswer, StopsAtTheFirstByteThatCannotContinue) {
    for (const Case& c : {
             Case{"3 800 1708", Number, 3, " 800 1708"},
             Case{"12abc", Number, 12, "abc"},
             Case{"08", Number, 0, "8"},
             Case{"0129", Number, 10, "9"},
             Case{"0x1fg", Number, 31, "g"},
             Case{"3.5", Number, 3, ".5"},
             Case{"1e3", Number, 1, "e3"},
             Case{std::string_view("3\0abc", 5), Number, 3, std::string_view("\0abc", 4)},
         }) {
        ExpectReads(c);
    }
}

TEST(ReadAnswer, NothingWhereNoNumberStarts) {
    for (const Case& c : {
             Case{"", NoNumber, 0, ""},
             Case{"   \n", NoNumber, 0, ""},
             Case{"abc", NoNumber, 0, "abc"},
             Case{".5", NoNumber, 0, ".5"},
             Case{"+", NoNumber, 0, ""},
             Case{"-\n7", NoNumber, 0, "\n7"},
             Case{"+-1", NoNumber, 0, "-1"},
             Case{"0x", NoNumber, 0, ""},
             Case{"0xg", NoNumber, 0, "g"},
             Case{"-0X\n", NoNumber, 0, "\n"},
             Case{std::string_view("\0"
                                   "3",
                                   2),
                  NoNumber, 0,
                  std::string_view("\0"
                                   "3",
                                   2)},
         }) {
        ExpectReads(c);
    }
}

TEST(ReadAnswer, The32BitRangeExactly) {
    for (const Case& c : {
             Case{"2147483647", Number, 2147483647, ""},
             Case{"-2147483648", Number, INT32_MIN, ""},
             Case{"0x7fffffff", Number, 2147483647, ""},
             Case{"-0x80000000", Number, INT32_MIN, ""},
             Case{"017777777777", Number, 2147483647, ""},
             Case{"-020000000000", Number, INT32_MIN, ""},
             Case{"2147483648", Beyond, 0, ""},
             Case{"-2147483649", Beyond, 0, ""},
             Case{"0x80000000", Beyond, 0, ""},
             Case{"020000000000", Beyond, 0, ""},
             Case{"4294967296", Beyond, 0, ""},
             // Past the range the rest of the number is still taken, so
             // that it is not read again as the next answer.
             Case{"123456789012345678901234567890 5", Beyond, 0, " 5"},
             // Far past 64 bits, where a magnitude that kept growing would
             // have wrapped back into range: 10^64, and 2^64 + 5 in each base.
             Case{"10000000000000000000000000000000000000000000000000000000000000000", Beyond, 0,
                  ""},
             Case{"18446744073709551621", Beyond, 0, ""},
             Case{"-18446744073709551621", Beyond, 0, ""},
             Case{"0x10000000000000005", Beyond, 0, ""},
             Case{"-0x10000000000000005", Beyond, 0, ""},
             Case{"02000000000000000000005", Beyond, 0, ""},
             Case{"-02000000000000000000005", Beyond, 0, ""},
         }) {
        ExpectReads(c);
    }
}

// A byte string of any length, white space or digits, is read to its end.
TEST(ReadAnswer, LongAnswersAreReadWhole) {
    const std::string zeros = std::string(4095, '0') + "3";
    ExpectReads(Case{zeros, Number, 3, ""});
    const std::string spaces = std::string(5000, ' ') + "-12" + std::string(5000, ' ');
    const Reading reading = Read(spaces);
    EXPECT_EQ(reading.answer.value, -12);
    EXPECT_EQ(reading.left, std::string(5000, ' '));
}

}  // namespace
