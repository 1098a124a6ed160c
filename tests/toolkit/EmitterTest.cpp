/*
 * Follows coins of the two emitters from their making through the flight to the state in which
 * they wait for the next call. EmitAnimator makes its coins over several frames, sends a shower
 * with one Play and parks the landed coins far up or down; EmitAnimator2 sends one coin for a Play
 * and keeps idle ones switched off. SetUp builds the template, points and castle that both draw
 * on, and Play chooses the target from the points. Frames have to run between creating an emitter
 * and playing it, or there are no coins to fly.
 */
#include "ToolkitFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/EmitAnimator.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/Tweener.h"

namespace tv {
namespace {

class Emitters : public testing::ToolkitScene {
protected:
    void SetUp() override {
        coin = scene.CreateTemplate("Coin");
        coin->AddComponent<SpriteRenderer>()->sprite = "coin";
        coins = Make("Coins");
        for (int i = 0; i < 4; ++i) {
            GameObject* p = Make(("Point" + std::to_string(i)).c_str());
            // The points lie at x = 0, 10, 20 and 30, and the castle well away from them, so a
            // wrong start or target shows in the position.
            p->transform().SetPosition({static_cast<float>(i) * 10.0f, 5.0f, 0.0f});
            points.emplace_back(p);
        }
        castle = Make("Castle0");
        castle->transform().SetPosition({-20.0f, -20.0f, 0.0f});
    }

    // The fields are filled before any frame runs, so the emitter's set-up finds them. The effect
    // member is replaced as well and refers to the latest emitter made here.
    EmitAnimator* Spread(int count, EmitType type = EmitType::SPREAD) {
        GameObject* o = Make("Emitter");
        auto* e = o->AddComponent<EmitAnimator>();
        e->emitObj = coin;
        e->trCoins = coins;
        e->Counter = count;
        e->moveTime = 0.5f;
        e->aniType = type;
        e->TrCoinEffectPos = points;
        e->TrSimCoinEffect = {castle};
        effect = Make("StartEffect");
        e->startEffect = effect;
        return e;
    }

    // Coins parked far out of sight, up or down.
    static int Parked(const std::vector<Ref<GameObject>>& made, float sign) {
        int n = 0;
        for (const auto& c : made) {
            n += c && c->transform().localPosition().y * sign >= EmitAnimator::kParkDistance * 0.5f ? 1 : 0;
        }
        return n;
    }

