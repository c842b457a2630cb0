// The page core's JSON: every byte a text may hold comes back as it went in.
#include "json_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json_reader.h"

namespace {

// Checks the exact bytes first, then reads them back, so a writer and reader that erred alike
// would still be caught.
TEST(JsonWriter, EscapesWhatJsonOrJavaScriptCannotTakeAsItIs) {
    // U+2027 and U+2030 sit just outside the escaped pair U+2028 and U+2029 and must pass
    // unescaped.
    std::string awkward = "\"\\/\x7F\xC3\xA9\u2028\u2029\u2027\u2030";
    for (char byte = 0; byte < 0x20; ++byte) {
        awkward += byte;
    }
    char buffer[512];
    JsonWriter json(buffer, sizeof buffer);
    json.BeginObject();
    json.TextMember("text", [&] { json << "plain " << Escaped{awkward}; });
    json.EndObject();
    const std::string_view written(buffer, json.Length());
    std::string expected = R"({"text":"plain \"\\/)"
                           "\x7F\xC3\xA9"
                           R"(\u2028\u2029)"
                           "\u2027\u2030";
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    for (std::size_t byte = 0; byte < 0x20; ++byte) {
        expected.append("\\u00").append(1, hexDigits[byte >> 4U]).append(1, hexDigits[byte & 15U]);
    }
    EXPECT_EQ(written, expected.append("\"}"));
    const std::optional<JsonValue> read = ReadJson(written);
    ASSERT_TRUE(read.has_value()) << written;
    ASSERT_NE(read->Member("text"), nullptr);
    EXPECT_EQ(read->Member("text")->text, "plain " + awkward);
}

}  // namespace
