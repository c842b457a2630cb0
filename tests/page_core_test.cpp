// What the web page asks of the core: each field's problem, the verdict and
// what lies behind it, the tables as drawn, each text at its buffer's edge;
// and, for the answers where a form and a console can be compared, the
// console's verdict.
#include "page_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_dialogue.h"
#include "strict_json.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Room far beyond any answer the core writes.
constexpr std::uint32_t AmpleCapacity = 65536;

// The core's answer for three fields, and its members read back as the
// page reads them.
struct PageAnswer {
    std::string json;

    // The member at `path` ("band", "problems.speedo"): a text, a number as
    // written, or "null"; what is amiss where there is none.
    [[nodiscard]] std::string Get(std::string_view path) const {
        const std::optional<nlohmann::json> parsed = ReadJson(json);
        if (!parsed) {
            return "(no JSON)";
        }
        const nlohmann::json* value = &*parsed;
        for (std::size_t from = 0; value != nullptr && from <= path.size();) {
            const std::size_t dot = std::min(path.find('.', from), path.size());
            const auto member = value->find(path.substr(from, dot - from));
            value = value->is_object() && member != value->end() ? &*member : nullptr;
            from = dot + 1;
        }
        if (value == nullptr) {
            return std::string("(no member ").append(path).append(")");
        }
        return value->is_string() ? value->get<std::string>() : value->dump();
    }
};

std::uint32_t AnswerInto(std::string_view oldShift, std::string_view ramFrequency,
                         std::string_view speedo, char* answer, std::uint32_t capacity) {
    const std::string fields = std::string(oldShift).append(ramFrequency).append(speedo);
    return DescribeAnswers(fields.data(), static_cast<std::uint32_t>(oldShift.size()),
                           static_cast<std::uint32_t>(ramFrequency.size()),
                           static_cast<std::uint32_t>(speedo.size()), answer, capacity);
}

PageAnswer Describe(std::string_view oldShift, std::string_view ramFrequency,
                    std::string_view speedo) {
    std::vector<char> answer(AmpleCapacity);
    const std::uint32_t length =
        AnswerInto(oldShift, ramFrequency, speedo, answer.data(), AmpleCapacity);
    return PageAnswer{std::string(answer.data(), length)};
}

// Windows' C runtime has the POSIX calls too, all but pipe().
int MakePipe(int (&ends)[2]) {
#ifdef _WIN32
    return _pipe(ends, 65536, _O_BINARY);
#else
    return pipe(ends);
#endif
}

// The console's last line for `input`, from the dialogue run in-process on
// pipes: the answers in one, what it writes in the other. Every text here is
// far shorter than a pipe holds, so no write waits for a reader.
std::string ConsoleVerdict(const std::string& input) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (MakePipe(in) != 0 || MakePipe(out) != 0) {
        return "no pipe";
    }
    const auto length = static_cast<unsigned>(input.size());
    if (write(in[1], input.data(), length) != static_cast<int>(length)) {
        return "not written";
    }
    close(in[1]);
    std::FILE* answers = fdopen(in[0], "rb");
    std::FILE* console = fdopen(out[1], "wb");
    RunDialogue(answers, console);
    std::fclose(answers);
    std::fclose(console);
    std::string written;
    char buffer[256];
    for (int got = 0; (got = static_cast<int>(read(out[0], buffer, sizeof buffer))) > 0;) {
        written.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    const std::string_view prompts =
        "Enter old dvb shift: Enter max ram freq (MHz): Enter soc speedo: ";
    if (written.rfind(prompts, 0) != 0) {
        return "no prompts: " + written;
    }
    written.erase(0, prompts.size());
    if (!written.empty() && written.back() == '\n') {
        written.pop_back();
    }
    return written;
}