    GameObject* coin = nullptr;
    GameObject* coins = nullptr;
    GameObject* castle = nullptr;
    GameObject* effect = nullptr;
    std::vector<Ref<GameObject>> points;
};

TEST_F(Emitters, TheSetUpMakesSevenCoinsAFrameAndAnEarlyShowerUsesWhatExists) {
    EmitAnimator* e = Spread(20);
    RunFrames(1);
    EXPECT_EQ(e->coinCount(), 7u);
    EXPECT_EQ(Parked(e->tempObj, 1.0f), 7) << "made out of sight";
    EXPECT_FALSE(effect->activeSelf()) << "the start effect hides";
    // Played after one frame, when 7 of the 20 coins exist. The making goes on behind the shower:
    // 7, 14 and then 20, so three more frames are enough.
    e->Play(false, RewardType::DOUBLE_REWARD_COIN);
    int flying = 0;
    for (const auto& c : e->tempObj) {
        flying += GameObjectExtension::IsTweening(c.Get()) ? 1 : 0;
    }
    EXPECT_EQ(flying, 7);
    RunFrames(3);
    EXPECT_EQ(e->coinCount(), 20u);
    EXPECT_TRUE(e->pooled());
}

TEST_F(Emitters, ASpreadShowerScattersFliesToTheTargetAndParksItsCoinsForTheNext) {
    EmitAnimator* e = Spread(10);
    RunFrames(4);
    ASSERT_TRUE(e->pooled());
    e->Play(false, RewardType::SIMCITY_COIN);
    EXPECT_EQ(e->target, points[0]->transform().position()) << "castle gold flies to the lobby counter";
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(effect->transform().position(), castle->transform().position());
    for (const auto& c : e->tempObj) {
        EXPECT_EQ(c->transform().position(), castle->transform().position())
            << "every coin starts at the castle";
    }
    // Before the earliest flight (0.8 of the shortest scatter time), coins stand within the scatter.
    RunFor(0.35f);
    float spread = 0.0f;
    for (const auto& c : e->tempObj) {
        spread =
            std::max(spread, Vector3::Distance(c->transform().position(), castle->transform().position()));
    }
    // The lower bound proves that the coins left the castle at all, and the upper one is the
    // widest scatter, 3.5, plus rounding.
    EXPECT_GT(spread, 0.5f);
    EXPECT_LE(spread, 3.5f + 1e-3f);
    RunFor(2.2f);
    EXPECT_EQ(Parked(e->tempObj, 1.0f), 10) << "landed coins are parked up";
    EXPECT_FALSE(effect->activeSelf());

    // With true the shower heads for points[1] instead of points[0], and the sign passed to Parked
    // flips with it.
    e->Play(true, RewardType::SIMCITY_COIN);
    EXPECT_EQ(e->target, points[1]->transform().position());
    RunFor(2.5f);
    EXPECT_EQ(Parked(e->tempObj, -1.0f), 10) << "a shower towards the point below parks its coins down";
}

TEST_F(Emitters, DirectCoinsAreParkedSoASecondShowerFindsThem) {
    EmitAnimator* e = Spread(5, EmitType::DIRECT);
    RunFrames(3);
    // The second round is the real check: coins destroyed on landing in the first would fail its
    // opening assertion.
    for (int shower = 0; shower < 2; ++shower) {
        e->Play(false, RewardType::DOUBLE_REWARD_COIN);
        for (const auto& c : e->tempObj) {
            ASSERT_TRUE(c) << "shower " << shower;
            EXPECT_EQ(c->transform().localScale(), Vector3(0.0f, 0.0f, 0.0f)) << "a coin waits unseen";
        }
        // Three seconds outlast the flights, so no tween may be left running on a coin.
        RunFor(3.0f);
        for (const auto& c : e->tempObj) {
            ASSERT_TRUE(c) << "the coins outlive the shower";
            EXPECT_FALSE(GameObjectExtension::IsTweening(c.Get()));
        }
        EXPECT_EQ(Parked(e->tempObj, 1.0f), 5);
    }
}

TEST_F(Emitters, WithNoCoinsAShowerOnlyPlacesAndShowsTheStartEffect) {
    EmitAnimator* e = Spread(0);
    RunFrames(2);
    e->Play(true, RewardType::SIMCITY_COIN);
    EXPECT_TRUE(effect->activeSelf());
    // With true the effect stands at points[0], not at the castle as it does with false.
    EXPECT_EQ(effect->transform().position(), points[0]->transform().position());
    // Any other type moves nothing and keeps the target.
    e->target = {1, 2, 3};
    e->Play(false, RewardType::GAMECLEAR_COIN);
    EXPECT_EQ(e->target, Vector3(1, 2, 3));
}

TEST_F(Emitters, TheSingleCoinEmitterFliesIdleCoinsAndIgnoresCallsBeyondThem) {
    GameObject* o = Make("Emitter2");
    auto* e = o->AddComponent<EmitAnimator2>();
    e->emitObj = coin;
    e->trCoins = coins;
    e->Counter = 3;
    e->moveTime = 0.5f;
    e->TrCoinEffectPos = points;
    RunFrames(2);
    ASSERT_EQ(e->coinCount(), 3u);
    for (const auto& c : e->tempObj) {
        EXPECT_FALSE(c->activeSelf()) << "idle coins wait switched off";
    }
    // Five calls meet three idle coins, so the last two find none and must leave the flying ones
    // alone.
    for (int i = 0; i < 5; ++i) {
        e->Play(1.0f, -4.0f);
    }
    EXPECT_EQ(e->busyCount(), 3);
    EXPECT_EQ(e->tempObj[0]->transform().position(), Vector3(1.0f, -4.0f, 0.0f));
    // Half of the 0.5 s move time, so the coin should be halfway.
    RunFor(0.25f);
    // The path is straight: halfway along the line from the start to the clear counter.
    const Vector3 mid = (Vector3(1.0f, -4.0f, 0.0f) + points[2]->transform().position()) * 0.5f;
    // The line runs from (1, -4) to (20, 5), so its middle is (10.5, 0.5). It is about 21 units
    // long, and 0.6 allows for the coin being slightly before or past the middle.
    EXPECT_NEAR(Vector3::Distance(e->tempObj[0]->transform().position(), mid), 0.0f, 0.6f);
    RunFor(0.5f);
    EXPECT_EQ(e->busyCount(), 0);
    for (const auto& c : e->tempObj) {
        EXPECT_FALSE(c->activeSelf());
    }
    // The earlier flights have ended, so this call must find a coin that has already flown once.
    e->Play(0.0f, 0.0f);
    EXPECT_EQ(e->busyCount(), 1) << "a landed coin flies again";
}

} // namespace
} // namespace tv
