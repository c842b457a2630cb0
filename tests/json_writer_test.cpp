// The page core's JSON: every byte a text may hold, in a value or a member's
// name, comes back as it went in.
#include "json_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "strict_json.h"

namespace {

TEST(JsonWriter, EscapesWhatJsonCannotTakeAsItIs) {
    std::string awkward = "\"\\/\x7F\xC3\xA9\u2028\u2029\u2027\u2030";
    for (char byte = 0; byte < 0x20; ++byte) {
        awkward += byte;
    }
    char buffer[1024];
    JsonWriter json(buffer, sizeof buffer);
    json.BeginObject();
    json.TextMember("text", [&] { json << "plain " << awkward; });
    json.TextMember(awkward, [&] { json << "named"; });
    json.EndObject();
    const std::string_view written(buffer, json.Length());
    std::string escaped = R"(\"\\/)"
                          "\x7F\xC3\xA9\u2028\u2029\u2027\u2030";
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    for (std::size_t byte = 0; byte < 0x20; ++byte) {
        escaped.append("\\u00").append(1, hexDigits[byte >> 4U]).append(1, hexDigits[byte & 15U]);
    }
    EXPECT_EQ(written, R"({"text":"plain )" + escaped + R"(",")" + escaped + R"(":"named"})");
    const std::optional<nlohmann::json> read = ReadJson(written);
    ASSERT_TRUE(read.has_value()) << written;
    EXPECT_EQ(read->value("text", "(no text)"), "plain " + awkward);
    EXPECT_EQ(read->value(awkward, "(no such member)"), "named");
}

// The reader the tests take the core's answers through refuses what
// JSON.parse refuses, and a member named twice, so that no answer the page
// could not read passes them.
TEST(ReadJson, RefusesWhatThePageCouldNotRead) {
    for (const std::string_view json : {
             std::string_view("\xEF\xBB\xBF{}"),
             std::string_view(R"({"a":1,"a":2})"),
             std::string_view(R"({"a":{"b":1,"b":1}})"),
             std::string_view("\"\xC3\""),
             std::string_view("\"\xC0\xAF\""),
             std::string_view("\"\xED\xA0\x80\""),
             std::string_view(R"("\uD800")"),
             std::string_view(R"("\uDC00")"),
             std::string_view("\"\x01\""),
             std::string_view("{} {}"),
             std::string_view("[1,]"),
             std::string_view("01"),
             std::string_view("{\"a\":1}\x0B"),
             std::string_view("/**/{}"),
         }) {
        EXPECT_FALSE(ReadJson(json).has_value()) << json;
    }
    for (const std::string_view json : {
             std::string_view(R"({"a":{"b":1},"b":[{"a":2}]})"),
             std::string_view(" \t\r\n\"\xF0\x9F\x98\x80\\uD83D\\uDE00\" "),
         }) {
        EXPECT_TRUE(ReadJson(json).has_value()) << json;
    }
}

}  // namespace