TEST(DescribeAnswers, TheFormAndTheConsoleGiveOneVerdict) {
    struct Case {
        std::string oldShift;
        std::string ramFrequency;
        std::string speedo;
        std::string_view line;
    };
    const std::string_view invalid = "Invalid values!";
    for (const Case& c : {
             Case{"3", "800", "1708", "New dvb table shift: 3"},
             Case{"-0x3", "3200", "1597", "New dvb table shift: -13"},
             Case{"010", "800", "0", "New dvb table shift: 8"},
             Case{"-26", "1332", "0", invalid},
             Case{"0", "203", "0", invalid},
             Case{"0", "-1", "1800", invalid},
             Case{"-2147483648", "3200", "0", invalid},
             Case{"2147483648", "800", "0", invalid},
             Case{"abc", "800", "1708", invalid},
             // A NUL is a byte like any other: no number goes on past it.
             Case{std::string("3\0abc", 5), "800", "1708", invalid},
             Case{"3",
                  std::string("\0"
                              "800",
                              4),
                  "1708", invalid},
             // Fields of any length.
             Case{std::string(4095, '0') + "3", "2933", "1708", "New dvb table shift: -3"},
             Case{"3" + std::string(5000, ' '), "2933", "1708", "New dvb table shift: -3"},
             Case{std::string(9000, ' ') + "3", "2933", "1708", "New dvb table shift: -3"},
         }) {
        // GCC 12 sees a false overlap in "..." + std::string; append instead.
        std::string what;
        what.append(c.oldShift, 0, 12).append(", ").append(c.ramFrequency).append(", ");
        what.append(c.speedo);
        EXPECT_EQ(Describe(c.oldShift, c.ramFrequency, c.speedo).Get("statusLine"), c.line) << what;
        EXPECT_EQ(ConsoleVerdict(c.oldShift + "\n" + c.ramFrequency + "\n" + c.speedo + "\n"),
                  c.line)
            << what;
    }
}

// The problem of a field with more after its number: what follows, quoted.
std::string WholeAnswer(std::string_view quoted) {
    return std::string("text after the number: \u201C")
        .append(quoted)
        .append("\u201D; a field takes one whole answer, its number alone");
}

// The answer as the page receives it, member by member.
TEST(DescribeAnswers, WholeAnswers) {
    struct Case {
        const char* answers[3];
        std::string_view json;
    };
    // clang-format off
    for (const Case& c : {
        Case{{"3", "2933", "1708"},
             R"({"verdict":"result","statusLine":"New dvb table shift: -3","newShift":-3,)"
             R"("problems":{"oldShift":"","ramFrequency":"","speedo":""},)"
             R"("readings":{"oldShift":"","ramFrequency":"","speedo":""},)"
             R"("spoken":"New dvb table shift: -3","explanation":"",)"
             R"("band":"2933 to 3199 MHz","speedoRange":"1598 to 1708","row":7,"processId":1,)"
             R"("oldVoltage":850,"newVoltage":850,)"
             "\"oldSum\":\"775 + 3 \u00D7 25 = 850\",\"newSum\":\"925 \u2212 3 \u00D7 25 = 850\"}"},
        Case{{"3", "100", "1708"},
             R"({"verdict":"invalid","statusLine":"Invalid values!","newShift":null,)"
             R"("problems":{"oldShift":"","ramFrequency":"in no band: the lowest starts at 204 MHz","speedo":""},)"
             R"("readings":{"oldShift":"","ramFrequency":"","speedo":""},)"
             R"("spoken":"Invalid values! The max ram freq is in no band: the lowest starts at 204 MHz.",)"
             R"("explanation":"","band":"","speedoRange":"1598 to 1708","row":null,"processId":1,)"
             R"("oldVoltage":null,"newVoltage":null,"oldSum":"","newSum":""})"},
        Case{{"-26", "1400", "0"},
             R"({"verdict":"invalid","statusLine":"Invalid values!","newShift":null,)"
             R"("problems":{"oldShift":"","ramFrequency":"","speedo":""},)"
             R"("readings":{"oldShift":"","ramFrequency":"","speedo":""},)"
             R"("spoken":"Invalid values! An old shift of -26 takes the old table's voltage for 1400 MHz )"
             R"(and speedo 0 to exactly 0, which is no voltage to carry over.",)"
             R"("explanation":"An old shift of -26 takes the old table's voltage for 1400 MHz )"
             R"(and speedo 0 to exactly 0, which is no voltage to carry over.",)"
             R"("band":"1332 to 1599 MHz","speedoRange":"0 to 1597","row":1,"processId":0,)"
             "\"oldVoltage\":0,\"newVoltage\":null,\"oldSum\":\"650 \u2212 26 \u00D7 25 = 0\",\"newSum\":\"\"}"},
        Case{{"", "x", "1708"},
             R"({"verdict":"none","statusLine":"","newShift":null,)"
             R"("problems":{"oldShift":"no number","ramFrequency":"no number","speedo":""},)"
             R"("readings":{"oldShift":"","ramFrequency":"","speedo":""},)"
             R"("spoken":"","explanation":"","band":"","speedoRange":"1598 to 1708","row":null,)"
             R"("processId":1,"oldVoltage":null,"newVoltage":null,"oldSum":"","newSum":""})"},
    }) {
        // clang-format on
        EXPECT_EQ(Describe(c.answers[0], c.answers[1], c.answers[2]).json, c.json);
    }
}

