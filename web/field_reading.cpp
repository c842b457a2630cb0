// A field read as the console reads an answer; the character that stops it
// named; and how its number was read. No substr here: its range check would
// bring an abort into the page's module.
#include "field_reading.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "answer_reader.h"

namespace {

// The code point whose UTF-8 starts at `at`, with `length` the bytes it
// takes; nothing where the bytes there are no UTF-8 (overlong, a surrogate,
// beyond U+10FFFF, cut short), with `length` 1.
std::optional<std::uint32_t> CharacterAt(std::string_view text, std::size_t at,
                                         std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t following = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t lowest = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        following = 1;
        codePoint = lead & 0x1FU;
        lowest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        following = 2;
        codePoint = lead & 0x0FU;
        lowest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        following = 3;
        codePoint = lead & 0x07U;
        lowest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at <= following) {
        return std::nullopt;
    }
    for (std::size_t next = 1; next <= following; ++next) {
        const auto byte = static_cast<unsigned char>(text[at + next]);
        if ((byte & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6U) | (byte & 0x3FU);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    length = following + 1;
    return codePoint;
}

Stopper StopperAt(std::string_view text, std::size_t at) {
    std::size_t length = 1;
    const std::optional<std::uint32_t> character = CharacterAt(text, at, length);
    const std::string_view rest(text.data() + at, text.size() - at);
    if (!character) {
        return Stopper{StopperKind::NotUtf8, static_cast<unsigned char>(text[at]),
                       std::string_view(rest.data(), 1), rest};
    }
    return Stopper{StopperKind::Character, *character, std::string_view(rest.data(), length), rest};
}

// Characters that look like nothing, like white space or like a digit or a
// sign, named so that a person learns what a field holds that they cannot see.
struct CharacterName {
    std::uint32_t codePoint = 0;
    std::string_view name;
};
constexpr CharacterName NamedCharacters[] = {
    {0x0000, "a NUL"},
    {0x0049, "the letter I"},
    {0x004F, "the letter O"},
    {0x006C, "the letter l"},
    {0x006F, "the letter o"},
    {0x00A0, "a no-break space"},
    {0x00AD, "a soft hyphen"},
    {0x1680, "an ogham space mark"},
    {0x180E, "a Mongolian vowel separator"},
    {0x2000, "an en quad"},
    {0x2001, "an em quad"},
    {0x2002, "an en space"},
    {0x2003, "an em space"},
    {0x2004, "a three-per-em space"},
    {0x2005, "a four-per-em space"},
    {0x2006, "a six-per-em space"},
    {0x2007, "a figure space"},
    {0x2008, "a punctuation space"},
    {0x2009, "a thin space"},
    {0x200A, "a hair space"},
    {0x200B, "a zero-width space"},
    {0x200C, "a zero-width non-joiner"},
    {0x200D, "a zero-width joiner"},
    {0x200E, "a left-to-right mark"},
    {0x200F, "a right-to-left mark"},
    {0x2010, "a hyphen"},
    {0x2011, "a non-breaking hyphen"},
    {0x2012, "a figure dash"},
    {0x2013, "an en dash"},
    {0x2014, "an em dash"},
    {0x2028, "a line separator"},
    {0x2029, "a paragraph separator"},
    {0x202A, "a left-to-right embedding"},
    {0x202B, "a right-to-left embedding"},
    {0x202C, "a pop directional formatting"},
    {0x202D, "a left-to-right override"},
    {0x202E, "a right-to-left override"},
    {0x202F, "a narrow no-break space"},
    {0x205F, "a medium mathematical space"},
    {0x2060, "a word joiner"},
    {0x2061, "an invisible function application"},
    {0x2062, "an invisible times"},
    {0x2063, "an invisible separator"},
    {0x2064, "an invisible plus"},
    {0x2066, "a left-to-right isolate"},
    {0x2067, "a right-to-left isolate"},
    {0x2068, "a first strong isolate"},
    {0x2069, "a pop directional isolate"},
    {0x2212, "a minus sign"},
    {0x3000, "an ideographic space"},
    {0xFE63, "a small hyphen-minus"},
    {0xFEFF, "a zero-width no-break space"},
    {0xFF0B, "a full-width plus sign"},
    {0xFF0D, "a full-width hyphen-minus"},
};

// How any other character is told, by the range it lies in.
enum class Description : std::uint8_t {
    ByItself,        // visible ASCII, or white space: it says for itself what it is
    Control,         // "a control character, U+0001"
    Shown,           // shown as itself: "the character é, U+00E9"
    ByCodePoint,     // unseen, or changing how the text around it is laid out:
                     // "the character U+0301"
    FullWidthDigit,  // "full-width digits (U+FF11), which are not the digits 0 to 9"
};
struct CharacterRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    Description description = Description::Shown;
};
// Every code point in one range, in order. Shown by code point only: C1
// controls, combining marks, general punctuation (the spaces, joiners and
// directional marks among it), variation selectors, specials and tags.
constexpr CharacterRange CharacterRanges[] = {
    {0x0000, 0x0008, Description::Control}, {0x0009, 0x000D, Description::ByItself},
    {0x000E, 0x001F, Description::Control}, {0x0020, 0x007E, Description::ByItself},
    {0x007F, 0x007F, Description::Control}, {0x0080, 0x009F, Description::ByCodePoint},
    {0x00A0, 0x02FF, Description::Shown},   {0x0300, 0x036F, Description::ByCodePoint},
    {0x0370, 0x1FFF, Description::Shown},   {0x2000, 0x206F, Description::ByCodePoint},
    {0x2070, 0xFDFF, Description::Shown},   {0xFE00, 0xFE0F, Description::ByCodePoint},
    {0xFE10, 0xFF0F, Description::Shown},   {0xFF10, 0xFF19, Description::FullWidthDigit},
    {0xFF1A, 0xFFEF, Description::Shown},   {0xFFF0, 0xFFFF, Description::ByCodePoint},
    {0x10000, 0xDFFFF, Description::Shown}, {0xE0000, 0x10FFFF, Description::ByCodePoint},
};

consteval bool IsInCodePointOrder(const auto& names) {
    for (std::size_t at = 0; at + 1 < std::size(names); ++at) {
        if (names[at].codePoint >= names[at + 1].codePoint) {
            return false;
        }
    }
    return true;
}
static_assert(IsInCodePointOrder(NamedCharacters));

consteval bool CoverEveryCodePoint(const auto& ranges) {
    std::uint32_t next = 0;
    for (const CharacterRange& range : ranges) {
        if (range.first != next || range.last < range.first) {
            return false;
        }
        next = range.last + 1;
    }
    return next == 0x110000;
}
static_assert(CoverEveryCodePoint(CharacterRanges));

const CharacterName* NameOf(std::uint32_t codePoint) {
    const auto* found = std::find_if(
        std::begin(NamedCharacters), std::end(NamedCharacters),
        [codePoint](const CharacterName& named) { return named.codePoint == codePoint; });
    return found == std::end(NamedCharacters) ? nullptr : found;
}

Description DescriptionOf(std::uint32_t codePoint) {
    for (const CharacterRange& range : CharacterRanges) {
        if (codePoint <= range.last) {
            return range.description;
        }
    }
    return Description::ByCodePoint;
}

// "U+00A0": a code point as Unicode writes it, with at least four digits.
void WriteCodePoint(JsonWriter& json, std::uint32_t codePoint) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    char digits[6] = {};
    std::size_t count = 0;
    for (std::uint32_t rest = codePoint; rest != 0 || count < 4; rest >>= 4U) {
        digits[count++] = hexDigits[rest & 15U];
    }
    std::reverse(digits, digits + count);
    json << "U+" << std::string_view(digits, count);
}

