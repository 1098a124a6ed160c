/*
 * Converts a parsed reply body into a typed record. ReadRecord checks the body, builds a default
 * record and hands both to a FieldReader; the ReadFields overload for the record's type then names
 * the key of each field. List fields go through FieldReader::List, which opens a nested reader per
 * array entry and calls ReadFields again for the element type. Outer and nested readers write to
 * one error string, so a failure at any depth stops further reads and ReadRecord gives nothing
 * back.
 */
#include "server/Records.h"

#include "platform/core/Log.h"

namespace tv {

namespace {

// Reads the fields of one JSON object into one record; the first failure is kept in error.
class FieldReader {
public:
    // Both arguments are kept as references, so the JSON object and the error string must outlive
    // the reader.
    FieldReader(const Json& object, std::string& error) : object_(object), error_(error) {}

    // Unlike Text and Date, this has no null test of its own: a JSON null goes to JsonToInt like
    // any other value, and its answer decides between a stored number and a failed record.
    void Int(const char* key, int& field) {
        const Json* value = Find(key);
        if (!value) {
            return;
        }
        std::optional<int> parsed = JsonToInt(*value);
        if (!parsed) {
            Fail(std::string("not an integer: ") + key);
            return;
        }
        // Integers of the reply, including those of list entries and the wheel type, reach their
        // fields through this clamp, so a record holds the clamped number and not the raw one.
        field = ClampServerInt(*parsed);
    }

    void Text(const char* key, std::string& field) {
        const Json* value = Find(key);
        if (!value || value->is_null()) {
            return;
        }
        std::optional<std::string> text = JsonToText(*value);
        if (!text) {
            Fail(std::string("not a text: ") + key);
            return;
        }
        field = std::move(*text);
    }

    void Date(const char* key, DateTime& field) {
        const Json* value = Find(key);
        if (!value || value->is_null()) {
            return;
        }
        std::optional<DateTime> parsed = JsonToDateTime(*value);
        if (!parsed) {
            // Fail is not called here, so one bad date costs only its own field and the reading of
            // the remaining keys goes on.
            Log::Error(std::string("[Records] unreadable date-time, kept as the minimum date: ") + key);
            field = DateTime::MinValue();
            return;
        }
        field = *parsed;
    }

    void WheelType(const char* key, LuckeyWheelType& field) {
        // Seeded with the current value because Int leaves its target alone when the key is
        // missing; the write-back below then restores the same type.
        int value = static_cast<int>(field);
        Int(key, value);
        field = static_cast<LuckeyWheelType>(value);
    }

    // Defined after the ReadFields overloads, since the two call each other: an overload asks for
    // a list, and the list calls the overload of its element.
    template <class Element>
    void List(const char* key, std::optional<std::vector<Element>>& field);

    // The error text doubles as the success flag, so every reason given to Fail must be non-empty.
    bool ok() const { return error_.empty(); }

private:
    // Null means either that the key is missing or that an earlier read failed. Callers treat both
    // alike, which is why the ReadFields overloads need no check between their lines.
    const Json* Find(const char* key) { return ok() ? FindKey(object_, key) : nullptr; }
    void Fail(std::string reason) {
        if (error_.empty()) {
            error_ = std::move(reason);
        }
    }

