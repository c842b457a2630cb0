// What the web page asks of the core: each field's problem, the verdict and
// what lies behind it, the tables as drawn, the records' layout; and, for the
// answers where a form and a console can be compared, the console's verdict.
#include "page_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console_dialogue.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

FieldText TextOf(std::string_view text) {
    return FieldText{text.data(), static_cast<std::uint32_t>(text.size())};
}

PageView Describe(std::string_view oldShift, std::string_view ramFrequency,
                  std::string_view speedo) {
    const PageAnswers answers{TextOf(oldShift), TextOf(ramFrequency), TextOf(speedo)};
    PageView view{};
    DescribeAnswers(&answers, &view);
    return view;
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
        EXPECT_EQ(std::string_view(Describe(c.oldShift, c.ramFrequency, c.speedo).statusLine),
                  c.line)
            << what;
        EXPECT_EQ(ConsoleVerdict(c.oldShift + "\n" + c.ramFrequency + "\n" + c.speedo + "\n"),
                  c.line)
            << what;
    }
}

TEST(DescribeAnswers, EachFieldSaysWhatIsWrongWithIt) {
    struct Case {
        std::string_view ramFrequency;
        std::string_view problem;
    };
    for (const Case& c : {
             Case{"800", ""},
             Case{"  800\t\r\n", ""},
             Case{"", "no number"},
             Case{"   ", "no number"},
             Case{"0x", "no number"},
             Case{"99999999999", "beyond 32 bits"},
             Case{"800 1708", "text after the number"},
             Case{"800MHz", "text after the number"},
             Case{"203", "in no band: the lowest starts at 204 MHz"},
             Case{"-1", "in no band: the lowest starts at 204 MHz"},
             Case{"4294967", ""},
             Case{"4294968", "in no band: above 4294967 MHz its kHz do not fit 32 bits"},
         }) {
        const PageView view = Describe("3", c.ramFrequency, "1708");
        EXPECT_EQ(std::string_view(view.ramFrequencyProblem), c.problem) << c.ramFrequency;
        EXPECT_EQ(std::string_view(view.oldShiftProblem), "") << c.ramFrequency;
        EXPECT_EQ(std::string_view(view.speedoProblem), "") << c.ramFrequency;
    }
    EXPECT_EQ(std::string_view(Describe("3.5", "800", "1708").oldShiftProblem),
              "text after the number");
    EXPECT_EQ(std::string_view(Describe("3", "800", "-").speedoProblem), "no number");
}

TEST(DescribeAnswers, NoVerdictUntilEveryFieldHoldsText) {
    for (const PageView& view : {Describe("", "", ""), Describe("3", "800", ""),
                                 Describe("", "800", "1708"), Describe("abc", "", "1708")}) {
        EXPECT_EQ(view.verdict, VerdictNotYet);
        EXPECT_EQ(std::string_view(view.statusLine), "");
    }
    // White space is text: the console, given it, would say its verdict.
    const PageView view = Describe(" ", "800", "1708");
    EXPECT_EQ(view.verdict, VerdictInvalid);
    EXPECT_EQ(std::string_view(view.statusLine), "Invalid values!");
}

