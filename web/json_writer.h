// JSON written into a buffer the page hands over. Every text, a member's
// name or a piece of a value, goes through one escaping rule, so whatever a
// field holds the answer parses. A text that does not fit makes the whole
// answer an error: one cut short could read as another.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class JsonWriter {
public:
    JsonWriter(char* out, std::uint32_t capacity) : out_(out), capacity_(capacity) {}

    // Pieces of a text, between BeginText and EndText. A text has '"', '\\'
    // and the bytes below 0x20 escaped, everything else as it is: the page
    // reads it with JSON.parse, which takes any other UTF-8 as it stands.
    JsonWriter& operator<<(std::string_view text);
    JsonWriter& operator<<(std::int64_t value);

    // An object's members are each a Name and then a value; an array's items
    // are values. Commas come between them as they are written.
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Name(std::string_view name);
    void BeginText();
    void EndText();
    // A number, or null where there is none.
    void Number(std::optional<std::int64_t> value);

    // A member whose text `writeText` writes in pieces.
    template <typename WriteText>
    void TextMember(std::string_view name, WriteText writeText) {
        Name(name);
        BeginText();
        writeText();
        EndText();
    }

    void NumberMember(std::string_view name, std::optional<std::int64_t> value) {
        Name(name);
        Number(value);
    }

    // How many bytes were written, or 0 when they did not all fit.
    [[nodiscard]] std::uint32_t Length() const { return fits_ ? length_ : 0; }

private:
    void Put(std::string_view bytes);
    void BeginValue();

    char* out_;
    std::uint32_t capacity_;
    std::uint32_t length_ = 0;
    bool fits_ = true;
    // Whether the next member or item is its object's or array's first,
    // and whether a name stands before the value now written.
    bool first_ = true;
    bool named_ = false;
};
