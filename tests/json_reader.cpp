// Reads JSON as RFC 8259 writes it: one value, white space around it.
#include "json_reader.h"

#include <algorithm>
#include <cstdint>

namespace {

// A recursive-descent parser over one view with a single cursor, at_. ReadValue picks a reader by
// the next byte, and objects and arrays call it again for what they hold. Each reader moves at_
// past what it accepts and returns false at the first mismatch. Nothing backtracks, so after a
// false the cursor and the half-filled value are of no use and callers must give up at once.
class Reader {
public:
    explicit Reader(std::string_view json) : json_(json) {}

    bool ReadDocument(JsonValue& value) {
        SkipSpace();
        if (!ReadValue(value, 0)) {
            return false;
        }
        SkipSpace();
        // Anything left after the value fails the whole text: "1 2" stops at the 2, and "01" stops
        // at the 1.
        return at_ == json_.size();
    }

private:
    // Deeper than any answer, shallow enough for any stack.
    static constexpr int DeepestNesting = 64;

    // The cast keeps byte 0xFF at 255, so -1 can only mean the end, and a NUL byte reads as 0.
    [[nodiscard]] int Peek() const {
        return at_ < json_.size() ? static_cast<unsigned char>(json_[at_]) : -1;
    }

    void SkipSpace() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') {
            ++at_;
        }
    }

    // Moves only on a full match. At the end of the text substr gives an empty view and no word
    // matches, but with at_ beyond the end it would throw.
    bool Take(std::string_view word) {
        if (json_.substr(at_).starts_with(word)) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    // NOLINTNEXTLINE(misc-no-recursion): as deep as the text nests, at most DeepestNesting.
    bool ReadValue(JsonValue& value, int depth) {
        // The outermost value has depth 0, so 65 arrays inside one another are read and a 66th is
        // refused.
        if (depth > DeepestNesting) {
            return false;
        }
        switch (Peek()) {
            case '{':
                return ReadObject(value, depth);
            case '[':
                return ReadArray(value, depth);
            case '"':
                value.kind = JsonValue::Kind::Text;
                return ReadText(value.text);
            case 't':
            case 'f':
                value.kind = JsonValue::Kind::Boolean;
                // The first letter only picks the candidate; Take then demands the whole word, so
                // "tru" fails.
                value.text = Peek() == 't' ? "true" : "false";
                return Take(value.text);
            case 'n':
                value.kind = JsonValue::Kind::Null;
                return Take("null");
            // The end of the text and stray bytes land here too, and ReadNumber refuses them for
            // want of a digit.
            default:
                value.kind = JsonValue::Kind::Number;
                return ReadNumber(value.text);
        }
    }

    // NOLINTNEXTLINE(misc-no-recursion): as deep as the text nests, at most DeepestNesting.
    bool ReadObject(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++at_;
        SkipSpace();
        if (Take("}")) {
            return true;
        }
        do {
            SkipSpace();
            std::string name;
            // The check for a quote comes first because ReadText skips one byte unseen. It also
            // refuses a comma before the closing brace, as in {"a":1,}.
            if (Peek() != '"' || !ReadText(name)) {
                return false;
            }
            if (std::find(value.names.begin(), value.names.end(), name) != value.names.end()) {
                return false;
            }
            SkipSpace();
            if (!Take(":")) {
                return false;
            }
            SkipSpace();
            // The name and its item are added as a pair, which keeps both vectors in step; Member
            // relies on equal indexes.
            value.names.push_back(name);
            if (!ReadValue(value.items.emplace_back(), depth + 1)) {
                return false;
            }
            SkipSpace();
        } while (Take(","));
        return Take("}");
    }

    // NOLINTNEXTLINE(misc-no-recursion): as deep as the text nests, at most DeepestNesting.
    bool ReadArray(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++at_;
        SkipSpace();
        if (Take("]")) {
            return true;
        }
        do {
            SkipSpace();
            // The new item is filled in place. The reference holds because this vector does not
            // grow again until ReadValue returns. In "[1,]" the bracket after the comma is read as
            // a value and fails.
            if (!ReadValue(value.items.emplace_back(), depth + 1)) {
                return false;
            }
            SkipSpace();
        } while (Take(","));
        return Take("]");
    }

    // Fails when there is no digit at all, which is what refuses "1." and "1e".
    bool ReadDigits() {
        const std::size_t from = at_;
        while (Peek() >= '0' && Peek() <= '9') {
            ++at_;
        }
        return at_ > from;
    }

    bool ReadNumber(std::string& number) {
        const std::size_t from = at_;
        Take("-");
        // A leading 0 stands alone, so digits after it stay unread and fail in the caller.
        // Otherwise the first digit must be 1 to 9.
        if (!Take("0") && !(Peek() >= '1' && Peek() <= '9' && ReadDigits())) {
            return false;
        }
        if (Take(".") && !ReadDigits()) {
            return false;
        }
        if (Take("e") || Take("E")) {
            if (!Take("+")) {
                Take("-");
            }
            if (!ReadDigits()) {
                return false;
            }
        }
        // The number is kept as its characters and never converted, so no size or precision is
        // lost: "1e400" stays as it is.
        number = json_.substr(from, at_ - from);
        return true;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate, which ReadEscape ensures. 0xE9
    // takes two bytes: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void AppendUtf8(std::string& text, std::uint32_t codePoint) {
        if (codePoint < 0x80) {
            text += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            text += static_cast<char>(0xC0 | (codePoint >> 6U));
            text += static_cast<char>(0x80 | (codePoint & 0x3FU));
        } else if (codePoint < 0x10000) {
            text += static_cast<char>(0xE0 | (codePoint >> 12U));
            text += static_cast<char>(0x80 | ((codePoint >> 6U) & 0x3FU));
            text += static_cast<char>(0x80 | (codePoint & 0x3FU));
        } else {
            text += static_cast<char>(0xF0 | (codePoint >> 18U));
            text += static_cast<char>(0x80 | ((codePoint >> 12U) & 0x3FU));
            text += static_cast<char>(0x80 | ((codePoint >> 6U) & 0x3FU));
            text += static_cast<char>(0x80 | (codePoint & 0x3FU));
        }
    }

    bool ReadHex4(std::uint32_t& value) {
        value = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const int c = Peek();
            std::uint32_t nibble = 0;
            if (c >= '0' && c <= '9') {
                nibble = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                nibble = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                nibble = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
            value = value << 4U | nibble;
            ++at_;
        }
        return true;
    }

    // An escape after its backslash; a lone surrogate is refused.
    bool ReadEscape(std::string& text) {
        const int c = Peek();
        ++at_;
        constexpr std::string_view simple = "\"\\/bfnrt";
        // Matches the string above position by position: n is at index 5 in one, the line feed at
        // index 5 in the other. Change both together.
        constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
        if (const std::size_t which = simple.find(static_cast<char>(c));
            c >= 0 && which != std::string_view::npos) {
            text += meant[which];
            return true;
        }
        std::uint32_t codePoint = 0;
        if (c != 'u' || !ReadHex4(codePoint) || (codePoint >= 0xDC00 && codePoint <= 0xDFFF)) {
            return false;
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!Take("\\u") || !ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10U) + (low - 0xDC00);
        }
        AppendUtf8(text, codePoint);
        return true;
    }

    // One UTF-8 character, whole and shortest, copied.
    bool ReadCharacter(std::string& text) {
        const auto lead = static_cast<std::uint32_t>(Peek());
        // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only code points
        // past 0x10FFFF, so they get length 0, as stray continuation bytes do.
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || json_.size() - at_ < length) {
            return false;
        }
        // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        std::uint32_t codePoint = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t next = 1; next < length; ++next) {
            const auto byte = static_cast<unsigned char>(json_[at_ + next]);
            if ((byte & 0xC0U) != 0x80U) {
                return false;
            }
            codePoint = codePoint << 6U | (byte & 0x3FU);
        }
        // Indexed by length, the smallest code point that needs so many bytes. E0 80 80 decodes to
        // 0, below 0x800, and is refused.
        constexpr std::uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < lowest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        text.append(json_.substr(at_, length));
        at_ += length;
        return true;
    }

    bool ReadText(std::string& text) {
        ++at_;
        text.clear();
        while (Peek() != '"') {
            // Refuses raw control characters and, since Peek gives -1 there, a text that ends
            // before its closing quote.
            if (Peek() < 0x20) {
                return false;
            }
            if (Take("\\")) {
                if (!ReadEscape(text)) {
                    return false;
                }
            } else if (!ReadCharacter(text)) {
                return false;
            }
        }
        ++at_;
        return true;
    }

    std::string_view json_;
    std::size_t at_ = 0;
};

}  // namespace

// A value that is no object has no names and gives nullptr. The pointer leads into items, so it
// lasts only while this value lives unchanged.
const JsonValue* JsonValue::Member(std::string_view name) const {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? nullptr : &items[static_cast<std::size_t>(found - names.begin())];
}

// The result owns copies of its texts, so `json` need only last for the call.
std::optional<JsonValue> ReadJson(std::string_view json) {
    JsonValue value;
    if (!Reader(json).ReadDocument(value)) {
        return std::nullopt;
    }
    return value;
}