// Whether a character is seen as what it is, in a quote of what follows a
// number: visible ASCII, and the characters shown as themselves that are
// not named for looking like something else.
bool QuotesAsItself(std::uint32_t codePoint) {
    const Description description = DescriptionOf(codePoint);
    if (codePoint < 0x80) {
        return description == Description::ByItself && codePoint != ' ' && codePoint > 0x0D;
    }
    return description == Description::Shown && NameOf(codePoint) == nullptr;
}

// The word that follows a number, as far as it is seen as itself and no
// longer than a glance takes in; "…" where it goes on.
void WriteQuote(JsonWriter& json, std::string_view rest) {
    constexpr std::size_t longestQuote = 12;
    std::size_t at = 0;
    std::size_t characters = 0;
    for (std::size_t length = 1; at < rest.size(); at += length, ++characters) {
        const std::optional<std::uint32_t> character = CharacterAt(rest, at, length);
        if (!character || !QuotesAsItself(*character) || characters == longestQuote) {
            break;
        }
    }
    json << "\u201C" << std::string_view(rest.data(), at);
    std::size_t length = 1;
    const std::optional<std::uint32_t> next =
        at < rest.size() ? CharacterAt(rest, at, length) : std::nullopt;
    json << (next && QuotesAsItself(*next) ? "\u2026\u201D" : "\u201D");
}

// What a person is told of the character that stops a field, after the
// problem itself. All that is said of characters is decided here.
void WriteStopper(JsonWriter& json, const Stopper& stopper, FieldReading reading) {
    if (stopper.kind == StopperKind::OctalDigit) {
        json << ": a leading 0 makes the number octal, and " << stopper.bytes
             << " is not an octal digit";
        return;
    }
    if (stopper.kind == StopperKind::NotUtf8) {
        constexpr std::string_view hexDigits = "0123456789ABCDEF";
        const char byte[2] = {hexDigits[stopper.value >> 4U], hexDigits[stopper.value & 15U]};
        json << ": the byte 0x" << std::string_view(byte, 2) << ", which is no UTF-8 character";
        return;
    }
    const std::uint32_t codePoint = stopper.value;
    if (const CharacterName* named = NameOf(codePoint)) {
        json << ": " << named->name << ", ";
        WriteCodePoint(json, codePoint);
        return;
    }
    switch (DescriptionOf(codePoint)) {
        case Description::ByItself:
            if (reading == FieldReading::TextAfterNumber) {
                json << ": ";
                WriteQuote(json, stopper.rest);
                json << "; a field takes one whole answer, its number alone";
            }
            return;
        case Description::Control:
            json << ": a control character, ";
            break;
        case Description::Shown:
            json << ": the character " << stopper.bytes << ", ";
            break;
        case Description::ByCodePoint:
            json << ": the character ";
            break;
        case Description::FullWidthDigit:
            json << ": full-width digits (";
            WriteCodePoint(json, codePoint);
            json << "), which are not the digits 0 to 9";
            return;
    }
    WriteCodePoint(json, codePoint);
}

