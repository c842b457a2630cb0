// The one way the core's answers are written: JSON with every text escaped
// that is not the core's own.
#include "json_writer.h"

#include "dvb_shift.h"

// Bytes past the capacity are dropped and fits_ stays false from then on, so Length gives 0 even
// though the buffer holds the start of the text.
void JsonWriter::Put(std::string_view bytes) {
    for (const char c : bytes) {
        if (length_ < capacity_) {
            out_[length_++] = c;
        } else {
            fits_ = false;
        }
    }
}

JsonWriter& JsonWriter::operator<<(Literal text) {
    Put(text.Text());
    return *this;
}

namespace {

// The line or paragraph separator, U+2028 or U+2029, when its UTF-8 starts
// at `at`. Compared byte by byte: the library's range-checked comparisons
// would bring an abort into the page's module.
std::optional<std::string_view> SeparatorAt(std::string_view bytes, std::size_t at) {
    // The length is checked first, so that a separator cut short at the end of the text is never
    // read past.
    if (bytes.size() - at < 3 || bytes[at] != '\xE2' || bytes[at + 1] != '\x80') {
        return std::nullopt;
    }
    if (bytes[at + 2] == '\xA8') {
        return "\\u2028";
    }
    if (bytes[at + 2] == '\xA9') {
        return "\\u2029";
    }
    return std::nullopt;
}

}  // namespace

JsonWriter& JsonWriter::operator<<(Escaped text) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    const std::string_view bytes = text.text;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '"' || byte == '\\') {
            const char escaped[2] = {'\\', static_cast<char>(byte)};
            Put(std::string_view(escaped, 2));
        } else if (byte < 0x20) {
            const char escaped[6] = {
                '\\', 'u', '0', '0', hexDigits[byte >> 4U], hexDigits[byte & 15U]};
            Put(std::string_view(escaped, 6));
        } else if (const std::optional<std::string_view> separator = SeparatorAt(bytes, at)) {
            Put(*separator);
            // With the loop's own step this passes all three bytes of the separator.
            at += 2;
        } else {
            // Bytes from 0x80 up pass unchanged, one at a time, so other UTF-8 sequences come out
            // whole.
            Put(std::string_view(bytes.data() + at, 1));
        }
    }
    return *this;
}

JsonWriter& JsonWriter::operator<<(std::int64_t value) {
    char digits[DecimalCapacity] = {};
    const char* end = WriteDecimal(value, digits);
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    return *this;
}

// A value after a name takes no comma, since Name has already written the one before the member.
// In an array the second item finds both flags false and writes it.
void JsonWriter::BeginValue() {
    if (!named_ && !first_) {
        Put(",");
    }
    named_ = false;
}

void JsonWriter::Name(Literal name) {
    if (!first_) {
        Put(",");
    }
    Put("\"");
    Put(name.Text());
    Put("\":");
    named_ = true;
}

void JsonWriter::BeginObject() {
    BeginValue();
    Put("{");
    first_ = true;
}

void JsonWriter::EndObject() {
    Put("}");
    // The closed object is itself a value of whatever holds it, so what follows there needs a
    // comma, even after an empty object. This is why one flag serves every depth.
    first_ = false;
}

void JsonWriter::BeginArray() {
    BeginValue();
    Put("[");
    first_ = true;
}

void JsonWriter::EndArray() {
    Put("]");
    first_ = false;
}

void JsonWriter::BeginText() {
    BeginValue();
    Put("\"");
}

void JsonWriter::EndText() {
    Put("\"");
    first_ = false;
}

// Unlike the << for numbers, which adds a piece to a text, this writes a whole value, with its
// comma where one is due.
void JsonWriter::Number(std::optional<std::int64_t> value) {
    BeginValue();
    if (value) {
        *this << *value;
    } else {
        Put("null");
    }
    first_ = false;
}
