// Concurrent requests of one account never spend the same gold twice.
#include "gameserver/ServerFixture.h"

#include <barrier>
#include <thread>

namespace gameserver::test {
namespace {

// Sets many threads against one server and compares the replies they got with the gold and items
// the accounts show. The first test releases fifty buyers of one account together; the second
// mixes writers, each on its own account, with threads that only sign in. Threads report through a
// slot of their own or through atomics.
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
    // The count must equal the number of threads: each waits here until all fifty have arrived,
    // and with fewer threads none would get through.
    std::barrier gate(Buyers);
    std::vector<std::thread> threads;
    for (int i = 0; i < Buyers; ++i) {
        // The index is copied because the loop goes on changing it; each thread writes only its
        // own element of a vector that is not resized.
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
    // Integer division gives 1000 / 70 = 14 purchases costing 980, so 20 gold remains and 36
    // buyers are refused.
    EXPECT_EQ(bought, Start / Price);
    EXPECT_EQ(refused, Buyers - Start / Price);
    const json info = p.MyInfo();
    EXPECT_EQ(info["gold"], Start - bought * Price);
    EXPECT_EQ(Player::ItemCount(info, 300), bought);
}

} // namespace
} // namespace gameserver::test

namespace gameserver::test {
namespace {

// Several accounts play at once while others only sign in: no write may fail, and every player
// reads back exactly what its last write replied.
TEST(Concurrency, MixedReadersAndWritersOnManyAccountsNeverFailOrReadStaleGold) {
    Server server([](Economy& e) {
        e.minClearSeconds = {0};
        e.startGold = 100000;
    });
    constexpr int Writers = 6;
    constexpr int Readers = 4;
    constexpr int Rounds = 40;
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < Writers; ++i) {
        players.push_back(std::make_unique<Player>(server, "mixed" + std::to_string(i)));
        players.back()->MyInfo();
    }
    std::atomic<int> failures{0};
    std::atomic<int> stale{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w] {
            Player& p = *players[static_cast<std::size_t>(w)];
            // A second client for the same id, so the read back does not go through the Player
            // that made the writes.
            Player reader(server, p.id());
            for (int round = 0; round < Rounds; ++round) {
                Reply bead = p.UseBead();
                Reply log = p.GameLog(0, 1, 50, bead.body.value("token", std::string()));
                Reply buy = p.Buy(301, 1);
                for (const Reply* r : {&bead, &log, &buy}) {
                    if (r->status != 200 || r->Result() != "SUCCESS") {
                        ++failures;
                    }
                }
                const json info = reader.MyInfo();
                // The defaults differ on purpose: if both replies lack gold, -1 against -2 still
                // counts as stale.
                if (info.value("gold", -1) != buy.body.value("gold", -2)) {
                    ++stale;
                }
            }
        });
    }
    for (int r = 0; r < Readers; ++r) {
        threads.emplace_back([&, r] {
            for (int i = 0; !done; ++i) {
                Player(server, "mixed" + std::to_string((i + r) % Writers)).MyInfo();
            }
        });
    }
    // Writers fill the first six slots and are joined first. Readers loop until done is set, so
    // joining them before that would hang.
    for (int w = 0; w < Writers; ++w) {
        threads[static_cast<std::size_t>(w)].join();
    }
    done = true;
    for (std::size_t i = Writers; i < threads.size(); ++i) {
        threads[i].join();
    }
    EXPECT_EQ(failures, 0) << "writes refused or failed under mixed load";
    EXPECT_EQ(stale, 0) << "my-info showed gold other than the last write's";
}

} // namespace
} // namespace gameserver::test
