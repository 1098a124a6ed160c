// Converting reply bodies into the list records and flat records.
#include "server/Records.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <string>

namespace tv {
namespace {

// The text must parse to a JSON object: ParseJsonObject returns nothing for any other text, and
// value() would then have nothing to hand back.
Json Body(const std::string& text) {
    return ParseJsonObject(text).value();
}

// Reads one body as several record types, each picking out its own key and passing over the rest.
// "ADCONFIG", "AD_TYPE" and "MaxCount" match their lower-case names, and the quoted numbers "500"
// and "3" arrive as integers.
TEST(Records, OneBodyFillsSeveralRecordsAndKeysIgnoreCase) {
    Json body = Body(R"({"result":"SUCCESS",
        "ADCONFIG":[{"AD_TYPE":"500","maxcount":5},{"ad_type":81,"MaxCount":"3"}],
        "simcity":[{"level":10,"open_type":1,"open_gold":"100","reward_gold":20,"reward_time":60}],
        "luckywheel":[{"idx":7,"group":1,"position":2,"type":3,"count":1}]})");
    auto ads = ReadRecord<AD_CONFIG_LIST>(body);
    // ASSERT rather than EXPECT, because the lines below dereference the list and index into it.
    ASSERT_TRUE(ads && ads->Units);
    ASSERT_EQ(ads->Units->size(), 2u);
    EXPECT_EQ((*ads->Units)[0].ad_type, 500);
    EXPECT_EQ((*ads->Units)[0].maxcount, 5);
    EXPECT_EQ((*ads->Units)[1].maxcount, 3);
    auto castle = ReadRecord<SimCityInfo>(body);
    ASSERT_TRUE(castle && castle->Units && castle->Units->size() == 1);
    EXPECT_EQ((*castle->Units)[0].open_gold, 100);
    EXPECT_EQ((*castle->Units)[0].reward_time, 60);
    auto wheel = ReadRecord<LUCKYWHEEL_LIST>(body);
    ASSERT_TRUE(wheel && wheel->Items);
    EXPECT_EQ((*wheel->Items)[0].type, LuckeyWheelType::TICKET);
    // Records whose key is absent come back with no list at all.
    auto gifts = ReadRecord<DAILYGIFT_LIST>(body);
    // The conversion itself succeeds; only the list inside is unset. That keeps an absent key
    // apart from a malformed one, which yields no record.
    ASSERT_TRUE(gifts);
    EXPECT_FALSE(gifts->Items);
}

// Separates an empty list, which is present with no entries, from a null one, which reads like an
// absent key. Fields missing from an entry keep 0 or empty text.
TEST(Records, EmptyAndNullListsAndMissingFields) {
    Json body = Body(R"({"my_simcity":[],"my_items":null,"shopitem":[{"idx":101}]})");
    auto built = ReadRecord<SimCityBuildInfo>(body);
    ASSERT_TRUE(built && built->Units);
    EXPECT_TRUE(built->Units->empty());
    auto items = ReadRecord<UserItemList>(body);
    ASSERT_TRUE(items);
    EXPECT_FALSE(items->items);
    auto shop = ReadRecord<ShopItemList>(body);
    ASSERT_TRUE(shop && shop->Items);
    EXPECT_EQ((*shop->Items)[0].idx, 101);
    EXPECT_EQ((*shop->Items)[0].pay_amt, 0);
    EXPECT_EQ((*shop->Items)[0].item, "");
}

TEST(Records, DateTimesAreLenientAndMissingOnesAreTheMinimum) {
    Json body = Body(R"({"ticket_time":"2026-12-22 10:05:00","ticket_free_time":"2026-12-22T09:00:00.250Z",
        "my_simcity":[{"type":2,"updatetime":"not a date","rewardtime":"2026-12-23"}]})");
    auto times = ReadRecord<TICKET_TIME>(body);
    ASSERT_TRUE(times);
    // The body holds no creation time, and a missing date becomes the minimum without failing the
    // record.
    EXPECT_EQ(times->GameCreateTime, DateTime::MinValue());
    EXPECT_EQ(times->TicketTime, DateTime::Make(2026, 12, 22, 10, 5, 0).value());
    // The fraction .250 is kept as 250 milliseconds, and the trailing Z does not shift the hour:
    // 09:00 stays 09:00.
    EXPECT_EQ(times->TicketFreeTime, DateTime::Make(2026, 12, 22, 9, 0, 0, 250).value());
    auto mine = ReadRecord<User_TICKET_TIME>(body);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->TicketTime, times->TicketTime);
    auto built = ReadRecord<SimCityBuildInfo>(body);
    ASSERT_TRUE(built && built->Units);
    // An unreadable date costs only its own field: it becomes the minimum, while the entry and its
    // list survive. A date without a time means midnight.
    EXPECT_EQ((*built->Units)[0].updatetime, DateTime::MinValue());
    EXPECT_EQ((*built->Units)[0].rewardtime, DateTime::Make(2026, 12, 23).value());
}

