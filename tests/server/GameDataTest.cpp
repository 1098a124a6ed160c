/*
 * Checks the GameData singleton: a single instance under concurrent first use, its defaults, the
 * tables Init fills, and the setters and lookups for gifts, wheel segments, items and tails. The
 * fixture resets GameData before and after each test, so a test starts from the defaults and has
 * to call Init itself when it needs the seeded tables. Tests write the public fields directly and
 * then read the result back through the methods.
 */
#include "server/GameData.h"

#include "lobby/UIManager.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>
#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace tv {
namespace {

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override { GameData::ResetForTests(); }
    void TearDown() override { GameData::ResetForTests(); }
    GameData& data() { return GameData::Instance(); }
};

TEST_F(GameDataTest, InstanceIsCreatedOnceWhenManyThreadsAskAtOnce) {
    // Read after the reset in SetUp, so the test checks a difference and does not depend on how
    // many instances earlier tests built.
    const int before = GameData::constructedCount();
    constexpr int kThreads = 16;
    // Holds every thread until all 16 have arrived, so the first calls to Instance overlap.
    // Without it the first thread could finish before the second one starts.
    std::latch go(kThreads);
    std::vector<GameData*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            // Each thread writes only its own element and the vector keeps its size, so no lock is
            // needed; the joins make the writes visible to the test.
            seen[static_cast<size_t>(i)] = &GameData::Instance();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(GameData::constructedCount(), before + 1);
    // A set drops equal pointers, so a size of 1 means all 16 threads got the same object.
    EXPECT_EQ(std::set<GameData*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(&GameData::Instance(), seen[0]);
}

TEST_F(GameDataTest, DefaultsAreTheFreshAccount) {
    EXPECT_EQ(data().USER_ID, "test07");
    EXPECT_EQ(data().USER_NICKNAME, "nick01");
    EXPECT_EQ(data().USER_GOLD, 0);
    EXPECT_FALSE(data().SENDTICKET);
    EXPECT_EQ(data().TICKET_FREE_TIME, DateTime::MinValue());
    EXPECT_FALSE(data().SimCityInfo.has_value());
    EXPECT_TRUE(data().DicSkillItemList.empty());
}

TEST_F(GameDataTest, InitSeedsEveryItemSlotAndTenAdKindsButNotRevive) {
    data().Init();
    EXPECT_TRUE(data().SENDTICKET);
    ASSERT_EQ(data().DicSkillItemList.size(), 6u);
    for (auto [type, count] : data().DicSkillItemList) {
        EXPECT_EQ(count, 0) << ToString(type);
    }
    EXPECT_EQ(data().DicADConfigList.size(), 10u);
    EXPECT_EQ(data().DicADList.size(), 10u);
    EXPECT_FALSE(data().DicADConfigList.contains(AD_TYPE::REVIVE));
    EXPECT_TRUE(data().DicADList.contains(AD_TYPE::DAILY_REWARD));
}

TEST_F(GameDataTest, InitTwiceLeavesTheTablesAsOneRunDoes) {
    data().Init();
    const auto items = data().DicSkillItemList;
    const auto config = data().DicADConfigList;
    const auto used = data().DicADList;
    // Gives the second Init something to undo: FIRE at 7 and TICKET at 2 must return to the values
    // copied above.
    data().DicSkillItemList[DetailShop_TYPE::FIRE] = 7;
    data().DicADList[AD_TYPE::TICKET] = 2;
    data().Init();
    EXPECT_EQ(data().DicSkillItemList, items);
    EXPECT_EQ(data().DicADConfigList, config);
    EXPECT_EQ(data().DicADList, used);
}

TEST_F(GameDataTest, GiftCalendarDaysAndWrap) {
    EXPECT_EQ(data().NextGiftDay(3), 1) << "an empty calendar always wraps to day 1";
    data().SetDayGift(std::vector<DayGiftInfo>{{1, 100, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}});
    // Day 2 follows day 1, while day 3 is the last of the calendar and wraps to 1.
    EXPECT_EQ(data().NextGiftDay(1), 2);
    EXPECT_EQ(data().NextGiftDay(3), 1);
    ASSERT_NE(data().GetDailyGiftInfo(2), nullptr);
    EXPECT_EQ(data().GetDailyGiftInfo(2)->fire, 1);
    EXPECT_EQ(data().GetDailyGiftInfo(4), nullptr);

    // DAILY_GIFT is the dividing line: day 2 itself is GIFT, day 1 below it is GIFTED and day 3
    // above it is NORMAL.
    data().DAILY_GIFT = 2;
    EXPECT_EQ(data().GetGiftType(2), DayGift_TYPE::GIFT);
    EXPECT_EQ(data().GetGiftType(1), DayGift_TYPE::GIFTED);
    EXPECT_EQ(data().GetGiftType(3), DayGift_TYPE::NORMAL);

    data().SetDayGift(std::vector<DayGiftInfo>{});
    EXPECT_TRUE(data().DailyGiftInfos.empty());
    data().SetDayGift(std::nullopt);
    EXPECT_TRUE(data().DailyGiftInfos.empty());
}

TEST_F(GameDataTest, DailyGiftTurnsOverAtLocalMidnight) {
    // The gift time is one minute before midnight and the first check one minute after it. Two
    // minutes are enough, so the date decides and not a span of 24 hours.
    data().DAILY_GIFT_TIME = *DateTime::Make(2025, 12, 31, 23, 59);
    EXPECT_TRUE(data().CheckDailyGift(*DateTime::Make(2026, 1, 1, 0, 1)));
    EXPECT_FALSE(data().CheckDailyGift(*DateTime::Make(2025, 12, 31, 8, 0)));
}

TEST_F(GameDataTest, WheelLookupTakesTheFirstSegmentOfAPosition) {
    // Both segments cover position 4, so list order decides and idx 1 wins.
    data().SetLuckyWheel(std::vector<LuckyWheelInfo>{{1, 0, 4, LuckeyWheelType::GOLD, 100},
                                                     {2, 0, 4, LuckeyWheelType::TICKET, 1}});
    ASSERT_NE(data().GetLuckyWheelInfo(4), nullptr);
    EXPECT_EQ(data().GetLuckyWheelInfo(4)->idx, 1);
    EXPECT_EQ(data().GetLuckyWheelInfo(5), nullptr);
    data().SetLuckyWheel(std::nullopt);
    EXPECT_TRUE(data().LuckyWheelInfoList.empty());
}

TEST_F(GameDataTest, ServerItemListOverwritesCountsAndAddsKnownSkinsOnce) {
    Scene scene;
    GameObject* lobby = scene.CreateGameObject("UIManager");
    auto* ui = lobby->AddComponent<UIManager>();
    ui->SkinList = {{100, "basic"}, {103, "cat"}};
    ASSERT_EQ(UIManager::Instance(), ui);

    data().Init();
    data().DicSkillItemList[DetailShop_TYPE::FIRE] = 9;
    data().SkinList = {100};
    // 300 overwrites FIRE's 9 with 4 and 51 sets the wheel count to 2. Skin 100 is already owned,
    // 103 is added once though it comes twice, and 150 is dropped because the lobby's SkinList
    // does not know it.
    data().SetUserItem({{300, 4}, {700, 8}, {51, 2}, {100, 1}, {103, 1}, {150, 1}, {103, 1}},
                       [ui](int skin) { return ui->FindSkin(skin) != nullptr; });
    EXPECT_EQ(data().SkillItemCount(DetailShop_TYPE::FIRE), 4);
    EXPECT_EQ(data().SkillItemCount(DetailShop_TYPE::LUCKYWHEEL), 2);
    EXPECT_EQ(data().DicSkillItemList.size(), 6u) << "item 700 adds no slot";
    EXPECT_EQ(data().SkinList, (std::vector<int>{100, 103}));
}

TEST_F(GameDataTest, AbsentKeysReadAsZero) {
    EXPECT_EQ(data().SkillItemCount(DetailShop_TYPE::JUMP), 0);
    data().DicTailList[100] = 5;
    EXPECT_EQ(data().TailCount(100), 5);
    EXPECT_EQ(data().TailCount(101), 0);
}

} // namespace
} // namespace tv
