// JSON written into a buffer the page hands over. Whatever a field holds,
// the text parses: the core's own words go in raw, checked when compiled to
// need no escaping, and any other text goes in escaped. A text that does not
// fit makes the whole answer an error: one cut short could read as another.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace json_detail {
// Never defined: reaching it while compiling a Literal stops the build.
void LiteralNeedsEscaping();
}  // namespace json_detail

// A text of the core's own, written as it is: it holds no quote, no
// backslash, no control byte and no line or paragraph separator, which
// the compiler checks.
class Literal {
public:
    // Implicit, so that the core's words are written as plain literals.
    // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions)
    consteval Literal(std::string_view text) : text_(text) {
        for (std::size_t at = 0; at < text.size(); ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            const std::string_view rest = text.substr(at);
            if (byte == '"' || byte == '\\' || byte < 0x20 || rest.starts_with("\u2028") ||
                rest.starts_with("\u2029")) {
                json_detail::LiteralNeedsEscaping();
            }
        }
    }
    // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions)
    consteval Literal(const char* text) : Literal(std::string_view(text)) {}

    [[nodiscard]] constexpr std::string_view Text() const { return text_; }

private:
    std::string_view text_;
};

// Any other text: a field's bytes, or a line made at run time. Written with
// '"', '\\', the bytes below 0x20, U+2028 and U+2029 escaped; the last two
// are valid in JSON as they are, but not in every JavaScript that reads it.
struct Escaped {
    std::string_view text;
};

class JsonWriter {
public:
    JsonWriter(char* out, std::uint32_t capacity) : out_(out), capacity_(capacity) {}

    // Pieces of a text, between BeginText and EndText.
    JsonWriter& operator<<(Literal text);
    JsonWriter& operator<<(Escaped text);
    JsonWriter& operator<<(std::int64_t value);

    // An object's members are each a Name and then a value; an array's items
    // are values. Commas come between them as they are written.
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Name(Literal name);
    void BeginText();
    void EndText();
    // A number, or null where there is none.
    void Number(std::optional<std::int64_t> value);

    // A member whose text `writeText` writes in pieces.
    template <typename WriteText>
    void TextMember(Literal name, WriteText writeText) {
        Name(name);
        BeginText();
        writeText();
        EndText();
    }

    void NumberMember(Literal name, std::optional<std::int64_t> value) {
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