// A field that holds no number, and what stops it where a character does.
Field FieldWithoutNumber(FieldReading reading, std::optional<Stopper> stopper) {
    Field field;
    field.reading = reading;
    field.stopper = stopper;
    return field;
}

}  // namespace

Field ReadField(std::string_view text) {
    ByteSpan span{text.data(), text.size(), 0};
    const ByteSource field = BytesOf(span);
    const Answer answer = ReadAnswer(field);
    // The byte that ended the answer has been taken from the span: it lies
    // just before where the span now stands.
    switch (answer.kind) {
        case AnswerKind::NoNumber:
            if (answer.firstByteNotTaken == NoMoreBytes) {
                return Field{};
            }
            return FieldWithoutNumber(FieldReading::NoNumber, StopperAt(text, span.at - 1));
        case AnswerKind::Beyond32Bits:
            return FieldWithoutNumber(FieldReading::Beyond32Bits, std::nullopt);
        case AnswerKind::Number:
            break;
    }
    const std::size_t numberEnd = answer.firstByteNotTaken == NoMoreBytes ? span.at : span.at - 1;
    std::size_t numberStart = 0;
    while (IsAnswerSpace(static_cast<unsigned char>(text[numberStart]))) {
        ++numberStart;
    }
    bool justAfterTheNumber = true;
    for (int c = answer.firstByteNotTaken; c != NoMoreBytes; c = field.next(field.state)) {
        if (!IsAnswerSpace(c)) {
            // Only an octal number stops at these: decimal and hexadecimal
            // take them.
            if (justAfterTheNumber && (c == '8' || c == '9')) {
                const std::string_view digit(text.data() + span.at - 1, 1);
                return FieldWithoutNumber(
                    FieldReading::TextAfterNumber,
                    Stopper{StopperKind::OctalDigit, static_cast<std::uint32_t>(c), digit, digit});
            }
            return FieldWithoutNumber(FieldReading::TextAfterNumber, StopperAt(text, span.at - 1));
        }
        justAfterTheNumber = false;
    }
    return Field{FieldReading::Number, answer.value, std::nullopt, answer.base,
                 std::string_view(text.data() + numberStart, numberEnd - numberStart)};
}

void WriteFieldProblem(JsonWriter& json, const Field& field, Phrasing phrasing) {
    const bool note = phrasing == Phrasing::Note;
    switch (field.reading) {
        case FieldReading::NoNumber:
            json << (note ? "no number" : "holds no number");
            break;
        case FieldReading::Beyond32Bits:
            json << (note ? "beyond 32 bits" : "is beyond 32 bits");
            break;
        case FieldReading::TextAfterNumber:
            json << (note ? "text after the number" : "has text after the number");
            break;
        case FieldReading::Number:
            return;
    }
    if (field.stopper) {
        WriteStopper(json, *field.stopper, field.reading);
    }
}

namespace {

// The number as written, shortened to what counts: its sign and prefix,
// then its digits from the first that is not 0; nothing where it is plain
// decimal, or an octal 0, which is 0 whatever the base.
std::optional<std::pair<std::string_view, std::string_view>> NumberToTell(const Field& field) {
    if (field.reading != FieldReading::Number || field.base == 10) {
        return std::nullopt;
    }
    std::string_view number = field.written;
    const std::size_t signLength = number.starts_with('+') || number.starts_with('-') ? 1 : 0;
    const std::size_t prefixLength = signLength + (field.base == 16 ? 2 : 1);
    std::size_t firstDigit = prefixLength;
    while (firstDigit + 1 < number.size() && number[firstDigit] == '0') {
        ++firstDigit;
    }
    const std::string_view digits(number.data() + firstDigit, number.size() - firstDigit);
    if (field.base == 8 && (digits.empty() || digits == "0")) {
        return std::nullopt;
    }
    return std::pair{std::string_view(number.data(), prefixLength), digits};
}

}  // namespace

bool HasReading(const Field& field) {
    return NumberToTell(field).has_value();
}

void WriteFieldReading(JsonWriter& json, const Field& field) {
    const auto told = NumberToTell(field);
    if (!told) {
        return;
    }
    json << told->first << told->second;
    if (field.base == 8) {
        json << " is read as " << field.value << ": a leading 0 makes it octal";
    } else {
        json << " is " << field.value << ", hexadecimal";
    }
}
