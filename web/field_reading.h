// A field of the page read as the console reads an answer, and what a person
// is told of it: the problem that keeps it from holding a number, named by
// the character that stops it where one does, and how a number was read
// when it is not written in plain decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "json_writer.h"

enum class FieldReading : std::uint8_t { Number, NoNumber, Beyond32Bits, TextAfterNumber };

enum class StopperKind : std::uint8_t {
    Character,   // a character, by its code point
    NotUtf8,     // a byte that starts no UTF-8 character
    OctalDigit,  // an 8 or a 9 just after an octal number: the reader stops there
};

// What stops a field from holding a number, where a character does.
struct Stopper {
    StopperKind kind = StopperKind::Character;
    std::uint32_t value = 0;  // the code point, the byte or the digit
    std::string_view bytes;   // the character's own bytes
    // The field's text from the character on.
    std::string_view rest;
};

struct Field {
    FieldReading reading = FieldReading::NoNumber;
    std::int32_t value = 0;
    std::optional<Stopper> stopper;
    // Where the field holds a number: in what base the reader took it, and
    // the number as written, its sign and prefix included.
    std::uint32_t base = 10;
    std::string_view written;
};

// A field holds a number only when nothing but white space follows it: what
// the console would leave for its next question has nowhere to go here.
Field ReadField(std::string_view text);

// A problem is said in two ways: as a note beside its field ("no number")
// and within a sentence that names the field ("holds no number").
enum class Phrasing : std::uint8_t { Note, Sentence };

// What keeps the field from holding a number; nothing where it holds one.
void WriteFieldProblem(JsonWriter& json, const Field& field, Phrasing phrasing);

// How the field's number was read where it is not plain decimal ("010 is
// read as 8: a leading 0 makes it octal"); nothing otherwise.
void WriteFieldReading(JsonWriter& json, const Field& field);
// Whether WriteFieldReading has anything to tell of the field.
bool HasReading(const Field& field);
