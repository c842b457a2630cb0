// Feeds any bytes to the dialogue as its standard input and checks what must
// hold for every input: the three prompts, then exactly one ending, with the
// exit status that belongs to it; and, where the answers can be re-read with
// the C library's strtol, the result that the answers call for.
#include <array>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console_dialogue.h"
#include "dvb_shift.h"

namespace {

constexpr std::string_view Prompts =
    "Enter old dvb shift: Enter max ram freq (MHz): Enter soc speedo: ";
constexpr std::string_view Invalid = "Invalid values!\n";
constexpr std::string_view ResultStart = "New dvb table shift: ";

[[noreturn]] void Fail(const char* what, std::string_view output) {
    std::fprintf(stderr, "broken check: %s\noutput: [%.*s]\n", what,
                 static_cast<int>(output.size()), output.data());
    std::abort();
}

// The answers as strtol reads them, or nothing where its rules and scanf's
// "%i" part ways: "0x" with no hex digit after it is 0 to strtol and no
// number at all to "%i".
struct OracleAnswer {
    bool readable;
    std::int64_t value;
};

std::optional<OracleAnswer> ReadWithStrtol(const char*& text) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 0);
    if (end == text) {
        return OracleAnswer{false, 0};
    }
    // A lone "0" read before an x was a hex prefix with no digit after it.
    // Anything else ending in 0 before an x is left alone too, to be safe.
    if ((*end == 'x' || *end == 'X') && end[-1] == '0' &&
        (end - 1 == text || !std::isdigit(static_cast<unsigned char>(end[-2])) || end[-2] == '0')) {
        return std::nullopt;
    }
    text = end;
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        return OracleAnswer{false, 0};
    }
    return OracleAnswer{true, value};
}

// The lower bound of each band, in kHz, and how a shift changes in it from
// the old table to the new one, for each process id.
struct Band {
    std::int64_t lowestKhz;
    std::int64_t change[3];
};
constexpr Band Bands[] = {
    {204000, {0, 0, 0}},     {1331200, {0, 0, 0}},    {1600000, {0, 0, 0}},
    {1866000, {0, 0, 0}},    {2133000, {0, 0, 0}},    {2400000, {0, 0, 0}},
    {2666000, {-3, -3, -3}}, {2933000, {-6, -6, -6}}, {3200000, {-10, -9, -9}},
};
constexpr std::int64_t BandsEndKhz = 4294967295;

// The new shift the answers call for, or nothing for "Invalid values!".
std::optional<std::int64_t> ExpectedShift(std::int64_t oldShift, std::int64_t mhz,
                                          std::int64_t speedo) {
    const std::int64_t khz = mhz * 1000;
    if (mhz < 0 || khz < Bands[0].lowestKhz || khz >= BandsEndKhz) {
        return std::nullopt;
    }
    std::size_t row = 0;
    while (row + 1 < std::size(Bands) && khz >= Bands[row + 1].lowestKhz) {
        ++row;
    }
    const auto unsignedSpeedo = static_cast<std::uint32_t>(speedo);
    const std::size_t processId = unsignedSpeedo <= 1597 ? 0 : unsignedSpeedo <= 1708 ? 1 : 2;
    if (oldDvbTable[row].voltages[processId] + 25 * oldShift == 0) {
        return std::nullopt;
    }
    const std::int64_t newShift = oldShift + Bands[row].change[processId];
    if (newShift < INT32_MIN || newShift > INT32_MAX) {
        return std::nullopt;
    }
    return newShift;
}

// What the oracle expects: a shift, "Invalid values!" (nothing), or no
// opinion at all where strtol cannot stand in for "%i".
struct Expectation {
    bool known = false;
    std::optional<std::int64_t> shift;
};

Expectation Expect(const char* text) {
    std::int64_t answers[3] = {};
    for (std::int64_t& answer : answers) {
        const std::optional<OracleAnswer> read = ReadWithStrtol(text);
        if (!read) {
            return {false, std::nullopt};
        }
        if (!read->readable) {
            return {true, std::nullopt};
        }
        answer = read->value;
    }
    return {true, ExpectedShift(answers[0], answers[1], answers[2])};
}

void CheckRun(const std::uint8_t* data, std::size_t size) {
    std::string input(data, data + size);
    // fmemopen takes no empty buffer; an empty file stands in for it.
    std::FILE* in = size == 0 ? std::fopen("/dev/null", "r") : fmemopen(input.data(), size, "r");
    // Far more than the longest sound output: writing past it fails, and
    // that failure shows as a broken check below.
    std::array<char, 512> written{};
    std::FILE* out = fmemopen(written.data(), written.size(), "w");
    if (in == nullptr || out == nullptr) {
        std::abort();
    }
    const int status = RunDialogue(in, out);
    const long writtenSize = std::ftell(out);
    std::fclose(in);
    std::fclose(out);
    const std::string_view output(written.data(), static_cast<std::size_t>(writtenSize));

    std::string_view rest = output;
    if (!rest.starts_with(Prompts)) {
        Fail("the three prompts come first", output);
    }
    rest.remove_prefix(Prompts.size());
    std::optional<std::int64_t> printedShift;
    if (rest == Invalid) {
        if (status != ExitNoResult) {
            Fail("\"Invalid values!\" ends with status -1", output);
        }
    } else if (rest.starts_with(ResultStart)) {
        if (status != ExitResultPrinted) {
            Fail("a result ends with status 0", output);
        }
        const std::string number(rest.substr(ResultStart.size()));
        char* end = nullptr;
        const long long value = std::strtoll(number.c_str(), &end, 10);
        const bool startsAsDecimal =
            !number.empty() &&
            (std::isdigit(static_cast<unsigned char>(number[0])) != 0 || number[0] == '-');
        if (!startsAsDecimal || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
            Fail("the result is one 32-bit decimal and nothing after it", output);
        }
        printedShift = value;
    } else {
        Fail("one of the two endings follows the prompts", output);
    }

    // The reader stops at a NUL byte just as strtol does, so the input is
    // handed to strtol as it is, cut at its first NUL.
    const Expectation expected = Expect(input.c_str());
    if (expected.known && expected.shift != printedShift) {
        Fail(expected.shift ? "the result is the old shift plus the band's change"
                            : "answers that give no sound result are invalid",
             output);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckRun(data, size);
    return 0;
}
