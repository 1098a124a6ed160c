/*
 * Keeps one settings record for the process, parsed from JSON text on first use and cached.
 * SetResource only stores the text and drops the cached record; the next a() does the parsing. Bad
 * text is logged and replaced by defaults, so a() has a record to return in every case.
 */
#include "services/Config.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace tv {

namespace {

struct Store {
    std::string resource;
    std::optional<Config> loaded;
};

Store& TheStore() {
    static Store store;
    return store;
}

// A missing key is silent and leaves out at its default; a null or a value of another kind throws
// inside get and is logged. An int field accepts a JSON number with a fraction and truncates it,
// so 2.7 is read as 2.
template <class T>
void Read(const nlohmann::json& object, const char* key, T& out) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return;
    }
    try {
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        Log::Error(std::string("SettingData: ") + key + " has the wrong type; its default is kept");
    }
}

} // namespace

bool Config::Parse(std::string_view text, Config& out, std::string& error) {
    // The false argument turns exceptions off: malformed text comes back as a discarded value,
    // tested below.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "SettingData is not a JSON object";
        return false;
    }
    // The record is filled in a local one and moved out at the end, so out is untouched when Parse
    // fails.
    Config c;
    Read(root, "IsGoogleAdTest", c.IsGoogleAdTest);
    Read(root, "checkTimer", c.checkTimer);
    Read(root, "gameoverToShowAd", c.gameoverToShowAd);
    Read(root, "SimulatedAdSeconds", c.SimulatedAdSeconds);
    if (const auto units = root.find("AdUnits"); units != root.end() && units->is_object()) {
        // The table points into c, so it must be used up before c is moved. A new unit id needs
        // its field and a row here.
        std::pair<const char*, std::string*> ids[] = {
            {"CONST_TEST_BANNER_ID", &c.CONST_TEST_BANNER_ID},
            {"CONST_TEST_INTERSTITIAL_ID", &c.CONST_TEST_INTERSTITIAL_ID},
            {"CONST_TEST_VIDEO_ID", &c.CONST_TEST_VIDEO_ID},
            {"CONST_TEST_AD_FAIL_VIDEO_ID", &c.CONST_TEST_AD_FAIL_VIDEO_ID},
            {"CONST_BANNER_ID", &c.CONST_BANNER_ID},
            {"CONST_INTERSTITIAL_ID", &c.CONST_INTERSTITIAL_ID},
            {"CONST_DOUBLE_GOLD_ID", &c.CONST_DOUBLE_GOLD_ID},
            {"CONST_TICKET_ID", &c.CONST_TICKET_ID},
            {"CONST_REVIVE_ID", &c.CONST_REVIVE_ID},
            {"CONST_SKILL_ITEM_ID", &c.CONST_SKILL_ITEM_ID},
            {"CONST_SIMCITY_AD_ID", &c.CONST_SIMCITY_AD_ID},
            {"CONST_LUCKEY_WHEEL_ID", &c.CONST_LUCKEY_WHEEL_ID},
            {"CONST_DAILY_REWARD_ID", &c.CONST_DAILY_REWARD_ID},
            {"CONST_JUMP_ITEM_ID", &c.CONST_JUMP_ITEM_ID},
        };
        for (auto& [key, field] : ids) {
            Read(*units, key, *field);
        }
    }
    out = std::move(c);
    return true;
}

const Config& Config::a() {
    Store& store = TheStore();
    if (!store.loaded) {
        Config c;
        std::string error;
        if (store.resource.empty()) {
            Log::Info("Create SettingData");
        } else if (!Parse(store.resource, c, error)) {
            Log::Error(error + "; the defaults are used");
            c = Config{};
        }
        store.loaded = std::move(c);
    }
    return *store.loaded;
}

void Config::SetResource(std::string text) {
    Store& store = TheStore();
    store.resource = std::move(text);
    // This destroys the record a() handed out, so a reference from a() must not be kept across
    // SetResource.
    store.loaded.reset();
}

} // namespace tv
