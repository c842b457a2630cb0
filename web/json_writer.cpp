// The one way the core's answers are written: JSON, every text escaped by
// the same rule.
#include "json_writer.h"

#include "dvb_shift.h"

void JsonWriter::Put(std::string_view bytes) {
    for (const char c : bytes) {
        if (length_ < capacity_) {
            out_[length_++] = c;
        } else {
            // Once set, this is never cleared: later bytes are dropped too, and Length reports 0.
            fits_ = false;
        }
    }
}

JsonWriter& JsonWriter::operator<<(std::string_view text) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            const char escaped[2] = {'\\', c};
            Put(std::string_view(escaped, 2));
        } else if (byte < 0x20) {
            const char escaped[6] = {
                '\\', 'u', '0', '0', hexDigits[byte >> 4U], hexDigits[byte & 15U]};
            Put(std::string_view(escaped, 6));
        } else {
            Put(std::string_view(&c, 1));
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

void JsonWriter::BeginValue() {
    // After a Name the comma already stands before the name, so the value adds none.
    if (!named_ && !first_) {
        Put(",");
    }
    named_ = false;
}

void JsonWriter::Name(std::string_view name) {
    if (!first_) {
        Put(",");
    }
    Put("\"");
    *this << name;
    Put("\":");
    named_ = true;
}

void JsonWriter::BeginObject() {
    BeginValue();
    Put("{");
    // Makes the first member go without a comma.
    first_ = true;
}

void JsonWriter::EndObject() {
    Put("}");
    // The closed object is itself an item of whatever encloses it, so a comma is due next. That is
    // why one flag serves every depth, without a stack.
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
    // The pieces written since BeginText leave the comma state alone.
    first_ = false;
}

void JsonWriter::Number(std::optional<std::int64_t> value) {
    BeginValue();
    if (value) {
        *this << *value;
    } else {
        Put("null");
    }
    first_ = false;
}