// Whatever follows a number, the answer parses, and each field's problem
// is its own.
TEST(DescribeAnswers, ParsesWhateverAFieldHolds) {
    const std::string awkward = std::string(" \"\\\u2028\x01", 7);
    const PageAnswer answer = Describe("3" + awkward, "800" + awkward, "1708" + awkward);
    ASSERT_TRUE(ReadJson(answer.json).has_value()) << answer.json;
    for (const char* field : {"problems.oldShift", "problems.ramFrequency", "problems.speedo"}) {
        EXPECT_EQ(answer.Get(field), WholeAnswer("\"\\")) << answer.json;
    }
    EXPECT_EQ(answer.Get("verdict"), "invalid");
}

TEST(DescribeAnswers, EachFieldSaysWhatIsWrongWithIt) {
    struct Case {
        std::string_view ramFrequency;
        std::string problem;
    };
    for (const Case& c : {
             Case{"800", ""},
             Case{"  800\t\r\n", ""},
             Case{"", "no number"},
             Case{"   ", "no number"},
             Case{"0x", "no number"},
             Case{"99999999999", "beyond 32 bits"},
             Case{"800 1708", WholeAnswer("1708")},
             Case{"800MHz", WholeAnswer("MHz")},
             Case{"203", "in no band: the lowest starts at 204 MHz"},
             Case{"-1", "in no band: the lowest starts at 204 MHz"},
             Case{"4294967", ""},
             Case{"4294968", "in no band: above 4294967 MHz its kHz do not fit 32 bits"},
         }) {
        const PageAnswer answer = Describe("3", c.ramFrequency, "1708");
        EXPECT_EQ(answer.Get("problems.ramFrequency"), c.problem) << c.ramFrequency;
        EXPECT_EQ(answer.Get("problems.oldShift"), "") << c.ramFrequency;
        EXPECT_EQ(answer.Get("problems.speedo"), "") << c.ramFrequency;
    }
    EXPECT_EQ(Describe("3.5", "800", "1708").Get("problems.oldShift"), WholeAnswer(".5"));
    EXPECT_EQ(Describe("3", "800", "-").Get("problems.speedo"), "no number");
}

// A character cut short at a field's end is not completed from the bytes of
// the field after it.
TEST(DescribeAnswers, EachFieldIsReadByItself) {
    EXPECT_EQ(Describe("3\xC3",
                       "\xA9"
                       "800",
                       "1708")
                  .Get("problems.oldShift"),
              "text after the number: the byte 0xC3, which is no UTF-8 character");
}

TEST(DescribeAnswers, NoVerdictUntilEveryFieldHoldsText) {
    for (const PageAnswer& answer : {Describe("", "", ""), Describe("3", "800", ""),
                                     Describe("", "800", "1708"), Describe("abc", "", "1708")}) {
        EXPECT_EQ(answer.Get("verdict"), "none") << answer.json;
        EXPECT_EQ(answer.Get("statusLine"), "") << answer.json;
    }
    // White space is text: the console, given it, would say its verdict.
    const PageAnswer answer = Describe(" ", "800", "1708");
    EXPECT_EQ(answer.Get("verdict"), "invalid");
    EXPECT_EQ(answer.Get("statusLine"), "Invalid values!");
}

TEST(DescribeAnswers, WhatLiesBehindTheVerdict) {
    struct Case {
        const char* answers[3];
        std::string_view verdict, row, processId, band, speedoRange, oldVoltage, newVoltage;
    };
    // clang-format off
    for (const Case& c : {
        Case{{"2", "2666", "1600"}, "result", "6", "1", "2666 to 2932 MHz", "1598 to 1708", "800", "800"},
        Case{{"3", "800", "1708"}, "result", "0", "1", "204 to 1331 MHz", "1598 to 1708", "712", "712"},
        Case{{"0", "1332", "0"}, "result", "1", "0", "1332 to 1599 MHz", "0 to 1597", "650", "650"},
        Case{{"-31", "4294967", "-1"}, "invalid", "8", "2", "3200 to 4294967 MHz", "1709 and above, or negative", "0", "null"},
        // No band: the speedo's column is still known.
        Case{{"0", "-1", "1800"}, "invalid", "null", "2", "", "1709 and above, or negative", "null", "null"},
        Case{{"0", "100", "0"}, "invalid", "null", "0", "", "0 to 1597", "null", "null"},
        // The frequency alone gives the band, before the others are numbers.
        Case{{"x", "2933", ""}, "none", "7", "null", "2933 to 3199 MHz", "", "null", "null"},
    }) {
        // clang-format on
        const PageAnswer answer = Describe(c.answers[0], c.answers[1], c.answers[2]);
        EXPECT_EQ(answer.Get("verdict"), c.verdict) << answer.json;
        EXPECT_EQ(answer.Get("row"), c.row) << answer.json;
        EXPECT_EQ(answer.Get("processId"), c.processId) << answer.json;
        EXPECT_EQ(answer.Get("band"), c.band) << answer.json;
        EXPECT_EQ(answer.Get("speedoRange"), c.speedoRange) << answer.json;
        EXPECT_EQ(answer.Get("oldVoltage"), c.oldVoltage) << answer.json;
        EXPECT_EQ(answer.Get("newVoltage"), c.newVoltage) << answer.json;
    }
}

