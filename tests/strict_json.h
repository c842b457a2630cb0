// The core's answers read back as the page reads them, by Debian's
// nlohmann-json3-dev: what JSON.parse would refuse is refused here too.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The value `text` holds; nothing where it is not exactly one JSON value in
// well-formed UTF-8. nlohmann also takes two things JSON.parse does not
// flag, so they are refused here: a leading byte order mark, which it skips,
// and a member named twice in one object, where JSON.parse would silently
// keep the last and the page would read a value the core did not mean.
inline std::optional<nlohmann::json> ReadJson(std::string_view text) {
    using nlohmann::json;
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    // The names met so far in each object that is open.
    std::vector<std::vector<std::string>> open;
    bool namedTwice = false;
    auto watch = [&](int /*depth*/, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            open.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            open.pop_back();
        } else if (event == json::parse_event_t::key && !open.empty()) {
            const auto& name = parsed.get_ref<const std::string&>();
            for (const std::string& earlier : open.back()) {
                namedTwice = namedTwice || earlier == name;
            }
            open.back().push_back(name);
        }
        return true;
    };
    json parsed = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || namedTwice) {
        return std::nullopt;
    }
    return parsed;
}
