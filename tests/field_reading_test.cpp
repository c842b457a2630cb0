// What a field's reading and its problem say, for the text of one field.
#include "field_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "strict_json.h"

namespace {

// A text written by `write`, read back from its JSON.
template <typename Write>
std::string Written(Write write) {
    // The buffer lives only for this call, so the text is returned as a std::string of its own and
    // not as a view into it.
    char buffer[4096];
    JsonWriter json(buffer, sizeof buffer);
    json.BeginText();
    write(json);
    json.EndText();
    // The view ends at Length(), so the buffer needs no terminating NUL.
    const std::optional<nlohmann::json> text = ReadJson(std::string_view(buffer, json.Length()));
    // The optional is tested before it is dereferenced. Output that is no JSON string comes back
    // as a marked message holding the raw bytes; an empty string here would pass for success in
    // the cases that expect no text at all.
    return text && text->is_string() ? text->get<std::string>()
                                     : "(no JSON text: " + std::string(buffer, json.Length()) + ")";
}

// The lambda captures by reference, which holds because Written calls it before returning, while
// the field's bytes are still alive. An empty result means that the field has no problem.
std::string ProblemOf(std::string_view field, Phrasing phrasing = Phrasing::Note) {
    return Written([&](JsonWriter& json) { WriteFieldProblem(json, ReadField(field), phrasing); });
}

// An empty result means that nothing was written between BeginText and EndText, as for plain
// decimal numbers and for fields that have a problem instead.
std::string ReadingOf(std::string_view field) {
    return Written([&](JsonWriter& json) { WriteFieldReading(json, ReadField(field)); });
}

// Adds the curly quotation marks but no ellipsis: a case that expects a cut quote passes the
// U+2026 itself, so that it lands inside the closing mark.
std::string WholeAnswer(std::string_view quoted) {
    return std::string("text after the number: \u201C")
        .append(quoted)
        .append("\u201D; a field takes one whole answer, its number alone");
}

// Encodes by hand, so that the tests' input does not depend on the code they test. For example
// 0x2212 gives E2 (0xE0 | 2), 88 (0x80 | 0x08) and 92 (0x80 | 0x12). Nothing is checked: a
// surrogate or a value above 0x10FFFF would come out as ill-formed bytes, so callers must pass
// neither.
std::string Utf8(std::uint32_t codePoint) {
    std::string bytes;
    if (codePoint < 0x80) {
        // Code point 0 becomes a real byte that counts in the string's length, so a NUL reaches
        // the field and does not end it.
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // The lead byte needs no mask, since the branch bounds the value: the largest, 0x7FF,
        // shifted right by 6 is 0x1F and gives 0xDF. The same holds for the longer forms as long
        // as the code point is valid.
        bytes += static_cast<char>(0xC0 | (codePoint >> 6U));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3FU));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | (codePoint >> 12U));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6U) & 0x3FU));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3FU));
    } else {
        bytes += static_cast<char>(0xF0 | (codePoint >> 18U));
        bytes += static_cast<char>(0x80 | ((codePoint >> 12U) & 0x3FU));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6U) & 0x3FU));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3FU));
    }
    return bytes;
}

