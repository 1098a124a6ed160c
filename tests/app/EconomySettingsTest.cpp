// Changed economy rules for the embedded server: each setting lands on its rule, in its type.
#include "app/EconomySettings.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace tv {
namespace {

namespace fs = std::filesystem;

class EconomySettings : public ::testing::Test {
protected:
    const fs::path base = fs::path(TURREVANE_ASSETS_DIR) / "economy.json";
    // The process id in the name keeps test processes that run at the same time from writing over
    // each other's file.
    const fs::path out =
        fs::temp_directory_path() / ("economy-settings-" + std::to_string(::getpid()) + ".json");
    // Removing a file that does not exist is no error, so this also suits the test whose settings
    // are refused.
    void TearDown() override { fs::remove(out); }
    nlohmann::json Read() {
        std::ifstream in(out);
        return nlohmann::json::parse(in);
    }
};

TEST_F(EconomySettings, SetsEachRuleInItsTypeAndKeepsTheRest) {
    std::string error;
    // The rule's present type decides how a value is read: on becomes a string without quotes, 20
    // a number and false a boolean. A number in the key, as in revive_gold.2, picks an array
    // element counted from 0.
    ASSERT_TRUE(
        WriteEconomyWithSettings(base,
                                 {"service.ischeck=on", "new_account.free_play=false", "new_account.gold=20",
                                  "revive.revive_gold.2=350", "service.version=\"2.0.0\""},
                                 out, error))
        << error;
    const nlohmann::json doc = Read();
    std::ifstream original(base);
    const nlohmann::json before = nlohmann::json::parse(original);
    EXPECT_EQ(doc.at("service").at("ischeck"), "on");
    EXPECT_EQ(doc.at("service").at("version"), "2.0.0");
    EXPECT_EQ(doc.at("new_account").at("free_play"), false);
    EXPECT_EQ(doc.at("new_account").at("gold"), 20);
    EXPECT_EQ(doc.at("revive").at("revive_gold").at(2), 350);
    // Setting element 2 must leave its neighbours in the same array alone, and a group that no
    // setting names must come through unchanged.
    EXPECT_EQ(doc.at("revive").at("revive_gold").at(0), before.at("revive").at("revive_gold").at(0));
    EXPECT_EQ(doc.at("luckywheel"), before.at("luckywheel"));
}

TEST_F(EconomySettings, ASettingThatDoesNotFitIsRefusedWithWhy) {
    struct Case {
        const char* setting;
        const char* error;
    };
    // The messages are compared whole, so a change of wording in the writer has to be made here
    // too. The gold rule takes whole numbers, which is why 1.5 is refused like a word, and index 3
    // is refused because an array is not extended.
    const Case cases[] = {
        {"service.ischek=on", "the economy has no rule service.ischek"},
        {"new_account.gold=lots", "new_account.gold takes a number, not lots"},
        {"new_account.gold=1.5", "new_account.gold takes a number, not 1.5"},
        {"new_account.free_play=yes", "new_account.free_play takes true or false, not yes"},
        {"ads=1", "ads is a group of rules; set one of its values"},
        {"revive.revive_gold.3=1", "the economy has no rule revive.revive_gold.3"},
        {"revive.revive_gold.x=1", "the economy has no rule revive.revive_gold.x"},
        {"gold", "\"gold\" is not KEY=VALUE"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteEconomyWithSettings(base, {c.setting}, out, error)) << c.setting;
        EXPECT_EQ(error, c.error) << c.setting;
    }
    std::string error;
    // An unreadable rules file is reported by its path.
    EXPECT_FALSE(WriteEconomyWithSettings("/no/such/economy.json", {"a=1"}, out, error));
    EXPECT_EQ(error, "cannot read the economy rules in /no/such/economy.json");
}

} // namespace
} // namespace tv
