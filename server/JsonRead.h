// Reading server replies: one JSON object, keys matched without regard to case, integers given as
// numbers or as decimal text, date-times as lenient local-time text.
#pragma once

#include "server/DateTime.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

using Json = nlohmann::json;

// Parses a reply body. Nothing when the text is not JSON or nests deeper than a reply ever does.
std::optional<Json> ParseJsonBody(std::string_view text);
// Parses a reply body that must be a JSON object.
std::optional<Json> ParseJsonObject(std::string_view text);

// The value under key in object: an exact match first, else the first key equal to it without
// regard to ASCII case. Null when object is not an object or has no such key.
const Json* FindKey(const Json& object, std::string_view key);

// An integer from a JSON number (integral, within 32 bits) or decimal text ("12", " -3 ").
std::optional<int> JsonToInt(const Json& value);
// The largest value the client takes from the server for any count, amount or index. Every server
// number is non-negative, and two of them can be added without overflow.
inline constexpr int kServerIntMax = 1000000000;
// A server number brought into 0..kServerIntMax before any arithmetic uses it.
int ClampServerInt(int value);
// Decimal text as a 32-bit integer; surrounding blanks allowed, nothing else.
std::optional<int> ParseDecimalInt(std::string_view text);
// The text of a value: a string as it is, a number or a flag as written; nothing for null,
// arrays and objects.
std::optional<std::string> JsonToText(const Json& value);
// A date-time from text in any form DateTime::TryParse takes.
std::optional<DateTime> JsonToDateTime(const Json& value);

// The body as it may be written to a log: the values of "sign" and "token" (any case, any depth)
// are replaced by "(hidden)". A body that is not JSON is shown only when it holds neither word.
std::string RedactedBody(std::string_view text);

} // namespace tv