// Four digits are the least, not the most: 0x49 gives U+0049 and 0xE0000 gives U+E0000. Even eight
// hex digits with the prefix and the NUL take 11 of the 16 bytes.
std::string CodePointName(std::uint32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

// A character a person cannot see, or takes for another, is named with its
// code point; a visible ASCII one speaks for itself.
TEST(FieldProblem, NamesTheCharacterThatStopsAField) {
    // The field is a std::string and not a C string, because one case holds a NUL that must count
    // as part of it.
    struct Case {
        std::string speedo;
        std::string problem;
    };
    // Expected texts start with "no number" where reading stops before any digit is taken, and
    // with "text after the number" where at least one was. So 08 is the number 0 stopped by an 8,
    // and -0779 is -077 stopped by a 9, while in "0 8" a space parts the two and the 8 is quoted
    // as a second answer.
    for (const Case& c : {
             // Literals are split after a hex escape when a digit follows, since the escape takes
             // every hex digit after it: \xA0 and 1708 in one literal would be read as a single
             // escape too large for a char.
             Case{"1708\xC2\xA0", "text after the number: a no-break space, U+00A0"},
             Case{"\xC2\xA0"
                  "1708",
                  "no number: a no-break space, U+00A0"},
             Case{"1708\xE2\x80\x8B", "text after the number: a zero-width space, U+200B"},
             Case{"\xEF\xBB\xBF"
                  "1708",
                  "no number: a zero-width no-break space, U+FEFF"},
             Case{"\xE2\x88\x92"
                  "5",
                  "no number: a minus sign, U+2212"},
             Case{"17O8", "text after the number: the letter O, U+004F"},
             Case{"\xEF\xBC\x91\xEF\xBC\x97\xEF\xBC\x90\xEF\xBC\x98",
                  "no number: full-width digits (U+FF11), which are not the digits 0 to 9"},
             Case{"\xEF\xBC\x90",
                  "no number: full-width digits (U+FF10), which are not the digits 0 to 9"},
             Case{"\xEF\xBC\x99",
                  "no number: full-width digits (U+FF19), which are not the digits 0 to 9"},
             Case{"08",
                  "text after the number: a leading 0 makes the number octal, and 8 is not "
                  "an octal digit"},
             Case{"-0779",
                  "text after the number: a leading 0 makes the number octal, and 9 is "
                  "not an octal digit"},
             Case{"0 8", WholeAnswer("8")},
             Case{"0x8", ""},
             Case{"1708\xC3\xA9", "text after the number: the character \xC3\xA9, U+00E9"},
             Case{"1708\xF0\x9F\x98\x80",
                  "text after the number: the character \xF0\x9F\x98\x80, U+1F600"},
             Case{"1708\xCC\x81", "text after the number: the character U+0301"},
             Case{"1708\xEF\xB8\x8F", "text after the number: the character U+FE0F"},
             Case{"1708\xE3\x80\x80", "text after the number: an ideographic space, U+3000"},
             Case{std::string("1708\0", 5), "text after the number: a NUL, U+0000"},
             Case{"1708\x01", "text after the number: a control character, U+0001"},
             Case{"1708\x7F", "text after the number: a control character, U+007F"},
             Case{"-\t1", "no number"},
             // Bytes that are no UTF-8: not sent by a browser, named all the same.
             Case{"1708\xFF", "text after the number: the byte 0xFF, which is no UTF-8 character"},
             Case{"1708\xC3", "text after the number: the byte 0xC3, which is no UTF-8 character"},
             Case{"1708\xE0\x80\xB0",
                  "text after the number: the byte 0xE0, which is no UTF-8 character"},
             Case{"1708\xED\xA0\x80",
                  "text after the number: the byte 0xED, which is no UTF-8 character"},
         }) {
        EXPECT_EQ(ProblemOf(c.speedo), c.problem) << c.speedo;
    }
}

// The first and last code point of each UTF-8 length is a character; one
// written longer than it needs, or beyond U+10FFFF, is none.
TEST(FieldProblem, EachLengthOfUtf8FromItsFirstCharacterToItsLast) {
    struct Case {
        std::string bytes;
        std::string problem;
    };
    // A std::string, so that + joins the literals below to it; two bare literals cannot be added.
    const std::string noUtf8 = ", which is no UTF-8 character";
    for (const Case& c : {
             // The refused sequences sit right beside the accepted ones. C1 BF would decode to
             // 0x7F, which fits one byte, E0 9F BF to 0x7FF, which fits two, and F0 8F BF BF to
             // 0xFFFF, which fits three. F4 90 80 80 would be 0x110000, past the last code point.
             // ED A0 80 and ED BF BF would be the surrogates U+D800 and U+DFFF, which are no
             // characters in UTF-8 either.
             Case{"\x7F", "a control character, U+007F"},
             Case{"\xC2\x80", "the character U+0080"},
             Case{"\xC1\xBF", "the byte 0xC1" + noUtf8},
             Case{"\xDF\xBF", "the character \xDF\xBF, U+07FF"},
             Case{"\xE0\xA0\x80", "the character \xE0\xA0\x80, U+0800"},
             Case{"\xE0\x9F\xBF", "the byte 0xE0" + noUtf8},
             Case{"\xED\x9F\xBF", "the character \xED\x9F\xBF, U+D7FF"},
             Case{"\xED\xA0\x80", "the byte 0xED" + noUtf8},
             Case{"\xED\xBF\xBF", "the byte 0xED" + noUtf8},
             Case{"\xEF\xBF\xBF", "the character U+FFFF"},
             Case{"\xF0\x90\x80\x80", "the character \xF0\x90\x80\x80, U+10000"},
             Case{"\xF0\x8F\xBF\xBF", "the byte 0xF0" + noUtf8},
             Case{"\xF4\x8F\xBF\xBF", "the character U+10FFFF"},
             Case{"\xF4\x90\x80\x80", "the byte 0xF4" + noUtf8},
             Case{"\xF8\x88\x80\x80\x80", "the byte 0xF8" + noUtf8},
             Case{"\xF8\x90\x80\x80", "the byte 0xF8" + noUtf8},
         }) {
        // The leading 1 gives the field a number, so the bytes under test are what stops it. For
        // an ill-formed sequence only its first byte is named.
        EXPECT_EQ(ProblemOf(std::string("1").append(c.bytes)),
                  "text after the number: " + c.problem)
            << c.problem;
    }
}

// Every named character by its own name: one named after its neighbour in
// the table would mislead as surely as none.
TEST(FieldProblem, EveryNamedCharacter) {
    struct Case {
        std::uint32_t codePoint;
        std::string_view name;
    };
    for (const Case& c : {
             // The four letters can be taken for the digits 1 and 0, so they are expected by name,
             // where another letter after a number, such as x, is quoted.
             Case{0x0000, "a NUL"},
             Case{0x0049, "the letter I"},
             Case{0x004F, "the letter O"},
             Case{0x006C, "the letter l"},
             Case{0x006F, "the letter o"},
             Case{0x00A0, "a no-break space"},
             Case{0x00AD, "a soft hyphen"},
             Case{0x1680, "an ogham space mark"},
             Case{0x180E, "a Mongolian vowel separator"},
             Case{0x2000, "an en quad"},
             Case{0x2001, "an em quad"},
             Case{0x2002, "an en space"},
             Case{0x2003, "an em space"},
             Case{0x2004, "a three-per-em space"},
             Case{0x2005, "a four-per-em space"},
             Case{0x2006, "a six-per-em space"},
             Case{0x2007, "a figure space"},
             Case{0x2008, "a punctuation space"},
             Case{0x2009, "a thin space"},
             Case{0x200A, "a hair space"},
             Case{0x200B, "a zero-width space"},
             Case{0x200C, "a zero-width non-joiner"},
             Case{0x200D, "a zero-width joiner"},
             Case{0x200E, "a left-to-right mark"},
             Case{0x200F, "a right-to-left mark"},
             Case{0x2010, "a hyphen"},
             Case{0x2011, "a non-breaking hyphen"},
             Case{0x2012, "a figure dash"},
             Case{0x2013, "an en dash"},
             Case{0x2014, "an em dash"},
             Case{0x2028, "a line separator"},
             Case{0x2029, "a paragraph separator"},
             Case{0x202A, "a left-to-right embedding"},
             Case{0x202B, "a right-to-left embedding"},
             Case{0x202C, "a pop directional formatting"},
             Case{0x202D, "a left-to-right override"},
             Case{0x202E, "a right-to-left override"},
             Case{0x202F, "a narrow no-break space"},
             Case{0x205F, "a medium mathematical space"},
             Case{0x2060, "a word joiner"},
             Case{0x2061, "an invisible function application"},
             Case{0x2062, "an invisible times"},
             Case{0x2063, "an invisible separator"},
             Case{0x2064, "an invisible plus"},
             Case{0x2066, "a left-to-right isolate"},
             Case{0x2067, "a right-to-left isolate"},
             Case{0x2068, "a first strong isolate"},
             Case{0x2069, "a pop directional isolate"},
             Case{0x2212, "a minus sign"},
             Case{0x3000, "an ideographic space"},
             Case{0xFE63, "a small hyphen-minus"},
             Case{0xFEFF, "a zero-width no-break space"},
             Case{0xFF0B, "a full-width plus sign"},
             Case{0xFF0D, "a full-width hyphen-minus"},
         }) {
        // The code point stands in the expected text and in the failure message, since many of
        // these characters would not show in a log.
        const std::string name = CodePointName(c.codePoint);
        EXPECT_EQ(ProblemOf(std::string("1").append(Utf8(c.codePoint))),
                  std::string("text after the number: ").append(c.name).append(", ") + name)
            << name;
    }
}

// Which characters are shown as themselves, at each edge of their ranges.
TEST(FieldProblem, ShownAsItselfOrByCodePoint) {
    // Mostly the first and last code points of ranges named by number alone, such as 0x0300 to
    // 0x036F and 0xFE00 to 0xFE0F; the list below holds their outer neighbours.
    for (const std::uint32_t byCodePoint :
         {0x0080U, 0x009FU, 0x0300U, 0x036FU, 0x206FU, 0xFE00U, 0xFE0FU, 0xFFF0U, 0xE0000U}) {
        EXPECT_EQ(ProblemOf(std::string("1").append(Utf8(byCodePoint))),
                  "text after the number: the character " + CodePointName(byCodePoint));
    }
    // 0x02FF and 0x0370 enclose one such range, 0xFDFF and 0xFE10 another. 0xFF0F and 0xFF1A lie
    // on either side of the full-width digits, which have a text of their own.
    for (const std::uint32_t shown : {0x00A1U, 0x02FFU, 0x0370U, 0x1FFFU, 0x2070U, 0xFDFFU, 0xFE10U,
                                      0xFF0FU, 0xFF1AU, 0xFFEFU, 0xDFFFFU}) {
        EXPECT_EQ(
            ProblemOf(std::string("1").append(Utf8(shown))),
            "text after the number: the character " + Utf8(shown) + ", " + CodePointName(shown));
    }
}

// What follows a number is quoted, as far as it is seen as itself.
TEST(FieldProblem, QuotesWhatFollowsANumber) {
    struct Case {
        std::string field;
        std::string quoted;
    };
    // A quote ends at a space or at the first character not shown as itself, so "800 1708 3"
    // quotes only 1708. It holds at most twelve letters here: a to l is quoted whole, and a
    // thirteenth directly after them is replaced by an ellipsis. With a space before the m the
    // quote has already ended, so no ellipsis is due.
    for (const Case& c : {
             Case{"1708 MHz", "MHz"},
             Case{"800 1708 3", "1708"},
             Case{"3.5", ".5"},
             Case{"1708 \"\\", "\"\\"},
             Case{"1708x\xE2\x80\xA8y", "x"},
             Case{"1708x\xC3\xA9\xCC\x81", "x\xC3\xA9"},
             Case{"1708 MHz\xC2\xA0x", "MHz"},
             Case{"1708 abcdefghijkl", "abcdefghijkl"},
             Case{"1708 abcdefghijklm", "abcdefghijkl\u2026"},
             Case{"1708 abcdefghijkl m", "abcdefghijkl"},
         }) {
        EXPECT_EQ(ProblemOf(c.field), WholeAnswer(c.quoted)) << c.field;
    }
}

// Within a sentence, a problem follows the field's name.
TEST(FieldProblem, PhrasedForASentence) {
    struct Case {
        std::string_view field;
        std::string sentence;
    };
    // The sentence form gives less detail where there is no number: x reads the same as an empty
    // field. 99999999999 is above 4294967295, so it is too large for 32 bits, signed or unsigned.
    for (const Case& c : {
             Case{"", "holds no number"},
             Case{"x", "holds no number"},
             Case{"99999999999", "is beyond 32 bits"},
             Case{"08",
                  "has text after the number: a leading 0 makes the number octal, and 8 is "
                  "not an octal digit"},
             Case{"1708 MHz",
                  "has text after the number: \u201CMHz\u201D; a field takes one "
                  "whole answer, its number alone"},
             Case{"1708", ""},
         }) {
        EXPECT_EQ(ProblemOf(c.field, Phrasing::Sentence), c.sentence) << c.field;
    }
}

// A number not written in plain decimal says how it was read.
TEST(FieldReading, SaysHowANumberWasRead) {
    struct Case {
        std::string_view field;
        std::string_view reading;
    };
    // The number is echoed without surrounding white space or surplus zeros, but with its sign and
    // the case of its letters. 01600 is 1 * 512 + 6 * 64 = 896, and 017777777777 is 2^31 - 1, the
    // largest signed 32-bit value. Zeros such as 000 and -0 say nothing, since octal does not
    // change them, while 0x0 is still called hexadecimal. 08, 0x and 010x give no reading because
    // a field with a problem has none.
    for (const Case& c : {
             Case{"010", "010 is read as 8: a leading 0 makes it octal"},
             Case{" 0010 ", "010 is read as 8: a leading 0 makes it octal"},
             Case{"-010", "-010 is read as -8: a leading 0 makes it octal"},
             Case{"+07", "+07 is read as 7: a leading 0 makes it octal"},
             Case{"01600", "01600 is read as 896: a leading 0 makes it octal"},
             Case{"017777777777", "017777777777 is read as 2147483647: a leading 0 makes it octal"},
             Case{"0x1F", "0x1F is 31, hexadecimal"},
             Case{"-0X1f", "-0X1f is -31, hexadecimal"},
             Case{"0x0000001", "0x1 is 1, hexadecimal"},
             Case{"0x0", "0x0 is 0, hexadecimal"},
             Case{"10", ""},
             Case{"0", ""},
             Case{"000", ""},
             Case{"-0", ""},
             Case{"08", ""},
             Case{"0x", ""},
             Case{"010x", ""},
             Case{"", ""},
         }) {
        EXPECT_EQ(ReadingOf(c.field), c.reading) << c.field;
    }
}

}  // namespace
