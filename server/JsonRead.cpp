/*
 * Turns server reply text into a checked JSON tree and reads single values out of it. A body goes
 * through ParseJsonBody or ParseJsonObject, FindKey picks a value, and the JsonTo functions
 * convert it; failure comes back as an empty optional or a null pointer. RedactedBody uses the
 * same parse to make a copy of a body for the log. No state is kept between calls.
 */
#include "server/JsonRead.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tv {

namespace {

// Replies nest two or three levels; anything far deeper is refused before it can cost stack.
constexpr int kMaxDepth = 32;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) {
        return false;
    }
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (EqualsIgnoreCase(text.substr(i, word.size()), word)) {
            return true;
        }
    }
    return false;
}

bool IsSecretKey(std::string_view key) {
    return EqualsIgnoreCase(key, "sign") || EqualsIgnoreCase(key, "token");
}

void Redact(Json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (IsSecretKey(it.key())) {
                // The whole value goes, even an object or array, so nothing beneath it is visited.
                it.value() = "(hidden)";
            } else {
                Redact(it.value());
            }
        }
    } else if (value.is_array()) {
        for (Json& element : value) {
            Redact(element);
        }
    }
}

} // namespace

std::optional<Json> ParseJsonBody(std::string_view text) {
    bool tooDeep = false;
    Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        // The outermost container starts at depth 0, so 33 nested levels pass and the next one is
        // refused. Returning false only drops that value while parsing goes on, hence the flag
        // that rejects the whole body.
        if (depth > kMaxDepth &&
            (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    Json parsed = Json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
    if (tooDeep || parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<Json> ParseJsonObject(std::string_view text) {
    std::optional<Json> parsed = ParseJsonBody(text);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return parsed;
}

const Json* FindKey(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto exact = object.find(std::string(key));
    if (exact != object.end()) {
        return &*exact;
    }
    // Json objects iterate in key order, not in reply order: for "gold" with both "Gold" and
    // "GOLD" present, "GOLD" is found first.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (EqualsIgnoreCase(it.key(), key)) {
            return &it.value();
        }
    }
    return nullptr;
}

std::optional<int> ParseDecimalInt(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // std::from_chars reads a minus but no plus, so the plus is removed here. Without the check
    // that follows, "+-5" would be read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over, as in "12a", and a value outside int, as in "2147483648", both give nothing.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int ClampServerInt(int value) {
    // -5 becomes 0 and 2000000000 becomes 1000000000; two such maxima add up to 2000000000, still
    // below the int limit of 2147483647.
    return std::clamp(value, 0, kServerIntMax);
}

std::optional<int> JsonToInt(const Json& value) {
    constexpr int64_t kMin = std::numeric_limits<int>::min();
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    // is_number_integer is true for unsigned values too, so they are left to the branch below.
    // Read as int64_t, 18446744073709551615 would come out as -1 and pass the range test.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        int64_t v = value.get<int64_t>();
        if (v < kMin || v > kMax) {
            return std::nullopt;
        }
        return static_cast<int>(v);
    }
    if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(kMax)) {
            return std::nullopt;
        }
        return static_cast<int>(v);
    }
    if (value.is_number_float()) {
        double v = value.get<double>();
        // 3.0 is accepted and 3.5 is not. The range test has to come before the cast, which is
        // undefined for a double that int cannot hold.
        if (!std::isfinite(v) || v != std::floor(v) || v < static_cast<double>(kMin) ||
            v > static_cast<double>(kMax)) {
            return std::nullopt;
        }
        return static_cast<int>(v);
    }
    if (value.is_string()) {
        return ParseDecimalInt(value.get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::optional<std::string> JsonToText(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number() || value.is_boolean()) {
        return value.dump();
    }
    return std::nullopt;
}

std::optional<DateTime> JsonToDateTime(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return DateTime::TryParse(value.get_ref<const std::string&>());
}

std::string RedactedBody(std::string_view text) {
    std::optional<Json> parsed = ParseJsonBody(text);
    if (parsed) {
        Redact(*parsed);
        return parsed->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    // Without a parse the keys cannot be told apart, so any occurrence of either word hides the
    // whole text; "design" is enough, as it contains "sign".
    if (ContainsIgnoreCase(text, "sign") || ContainsIgnoreCase(text, "token")) {
        return "(" + std::to_string(text.size()) + " bytes, not shown)";
    }
    constexpr size_t kShown = 2000;
    return text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
}

} // namespace tv
