// A strict JSON reader for the tests and the fuzzer: the core's answers are
// read back as the page reads them, and anything JSON.parse would refuse
// (or take differently) is refused here too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Boolean, Number, Text, Array, Object };
    Kind kind = Kind::Null;
    // A text's characters in UTF-8, a number as written, "true" or "false".
    std::string text;
    // An array's items, or an object's values in the order written.
    std::vector<JsonValue> items;
    // An object's member names, one for each of its items.
    std::vector<std::string> names;

    // The member `name` of an object, or nothing.
    [[nodiscard]] const JsonValue* Member(std::string_view name) const;
};

// The value that `json` holds, or nothing where it is not exactly one JSON
// value in valid UTF-8, or where an object names a member twice.
std::optional<JsonValue> ReadJson(std::string_view json);