// Unlike a bad date, one wrong list or integer in an entry makes the whole record fail, so the
// caller gets nothing rather than a partly filled list.
TEST(Records, MalformedListsFailTheConversion) {
    // Keeps messages below Error out of the test output. The checks use EXPECT, so a failed one
    // still reaches the line that restores Info.
    Log::SetMinimumLevel(LogLevel::Error);
    for (const char* text : {
             R"({"my_items":{"item_id":300}})",              // not a list
             R"({"my_items":[5]})",                          // entry not an object
             R"({"my_items":[{"item_id":"3x","count":1}]})", // not an integer
             R"({"my_items":[{"item_id":300,"count":1.5}]})",
             R"({"my_items":[{"item_id":300,"count":null}]})",
             R"({"my_items":[{"item_id":4294967296}]})", // beyond 32 bits
         }) {
        EXPECT_FALSE(ReadRecord<UserItemList>(Body(text))) << text;
    }
    // Body() can only return objects, so the top-level array is handed to ReadRecord directly.
    EXPECT_FALSE(ReadRecord<UserItemList>(Json::array()));
    Log::SetMinimumLevel(LogLevel::Info);
}

// A whole-valued 3.0 is accepted, as are blanks around the digits and a leading plus. 2147483648
// is one above the largest 32-bit integer and gives nothing, like empty text, hex, booleans and
// null.
TEST(JsonRead, IntegersFromNumbersOrDecimalText) {
    EXPECT_EQ(JsonToInt(Json(12)), 12);
    EXPECT_EQ(JsonToInt(Json(-7)), -7);
    EXPECT_EQ(JsonToInt(Json(3.0)), 3);
    EXPECT_EQ(JsonToInt(Json(" 42 ")), 42);
    EXPECT_EQ(JsonToInt(Json("+5")), 5);
    EXPECT_EQ(JsonToInt(Json("2147483648")), std::nullopt);
    EXPECT_EQ(JsonToInt(Json("")), std::nullopt);
    EXPECT_EQ(JsonToInt(Json("0x10")), std::nullopt);
    EXPECT_EQ(JsonToInt(Json(true)), std::nullopt);
    EXPECT_EQ(JsonToInt(Json(nullptr)), std::nullopt);
}

TEST(JsonRead, BodiesThatAreNotObjectsOrNestTooDeepAreRefused) {
    EXPECT_FALSE(ParseJsonObject("[]"));
    EXPECT_FALSE(ParseJsonObject("{\"a\":1"));
    EXPECT_FALSE(ParseJsonObject(""));
    // The 200 brackets are balanced, so depth is the only ground for refusing this text. The
    // accepted one below nests five levels.
    std::string deep = "{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_FALSE(ParseJsonObject(deep));
    EXPECT_TRUE(ParseJsonObject(R"({"a":[[{"b":[1]}]]})"));
}

TEST(JsonRead, RedactedBodiesHideSignAndTokenValues) {
    // "Sign" is capitalised and "token" sits inside a list entry, so hiding must ignore case and
    // reach nested objects.
    std::string shown = RedactedBody(R"({"Sign":"S3CRET","list":[{"token":"T0KEN"}],"gold":5})");
    EXPECT_EQ(shown.find("S3CRET"), std::string::npos);
    EXPECT_EQ(shown.find("T0KEN"), std::string::npos);
    EXPECT_NE(shown.find("\"gold\":5"), std::string::npos);
    // The closing brace is missing, so the value has to be hidden even when the text cannot be
    // parsed.
    EXPECT_EQ(RedactedBody(R"({"sign":"S3CRET")").find("S3CRET"), std::string::npos);
    EXPECT_EQ(RedactedBody("<html>busy</html>"), "<html>busy</html>");
}

} // namespace
} // namespace tv
