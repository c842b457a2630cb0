#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "console_dialogue.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Windows' C runtime has the POSIX calls too, all but pipe().
int MakePipe(int (&ends)[2]) {
#ifdef _WIN32
    return _pipe(ends, 4096, _O_BINARY);
#else
    return pipe(ends);
#endif
}

// A stream holding `text`, read from its start. A pipe, not a file: it needs
// no shared place on disk, which tests running side by side would fight over
// (and which Windows' tmpfile puts in the drive's root, closed to most users).
struct TextStream {
    explicit TextStream(const char* text) {
        int ends[2] = {-1, -1};
        if (MakePipe(ends) != 0) {
            return;
        }
        // Every text here is far shorter than a pipe holds, so this write
        // cannot wait for a reader.
        const auto length = static_cast<unsigned>(std::strlen(text));
        const bool written = write(ends[1], text, length) == static_cast<int>(length);
        close(ends[1]);
        file = written ? fdopen(ends[0], "rb") : nullptr;
        if (file == nullptr) {
            close(ends[0]);
        }
    }
    ~TextStream() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
    TextStream(TextStream&&) = delete;
    TextStream& operator=(TextStream&&) = delete;

    [[nodiscard]] std::string Rest() const {
        std::string rest;
        for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
            rest.push_back(static_cast<char>(c));
        }
        return rest;
    }

    std::FILE* file = nullptr;
};

struct Case {
    const char* text = "";
    std::optional<std::int32_t> answer;
    const char* left = "";  // what the next question would read
};

void ExpectReads(const Case& c) {
    const TextStream stream(c.text);
    ASSERT_NE(stream.file, nullptr);
    EXPECT_EQ(ReadAnswer(stream.file), c.answer) << "reading \"" << c.text << "\"";
    EXPECT_EQ(stream.Rest(), c.left) << "after \"" << c.text << "\"";
}

TEST(ReadAnswer, NumbersInEachBase) {
    for (const Case& c : {
             Case{"0", 0, ""},
             Case{"42\n", 42, "\n"},
             Case{"+42 ", 42, " "},
             Case{"-42", -42, ""},
             Case{"0x1f", 31, ""},
             Case{"0X1F", 31, ""},
             Case{"-0xA", -10, ""},
             Case{"017", 15, ""},
             Case{"-010", -8, ""},
             Case{"0000000000000000000000000000000000000007", 7, ""},
         }) {
        ExpectReads(c);
    }
}

TEST(ReadAnswer, SkipsLeadingWhiteSpaceOnly) {
    for (const Case& c : {
             Case{" \t\n\r\v\f12", 12, ""},
             Case{"\r\n\r\n5\r\n", 5, "\r\n"},
             Case{"- 5", std::nullopt, " 5"},
             Case{"0x 5", std::nullopt, " 5"},
         }) {
        ExpectReads(c);
    }
}

TEST(ReadAnswer, StopsAtTheFirstCharacterThatCannotContinue) {
    for (const Case& c : {
             Case{"3 800 1708", 3, " 800 1708"},
             Case{"12abc", 12, "abc"},
             Case{"08", 0, "8"},
             Case{"0129", 10, "9"},
             Case{"0x1fg", 31, "g"},
             Case{"3.5", 3, ".5"},
             Case{"1e3", 1, "e3"},
         }) {
        ExpectReads(c);
    }
}

TEST(ReadAnswer, NothingWhereNoNumberStarts) {
    for (const Case& c : {
             Case{"", std::nullopt, ""},
             Case{"   \n", std::nullopt, ""},
             Case{"abc", std::nullopt, "abc"},
             Case{".5", std::nullopt, ".5"},
             Case{"+", std::nullopt, ""},
             Case{"-\n7", std::nullopt, "\n7"},
             Case{"+-1", std::nullopt, "-1"},
             Case{"0x", std::nullopt, ""},
             Case{"0xg", std::nullopt, "g"},
             Case{"-0X\n", std::nullopt, "\n"},
         }) {
        ExpectReads(c);
    }
}

TEST(ReadAnswer, The32BitRangeExactly) {
    for (const Case& c : {
             Case{"2147483647", 2147483647, ""},
             Case{"-2147483648", INT32_MIN, ""},
             Case{"0x7fffffff", 2147483647, ""},
             Case{"-0x80000000", INT32_MIN, ""},
             Case{"017777777777", 2147483647, ""},
             Case{"-020000000000", INT32_MIN, ""},
             Case{"2147483648", std::nullopt, ""},
             Case{"-2147483649", std::nullopt, ""},
             Case{"0x80000000", std::nullopt, ""},
             Case{"020000000000", std::nullopt, ""},
             Case{"4294967296", std::nullopt, ""},
             // Past the range the rest of the number is still consumed, so
             // that it is not read again as the next answer.
             Case{"123456789012345678901234567890 5", std::nullopt, " 5"},
             // Far past 64 bits, where a magnitude that kept growing would
             // have wrapped back into range: 10^64, and 2^64 + 5 in each base.
             Case{"10000000000000000000000000000000000000000000000000000000000000000", std::nullopt,
                  ""},
             Case{"18446744073709551621", std::nullopt, ""},
             Case{"-18446744073709551621", std::nullopt, ""},
             Case{"0x10000000000000005", std::nullopt, ""},
             Case{"-0x10000000000000005", std::nullopt, ""},
             Case{"02000000000000000000005", std::nullopt, ""},
             Case{"-02000000000000000000005", std::nullopt, ""},
         }) {
        ExpectReads(c);
    }
}

}  // namespace