// A voltage below 0 in a sum carries the minus sign, as its shift does.
TEST(DescribeAnswers, NegativeVoltageInASum) {
    EXPECT_EQ(Describe("-27", "1400", "0").Get("oldSum"), "650 \u2212 27 \u00D7 25 = \u221225");
}

TEST(DescribeAnswers, ExplainsAVerdictTheFieldsCannot) {
    EXPECT_EQ(Describe("-26", "1400", "0").Get("explanation"),
              "An old shift of -26 takes the old table's voltage for 1400 MHz and speedo 0 to "
              "exactly 0, which is no voltage to carry over.");
    EXPECT_EQ(Describe("-2147483648", "3200", "0").Get("explanation"),
              "An old shift of -2147483648 at 3200 MHz and speedo 0 needs a new shift of "
              "-2147483658, beyond the 32 bits a shift is carried in.");
    for (const PageAnswer& answer :
         {Describe("3", "800", "1708"), Describe("3", "100", "1708"), Describe("x", "800", "0")}) {
        EXPECT_EQ(answer.Get("explanation"), "") << answer.json;
    }
}

TEST(DescribeTables, TheBandRowsAsDrawn) {
    std::vector<char> buffer(AmpleCapacity);
    const std::string tables(buffer.data(), DescribeTables(buffer.data(), AmpleCapacity));
    EXPECT_EQ(tables.rfind(R"({"oldTable":[{"fromMhz":"204","voltages":[637,637,637]},)"
                           R"({"fromMhz":"1331.2","voltages":[650,637,637]},)",
                           0),
              0U)
        << tables;
    EXPECT_NE(tables.find(R"({"fromMhz":"3200","voltages":[800,800,775]}],"newTable":[)"),
              std::string::npos)
        << tables;
    EXPECT_TRUE(tables.ends_with(R"({"fromMhz":"3200","voltages":[1050,1025,1000]}]})")) << tables;
    // Nine band rows in each table; the end row is never drawn.
    std::size_t rows = 0;
    for (std::size_t at = tables.find("fromMhz"); at != std::string::npos;
         at = tables.find("fromMhz", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(rows, 18U);
}

// A writer of a text, `capacity` bytes at `out`, like the core's two.
using TextWriter = std::uint32_t (*)(char* out, std::uint32_t capacity);

std::uint32_t LongestAnswerInto(char* out, std::uint32_t capacity) {
    return AnswerInto("-2147483648", "3200", "0", out, capacity);
}

// A text that fills its buffer exactly is whole; one byte more is an error,
// never a text cut short, and nothing is written past the buffer.
TEST(PageCoreTexts, FitTheirBufferExactlyOrAreAnError) {
    for (const TextWriter write : {TextWriter{LongestAnswerInto}, TextWriter{DescribeTables}}) {
        std::vector<char> ample(AmpleCapacity);
        const std::uint32_t length = write(ample.data(), AmpleCapacity);
        ASSERT_GT(length, 0U);
        const std::string text(ample.data(), length);
        const char guard = '#';
        std::vector<char> exact(length + 1, guard);
        EXPECT_EQ(write(exact.data(), length), length) << text;
        EXPECT_EQ(std::string(exact.data(), length), text);
        EXPECT_EQ(exact.back(), guard) << text;
        std::vector<char> shortByOne(length, guard);
        EXPECT_EQ(write(shortByOne.data(), length - 1), 0U) << text;
        EXPECT_EQ(shortByOne.back(), guard) << text;
    }
}

}  // namespace
