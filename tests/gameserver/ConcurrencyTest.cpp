// Concurrent requests of one account never spend the same gold twice.
#include "gameserver/ServerFixture.h"

#include <barrier>
#include <thread>

namespace gameserver::test {
namespace {

TEST(Concurrency, FiftyPurchasesAtOnceNeverSpendMoreGoldThanThereIs) {
    constexpr int Start = 1000;
    constexpr int Price = 70;
    Server server([](Economy& e) {
        e.startGold = Start;
        for (auto& s : e.shop) {
            if (s.idx == 301) {
                s.payAmt = Price;
            }
        }
    });
    Player p(server, "crowd");
    p.MyInfo();

    constexpr int Buyers = 50;
    std::vector<std::string> results(Buyers);
    std::barrier gate(Buyers);
    std::vector<std::thread> threads;
    for (int i = 0; i < Buyers; ++i) {
        threads.emplace_back([&, i] {
            gate.arrive_and_wait();
            results[i] = p.Buy(301, 1).Result();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    const int bought = static_cast<int>(std::count(results.begin(), results.end(), "SUCCESS"));
    const int refused = static_cast<int>(std::count(results.begin(), results.end(), "LOW MONEY"));
    EXPECT_EQ(bought, Start / Price);
    EXPECT_EQ(refused, Buyers - Start / Price);
    const json info = p.MyInfo();
    EXPECT_EQ(info["gold"], Start - bought * Price);
    EXPECT_EQ(Player::ItemCount(info, 300), bought);
}

} // namespace
} // namespace gameserver::test