    const Json& object_;
    std::string& error_;
};

// The strings are the server's key names and the overload is picked by record type. A new field
// needs a line here, or it silently stays at its default.
void ReadFields(FieldReader& r, AD_CONFIG& e) {
    r.Int("ad_type", e.ad_type);
    r.Int("maxcount", e.maxcount);
}
void ReadFields(FieldReader& r, AD_UNIT& e) {
    r.Int("ad_type", e.ad_type);
    r.Int("ad_count", e.ad_count);
}
void ReadFields(FieldReader& r, SimCityUnit& e) {
    r.Int("level", e.level);
    r.Int("open_type", e.open_type);
    r.Int("open_gold", e.open_gold);
    r.Int("reward_gold", e.reward_gold);
    r.Int("reward_time", e.reward_time);
}
void ReadFields(FieldReader& r, SimCityBuildUnit& e) {
    r.Int("type", e.type);
    r.Date("updatetime", e.updatetime);
    r.Date("rewardtime", e.rewardtime);
}
void ReadFields(FieldReader& r, Item& e) {
    r.Int("item_id", e.item_id);
    r.Int("count", e.count);
}
void ReadFields(FieldReader& r, shopItem& e) {
    r.Int("idx", e.idx);
    r.Text("item", e.item);
    r.Int("item_qty", e.item_qty);
    r.Int("addtail", e.addtail);
    r.Text("pay_type", e.pay_type);
    r.Int("pay_amt", e.pay_amt);
}
void ReadFields(FieldReader& r, LuckyWheelInfo& e) {
    r.Int("idx", e.idx);
    r.Int("group", e.group);
    r.Int("position", e.position);
    r.WheelType("type", e.type);
    r.Int("count", e.count);
}
void ReadFields(FieldReader& r, DayGiftInfo& e) {
    r.Int("idx", e.idx);
    r.Int("gold", e.gold);
    r.Int("fire", e.fire);
    r.Int("god", e.god);
}
void ReadFields(FieldReader& r, AD_CONFIG_LIST& e) {
    r.List("adconfig", e.Units);
}
void ReadFields(FieldReader& r, AD_TYPE_LIST& e) {
    r.List("my_ad", e.Units);
}
void ReadFields(FieldReader& r, SimCityInfo& e) {
    r.List("simcity", e.Units);
}
void ReadFields(FieldReader& r, SimCityBuildInfo& e) {
    r.List("my_simcity", e.Units);
}
void ReadFields(FieldReader& r, UserItemList& e) {
    r.List("my_items", e.items);
}
void ReadFields(FieldReader& r, ShopItemList& e) {
    r.List("shopitem", e.Items);
}
void ReadFields(FieldReader& r, LUCKYWHEEL_LIST& e) {
    r.List("luckywheel", e.Items);
}
void ReadFields(FieldReader& r, DAILYGIFT_LIST& e) {
    r.List("daygift", e.Items);
}
// Two keys differ from their fields in more than case or underscores alone: create_time fills
// GameCreateTime, so renaming the field must not change the key.
void ReadFields(FieldReader& r, TICKET_TIME& e) {
    r.Date("create_time", e.GameCreateTime);
    r.Date("ticket_time", e.TicketTime);
    r.Date("ticket_free_time", e.TicketFreeTime);
}
void ReadFields(FieldReader& r, User_TICKET_TIME& e) {
    r.Date("ticket_free_time", e.TicketFreeTime);
    r.Date("ticket_time", e.TicketTime);
}

template <class Element>
void FieldReader::List(const char* key, std::optional<std::vector<Element>>& field) {
    const Json* value = Find(key);
    // A missing or null list leaves the optional without a value, while an empty array passes on
    // and yields an empty vector, so users can tell the two apart.
    if (!value || value->is_null()) {
        return;
    }
    if (!value->is_array()) {
        Fail(std::string("not a list: ") + key);
        return;
    }
    // Collected aside and moved into the field only at the end, so a list that fails halfway never
    // shows up partly filled.
    std::vector<Element> elements;
    elements.reserve(value->size());
    for (const Json& entry : *value) {
        if (!entry.is_object()) {
            Fail(std::string("a list entry is not an object: ") + key);
            return;
        }
        Element element{};
        FieldReader inner(entry, error_);
        ReadFields(inner, element);
        // The inner reader reports into the same string, so this sees its failure. With my_items
        // entries {item_id 5, count 2} and {item_id "x"}, the second sets the error, its count is
        // no longer looked up, and items is never assigned.
        if (!ok()) {
            return;
        }
        elements.push_back(std::move(element));
    }
    field = std::move(elements);
}

} // namespace

template <class Record>
std::optional<Record> ReadRecord(const Json& body) {
    if (!body.is_object()) {
        Log::Error("[Records] the reply is not a JSON object");
        return std::nullopt;
    }
    std::string error;
    Record record{};
    FieldReader reader(body, error);
    ReadFields(reader, record);
    if (!error.empty()) {
        Log::Error("[Records] " + error);
        return std::nullopt;
    }
    return record;
}

// The template body lives in this source file, so other files can link only against the types
// instantiated here; a new top-level record needs its own line.
template std::optional<AD_CONFIG_LIST> ReadRecord<AD_CONFIG_LIST>(const Json&);
template std::optional<AD_TYPE_LIST> ReadRecord<AD_TYPE_LIST>(const Json&);
template std::optional<SimCityInfo> ReadRecord<SimCityInfo>(const Json&);
template std::optional<SimCityBuildInfo> ReadRecord<SimCityBuildInfo>(const Json&);
template std::optional<UserItemList> ReadRecord<UserItemList>(const Json&);
template std::optional<ShopItemList> ReadRecord<ShopItemList>(const Json&);
template std::optional<LUCKYWHEEL_LIST> ReadRecord<LUCKYWHEEL_LIST>(const Json&);
template std::optional<DAILYGIFT_LIST> ReadRecord<DAILYGIFT_LIST>(const Json&);
template std::optional<TICKET_TIME> ReadRecord<TICKET_TIME>(const Json&);
template std::optional<User_TICKET_TIME> ReadRecord<User_TICKET_TIME>(const Json&);

} // namespace tv
