// Feeds any bytes to the page's core as its three fields and checks what
// must hold for every answer: it fits the page's buffer, and one byte less
// is an error with nothing written past it; it is JSON; each field's texts
// name only characters that field holds, each as what it is; and where the
// console would read the same three answers from the fields one to a line,
// the answer carries the console's verdict.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "answer_reader.h"
#include "console_dialogue.h"
#include "page_core.h"
#include "strict_json.h"

namespace {

// The room web/core.js gives the answer.
constexpr std::uint32_t PageAnswerCapacity = 4096;

constexpr std::array<std::string_view, 3> FieldNames = {"oldShift", "ramFrequency", "speedo"};

[[noreturn]] void Fail(const char* what, std::string_view answer) {
    std::fprintf(stderr, "broken check: %s\nanswer: [%.*s]\n", what,
                 static_cast<int>(answer.size()), answer.data());
    std::abort();
}

// The answer written into a buffer of exactly `capacity` bytes, so that a
// byte written past it is caught; nothing where it did not fit.
std::optional<std::string> AnswerIn(const std::string& fields,
                                    const std::array<std::uint32_t, 3>& lengths,
                                    std::uint32_t capacity) {
    const auto buffer = std::make_unique<char[]>(capacity);
    const std::uint32_t length =
        DescribeAnswers(fields.data(), lengths[0], lengths[1], lengths[2], buffer.get(), capacity);
    if (length == 0) {
        return std::nullopt;
    }
    if (length > capacity) {
        Fail("the length given lies within the buffer", "");
    }
    return std::string(buffer.get(), length);
}

// The length of the well-formed UTF-8 character at the start of `text`, by
// the table of well-formed byte sequences in the Unicode standard (3.9); 0
// where there is none.
std::size_t WellFormedLength(std::string_view text) {
    struct Form {
        unsigned char leadFirst, leadLast, secondFirst, secondLast;
        std::size_t length;
    };
    constexpr Form forms[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    for (const Form& form : forms) {
        if (lead < form.leadFirst || lead > form.leadLast) {
            continue;
        }
        if (text.size() < form.length) {
            return 0;
        }
        for (std::size_t at = 1; at < form.length; ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            const unsigned char first = at == 1 ? form.secondFirst : 0x80;
            const unsigned char last = at == 1 ? form.secondLast : 0xBF;
            if (byte < first || byte > last) {
                return 0;
            }
        }
        return form.length;
    }
    return 0;
}

std::uint32_t CodePointOf(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return lead;
    }
    std::uint32_t codePoint = lead & (0x7FU >> character.size());
    for (std::size_t at = 1; at < character.size(); ++at) {
        codePoint = codePoint << 6U | (static_cast<unsigned char>(character[at]) & 0x3FU);
    }
    return codePoint;
}

// Whether `field` holds the character `codePoint`, or the byte `byte` where
// no character starts, as a person would find it there.
bool HoldsCharacter(std::string_view field, std::uint32_t codePoint) {
    for (std::size_t at = 0; at < field.size(); ++at) {
        const std::size_t length = WellFormedLength(field.substr(at));
        if (length != 0 && CodePointOf(field.substr(at, length)) == codePoint) {
            return true;
        }
    }
    return false;
}

bool HoldsByteOfNoCharacter(std::string_view field, unsigned byte) {
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (static_cast<unsigned char>(field[at]) == byte &&
            WellFormedLength(field.substr(at)) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<unsigned> HexAt(std::string_view text, std::size_t at, std::size_t& digits) {
    unsigned value = 0;
    digits = 0;
    for (; at + digits < text.size() && digits < 6; ++digits) {
        const char c = text[at + digits];
        const unsigned nibble = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                                : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                                       : 16;
        if (nibble == 16) {
            break;
        }
        value = value << 4U | nibble;
    }
    return digits == 0 ? std::nullopt : std::optional<unsigned>(value);
}

// The core's own marks around a quote; any other character beyond ASCII in
// a field's texts came from that field.
bool IsQuoteMark(std::uint32_t codePoint) {
    return codePoint == 0x201C || codePoint == 0x201D || codePoint == 0x2026;
}

// The core's own no-break space, which keeps "MHz" on its number's line.
bool IsSpaceBeforeMhz(std::uint32_t codePoint, std::string_view after) {
    return codePoint == 0x00A0 && after.starts_with("MHz");
}

// A text about `field` names only what the field holds: each code point,
// each byte that is no UTF-8, and each character beyond ASCII shown.
void CheckNamesOnlyWhatIsGiven(std::string_view text, std::string_view field,
                               std::string_view answer) {
    // What a quote holds is the field's own text, not a name.
    std::string names(text);
    const std::size_t quote = names.find("\u201C");
    if (quote != std::string::npos) {
        names.erase(quote, names.rfind("\u201D") - quote);
    }
    for (std::size_t at = names.find("U+"); at != std::string::npos;
         at = names.find("U+", at + 1)) {
        std::size_t digits = 0;
        const std::optional<unsigned> codePoint = HexAt(names, at + 2, digits);
        if (codePoint && digits >= 4 && !HoldsCharacter(field, *codePoint)) {
            Fail("a code point named is a character of its field", answer);
        }
    }
    for (std::size_t at = names.find("the byte 0x"); at != std::string::npos;
         at = names.find("the byte 0x", at + 1)) {
        std::size_t digits = 0;
        const std::optional<unsigned> byte = HexAt(names, at + 11, digits);
        if (!byte || digits != 2 || !HoldsByteOfNoCharacter(field, *byte)) {
            Fail("a byte named as no UTF-8 starts no character in its field", answer);
        }
    }
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = WellFormedLength(text.substr(at));
        if (length == 0) {
            Fail("the texts are UTF-8", answer);
        }
        const std::uint32_t codePoint = CodePointOf(text.substr(at, length));
        if (codePoint >= 0x80 && !IsQuoteMark(codePoint) &&
            !IsSpaceBeforeMhz(codePoint, text.substr(at + length)) &&
            !HoldsCharacter(field, codePoint)) {
            Fail("a character shown is a character of its field", answer);
        }
        at += length;
    }
}

using nlohmann::json;

// Whether a value is of the kind asked: json::is_string, is_number or is_object.
using KindTest = bool (json::*)() const noexcept;

const json& Member(const json& object, std::string_view name, KindTest isOfKind,
                   std::string_view answer) {
    const auto member = object.find(name);
    if (member == object.end() || !(((*member).*isOfKind)() || member->is_null())) {
        Fail("every member is there, of its kind", answer);
    }
    return *member;
}

// How the console reads a field on a line of its own, where it reads it as
// the page does: a number with only white space around it, or a first
// answer that is no number and stops at a byte of the field itself.
enum class LikeTheConsole : std::uint8_t { Number, Fails, Otherwise };

LikeTheConsole ReadAsTheConsole(std::string_view field) {
    ByteSpan span{field.data(), field.size(), 0};
    const ByteSource source = BytesOf(span);
    const Answer answer = ReadAnswer(source);
    if (answer.kind == AnswerKind::Beyond32Bits ||
        (answer.kind == AnswerKind::NoNumber && answer.firstByteNotTaken != NoMoreBytes)) {
        return LikeTheConsole::Fails;
    }
    if (answer.kind == AnswerKind::NoNumber) {
        return LikeTheConsole::Otherwise;
    }
    for (int c = answer.firstByteNotTaken; c != NoMoreBytes; c = source.next(source.state)) {
        if (!IsAnswerSpace(c)) {
            return LikeTheConsole::Otherwise;
        }
    }
    return LikeTheConsole::Number;
}

// The console's last line for the fields one to a line.
std::string ConsoleLine(const std::array<std::string_view, 3>& fields) {
    constexpr std::string_view prompts =
        "Enter old dvb shift: Enter max ram freq (MHz): Enter soc speedo: ";
    std::string input;
    for (const std::string_view field : fields) {
        input.append(field).append("\n");
    }
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    std::array<char, 512> written{};
    std::FILE* out = fmemopen(written.data(), written.size(), "w");
    if (in == nullptr || out == nullptr) {
        std::abort();
    }
    RunDialogue(in, out);
    const long writtenSize = std::ftell(out);
    std::fclose(in);
    std::fclose(out);
    std::string_view line(written.data(), static_cast<std::size_t>(writtenSize));
    if (!line.starts_with(prompts)) {
        Fail("the console asks its three questions", line);
    }
    line.remove_prefix(prompts.size());
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    return std::string(line);
}

void CheckAnswer(const std::array<std::string_view, 3>& fields) {
    const std::string joined = std::string(fields[0]).append(fields[1]).append(fields[2]);
    const std::array<std::uint32_t, 3> lengths = {static_cast<std::uint32_t>(fields[0].size()),
                                                  static_cast<std::uint32_t>(fields[1].size()),
                                                  static_cast<std::uint32_t>(fields[2].size())};
    const std::optional<std::string> answer = AnswerIn(joined, lengths, PageAnswerCapacity);
    if (!answer) {
        Fail("the answer fits the page's buffer", "");
    }
    const auto length = static_cast<std::uint32_t>(answer->size());
    if (AnswerIn(joined, lengths, length) != answer) {
        Fail("the answer fits a buffer of its own length", *answer);
    }
    if (AnswerIn(joined, lengths, length - 1)) {
        Fail("a buffer one byte short gives no answer", *answer);
    }

    const std::optional<json> parsed = ReadJson(*answer);
    if (!parsed || !parsed->is_object()) {
        Fail("the answer is a JSON object", *answer);
    }
    const json& problems = Member(*parsed, "problems", &json::is_object, *answer);
    const json& readings = Member(*parsed, "readings", &json::is_object, *answer);
    for (std::size_t at = 0; at < fields.size(); ++at) {
        for (const json* texts : {&problems, &readings}) {
            const json& text = Member(*texts, FieldNames[at], &json::is_string, *answer);
            CheckNamesOnlyWhatIsGiven(text.is_string() ? text.get<std::string>() : "", fields[at],
                                      *answer);
        }
    }
    const json& verdictValue = Member(*parsed, "verdict", &json::is_string, *answer);
    const json& statusLineValue = Member(*parsed, "statusLine", &json::is_string, *answer);
    const std::string verdict = verdictValue.is_string() ? verdictValue.get<std::string>() : "";
    const std::string statusLine =
        statusLineValue.is_string() ? statusLineValue.get<std::string>() : "";
    const json& newShift = Member(*parsed, "newShift", &json::is_number, *answer);
    if ((verdict == "result") != newShift.is_number() ||
        (newShift.is_number() && statusLine != "New dvb table shift: " + newShift.dump())) {
        Fail("a result carries its new shift, in its line too", *answer);
    }

    // Alike up to the first field that fails, if one does; an empty field
    // leaves the page without a verdict at all.
    bool alike = !fields[0].empty() && !fields[1].empty() && !fields[2].empty();
    for (const std::string_view field : fields) {
        const LikeTheConsole read = ReadAsTheConsole(field);
        alike = alike && read != LikeTheConsole::Otherwise;
        if (read == LikeTheConsole::Fails) {
            break;
        }
    }
    if (alike && statusLine != ConsoleLine(fields)) {
        Fail("fields the console reads alike give the console's verdict", *answer);
    }
}

}  // namespace

// The first two fields end at a backslash followed by any other byte (two
// backslashes stand for one); the third takes what is left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string oldShift = provider.ConsumeRandomLengthString();
    const std::string ramFrequency = provider.ConsumeRandomLengthString();
    const std::string speedo = provider.ConsumeRemainingBytesAsString();
    CheckAnswer({oldShift, ramFrequency, speedo});
    return 0;
}