TEST(DescribeAnswers, WhatLiesBehindTheVerdict) {
    struct Case {
        const char* answers[3];
        std::int32_t verdict;
        std::int32_t row;
        std::int32_t processId;
        std::string_view band;
        std::string_view speedoRange;
        std::string_view oldVoltage;
        std::string_view newVoltage;
    };
    for (const Case& c : {
             Case{{"2", "2666", "1600"},
                  VerdictResult,
                  6,
                  1,
                  "row 6: 2666 to 2932 MHz",
                  "1598 to 1708",
                  "800",
                  "800"},
             Case{{"3", "800", "1708"},
                  VerdictResult,
                  0,
                  1,
                  "row 0: 204 to 1331 MHz",
                  "1598 to 1708",
                  "712",
                  "712"},
             Case{{"0", "1332", "0"},
                  VerdictResult,
                  1,
                  0,
                  "row 1: 1332 to 1599 MHz",
                  "0 to 1597",
                  "650",
                  "650"},
             Case{{"-31", "4294967", "-1"},
                  VerdictInvalid,
                  8,
                  2,
                  "row 8: 3200 to 4294967 MHz",
                  "1709 and above, or negative",
                  "0",
                  ""},
             // No band: the speedo's column is still known.
             Case{{"0", "-1", "1800"},
                  VerdictInvalid,
                  -1,
                  2,
                  "",
                  "1709 and above, or negative",
                  "",
                  ""},
             Case{{"0", "100", "0"}, VerdictInvalid, -1, 0, "", "0 to 1597", "", ""},
             // The frequency alone gives the band, before the others are numbers.
             Case{{"x", "2933", ""}, VerdictNotYet, 7, -1, "row 7: 2933 to 3199 MHz", "", "", ""},
         }) {
        const PageView view = Describe(c.answers[0], c.answers[1], c.answers[2]);
        const std::string what =
            std::string(c.answers[0]) + ", " + c.answers[1] + ", " + c.answers[2];
        EXPECT_EQ(view.verdict, c.verdict) << what;
        EXPECT_EQ(view.row, c.row) << what;
        EXPECT_EQ(view.processId, c.processId) << what;
        EXPECT_EQ(std::string_view(view.band), c.band) << what;
        EXPECT_EQ(std::string_view(view.speedoRange), c.speedoRange) << what;
        EXPECT_EQ(std::string_view(view.oldVoltage), c.oldVoltage) << what;
        EXPECT_EQ(std::string_view(view.newVoltage), c.newVoltage) << what;
    }
}

TEST(DescribeAnswers, ExplainsAVerdictTheFieldsCannot) {
    EXPECT_EQ(std::string_view(Describe("-26", "1400", "0").explanation),
              "An old shift of -26 takes the old table's voltage for 1400 MHz and speedo 0 to "
              "exactly 0, which is no voltage to carry over.");
    EXPECT_EQ(std::string_view(Describe("-2147483648", "3200", "0").explanation),
              "An old shift of -2147483648 at 3200 MHz and speedo 0 needs a new shift of "
              "-2147483658, beyond the 32 bits a shift is carried in.");
    for (const PageView& view :
         {Describe("3", "800", "1708"), Describe("3", "100", "1708"), Describe("x", "800", "0")}) {
        EXPECT_EQ(std::string_view(view.explanation), "");
    }
}

TEST(DescribeTableRow, TheBandRowsAsDrawn) {
    PageTableRow row{};
    ASSERT_EQ(DescribeTableRow(0, 0, &row), 1);
    EXPECT_EQ(std::string_view(row.fromMhz), "204");
    EXPECT_EQ(row.voltages[0], 637);
    ASSERT_EQ(DescribeTableRow(0, 1, &row), 1);
    EXPECT_EQ(std::string_view(row.fromMhz), "1331.2");
    ASSERT_EQ(DescribeTableRow(1, 8, &row), 1);
    EXPECT_EQ(std::string_view(row.fromMhz), "3200");
    EXPECT_EQ(row.voltages[0], 1050);
    EXPECT_EQ(row.voltages[2], 1000);
    EXPECT_EQ(DescribeTableRow(0, 9, &row), 0);
    EXPECT_EQ(DescribeTableRow(1, -1, &row), 0);
}

// What the page's script relies on to find a field by its name.
TEST(RecordFields, NameEveryFieldWhereItLies) {
    const RecordField* view = RecordFields(RecordView);
    ASSERT_NE(view, nullptr);
    std::size_t count = 0;
    for (; view[count].kind != KindEnd; ++count) {
    }
    EXPECT_EQ(view[count].offset, sizeof(PageView));
    const auto find = [&](std::string_view name) {
        for (std::size_t at = 0; at < count; ++at) {
            if (name == view[at].name) {
                return view[at];
            }
        }
        return RecordField{};
    };
    EXPECT_EQ(find("statusLine").offset, offsetof(PageView, statusLine));
    EXPECT_EQ(find("statusLine").kind, KindText);
    EXPECT_EQ(find("statusLine").size, sizeof(PageView::statusLine));
    EXPECT_EQ(find("processId").offset, offsetof(PageView, processId));
    EXPECT_EQ(find("processId").kind, KindInt32);
    const RecordField* answers = RecordFields(RecordAnswers);
    EXPECT_EQ(std::string_view(answers[3].name), "ramFrequency.length");
    EXPECT_EQ(answers[3].offset, offsetof(PageAnswers, ramFrequency.length));
    EXPECT_EQ(answers[2].kind, KindAddress);
    EXPECT_EQ(RecordFields(3), nullptr);
}

}  // namespace
