/*
 * Checks how the pick-up spawner places food, stars, fire and god-mode items and boosters, and
 * what happens when the head takes them or leaves them behind. The tests hold both spawners, set
 * chances and intervals by hand, and then either call one wave directly or enable the spawner and
 * let its timers run. Pick-ups come from pools, so being taken, passed or refused shows as an
 * inactive object and not as a destroyed one. Settings that would start other waves have to be
 * silenced before frames run with the spawner enabled, or extra pieces would spoil the counts.
 */
#include "SceneFixture.h"
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "field/FoodBehavior.h"
#include "field/FoodManager.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/random/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tv {
namespace {

using testing::SceneFixture;

class FoodScene : public SceneFixture {
protected:
    // Plays into the run with both spawners held and every pick-up and block off the course.
    void PlayQuietly(int parts = 6) { SceneFixture::PlayQuietly(parts, true); }

    // Pooled pick-ups stay children of the spawner while they are parked, so the active flag is
    // what separates pieces on the course from spare ones.
    std::vector<GameObject*> Active(const char* tag) {
        std::vector<GameObject*> out;
        Transform& t = food().transform();
        for (int i = 0; i < t.childCount(); ++i) {
            GameObject* o = t.GetChild(i)->gameObject();
            if (o->activeSelf() && o->CompareTag(tag)) {
                out.push_back(o);
            }
        }
        return out;
    }

    float PartX() { return Part(0)->transform().position().x; }
    float U5() { return SnakeMovement::ViewHalfWidth() / 5.0f; }
    // The height of a wave's line: the distance ahead, plus two fifths of the half width, plus the
    // head height cut to a whole number. With a distance of 10, a half width of 5 and a head at
    // 7.8 it is 10 + 2 + 7 = 19.
    float WaveY() { return food().foodDistance + 2.0f * U5() + std::trunc(PartY(0)); }
};

TEST_F(FoodScene, TheStagesFirstSlotAlwaysGetsFoodTwoUnitsBelowTheLine) {
    PlayQuietly(6);
    // A slot draws from 0 to 100 and places on a draw at or below the chance, so even a chance of 0
    // places on a draw of 0; a fixed seed keeps those draws away from 0.
    Random::InitState(11);
    food().foodAppearanceFrequency = 0;
    // This flag forces one piece into the first slot whatever the chance, and the wave clears it
    // again. The leftmost slot lies three fifths of the half width left of the centre.
    food().isFirstSpawn = true;
    food().SpawnFood();
    const auto foods = Active("Food");
    ASSERT_EQ(foods.size(), 1u) << "frequency 0 places only the guaranteed piece";
    EXPECT_NEAR(foods[0]->transform().position().x, -3.0f * U5(), 1e-4f);
    EXPECT_NEAR(foods[0]->transform().position().y, WaveY() - 2.0f, 1e-4f);
    EXPECT_FALSE(food().isFirstSpawn);
    const int worth = foods[0]->GetComponent<FoodBehavior>()->foodAmount;
    EXPECT_GE(worth, 1);
    EXPECT_LE(worth, 9);
    EXPECT_EQ(foods[0]->GetComponentInChildren<TextLabel>(true)->text, std::to_string(worth));
    EXPECT_EQ(foods[0]->GetComponent<SpriteRenderer>()->sprite, "tail_00") << "the chapter's tail picture";
    // With the flag used up and the chance at 0, a second wave adds nothing, so the count stays at
    // one.
    food().SpawnFood();
    EXPECT_EQ(Active("Food").size(), 1u);
}

TEST_F(FoodScene, WavesGrowTheIntervalUpToItsCeilingAndAShortSnakeGetsThreeAtOnce) {
    PlayQuietly(3);
    food().foodAppearanceFrequency = 100;
    food().foodTimeBetweenFoodSpawn = 1.0f;
    food().foodItemIncreaseTime = 1.0f;
    food().foodLimitedTime = 5.0f;
    food().isFirstSpawn = false;
    food().foodCount = 0;
    food().SpawnFood();
    // Three waves with a step of 1 carry the interval from 1 to the limit of 5, where it is held.
    EXPECT_FLOAT_EQ(food().foodTimeBetweenFoodSpawn, 5.0f);
    EXPECT_EQ(food().foodCount, 3);
    EXPECT_EQ(Active("Food").size(), 15u) << "three waves of five, at the same slots";

    // A long snake gets one wave.
    ParkPickUps();
    // Grows the snake from three parts to six, which is long enough to end the triple waves.
    for (int i = 0; i < 3; ++i) {
        snake().AddBodyPart();
    }
    food().foodCount = 0;
    food().SpawnFood();
    EXPECT_EQ(Active("Food").size(), 5u);
}

TEST_F(FoodScene, ItemChanceFollowsTheFrequency) {
    Random::InitState(7);
    struct Case {
        int q;
        double low, high;
    };
    // Below 99 the rate follows 1 / (100 - q): 98 passes about one time in 2 and 90 about one in
    // 10. 99 does not fit that pattern and never passes, while 100 and above pass each time.
    for (const Case c : {Case{100, 1.0, 1.0}, Case{120, 1.0, 1.0}, Case{99, 0.0, 0.0}, Case{98, 0.44, 0.56},
                         Case{90, 0.07, 0.13}}) {
        int passed = 0;
        // With 4000 tries the spread of the measured rate is about 0.008 at one half and 0.005 at
        // one tenth, so the bands are over six spreads wide on each side.
        for (int i = 0; i < 4000; ++i) {
            passed += FoodManager::ItemChance(c.q) ? 1 : 0;
        }
        const double rate = passed / 4000.0;
        EXPECT_GE(rate, c.low) << "q = " << c.q;
        EXPECT_LE(rate, c.high) << "q = " << c.q;
    }
}

TEST_F(FoodScene, FoodOfAGivenWorthIsExactAndItsWorthDoesNotStickToThePooledPiece) {
    PlayQuietly(6);
    // A worth of zero or less places nothing at all, so callers need not filter it out.
    food().SpecifiedSpawnFood({0.0f, PartY(0) + 5.0f}, 0);
    food().SpecifiedSpawnFood({0.0f, PartY(0) + 5.0f}, -3);
    EXPECT_TRUE(Active("Food").empty());
    food().SpecifiedSpawnFood({0.5f, PartY(0) + 5.0f}, 1);
    auto foods = Active("Food");
    ASSERT_EQ(foods.size(), 1u);
    auto* piece = foods[0]->GetComponent<FoodBehavior>();
    EXPECT_EQ(piece->foodAmount, 1);
    EXPECT_TRUE(piece->fixLife);
    EXPECT_EQ(foods[0]->GetComponentInChildren<TextLabel>(true)->text, "1");
    Random::InitState(3);
    // The given worth acts as an upper limit: 4 yields anything from 1 to 4, and a given 1 is
    // exact because nothing else fits.
    for (int i = 0; i < 50; ++i) {
        food().SpecifiedSpawnFood({0.5f, PartY(0) + 5.0f}, 4);
        const auto* last = Active("Food").back()->GetComponent<FoodBehavior>();
        ASSERT_GE(last->foodAmount, 1);
        ASSERT_LE(last->foodAmount, 4);
    }
    ParkPickUps();
    food().isFirstSpawn = true;
    food().foodAppearanceFrequency = 0;
    food().SpawnFood();
    ASSERT_EQ(Active("Food").size(), 1u);
    // The wave draws from the same pool that has just taken back the pieces of fixed worth, so the
    // flag has to be reset when a piece is handed out again.
    EXPECT_FALSE(Active("Food")[0]->GetComponent<FoodBehavior>()->fixLife);
}

TEST_F(FoodScene, TheHeadTakesFoodForItsWorthAndStarsForTheClear) {
    PlayQuietly(6);
    food().SpecifiedSpawnFood({PartX(), PartY(0) + 1.0f}, 1);
    GameObject* piece = Active("Food").at(0);
    // The food sits one unit above the head in the same column, so the snake reaches it without
    // being steered.
    ASSERT_TRUE(runner->RunUntil([&] { return !piece->activeSelf(); }, 1.5));
    runner->RunFrames(1);
    EXPECT_EQ(snake().BodyParts.size(), 7u) << "a food worth 1 adds exactly one part";

    // The spawner reports what was taken once the frame's contacts are done; no wave is due meanwhile.
    food().foodTimeBetweenFoodSpawn = food().starTimeBetweenFoodSpawn = 1000.0f;
    food().limitedGodItemCount = food().limitedFireItemCount = 0;
    food().minBoosterSpawnDist = 1000;
    // The report is sent by the spawner, which therefore has to be running. The long intervals,
    // zero limits and large booster distance set above keep it from adding pieces of its own.
    food().SetEnabled(true);
    std::vector<RunState::PickUp> taken;
    run().onPickUpTaken = [&](const RunState::PickUp& n) { taken.push_back(n); };
    food().SpecifiedSpawnFood({PartX(), PartY(0) + 1.0f}, 9);
    piece = Active("Food").at(0);
    // Read before the piece is eaten, since 9 is just the upper limit of its worth. A worth of 6
    // would take the snake from 7 to 13 parts.
    const int worth = piece->GetComponent<FoodBehavior>()->foodAmount;
    ASSERT_TRUE(runner->RunUntil([&] { return !piece->activeSelf(); }, 1.5));
    runner->RunFrames(1);
    EXPECT_EQ(snake().BodyParts.size(), static_cast<size_t>(7 + worth));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].amount, worth);
    EXPECT_EQ(taken[0].parts, 7 + worth);

    GameObject* star = food().starPool.NextGameObject({PartX(), PartY(0) + 1.0f});
    ASSERT_TRUE(runner->RunUntil([&] { return !star->activeSelf(); }, 1.5));
    // A star counts in its own score; the ordinary score is still 0, even after the food taken
    // before.
    EXPECT_EQ(run().STARSCORE, 1);
    EXPECT_EQ(run().SCORE, 0);
}

TEST_F(FoodScene, PickUpsFarBelowTheHeadGoBackToTheirPools) {
    PlayQuietly(6);
    // One piece on each side of the removal limit: 9 below the head must stay, 11 below must be
    // parked.
    GameObject* piece = food().foodPool.NextGameObject({2.0f, PartY(0) - 9.0f});
    GameObject* item = food().firePool.NextGameObject({-2.0f, PartY(0) - 11.0f});
    runner->RunFrames(2);
    EXPECT_TRUE(piece->activeSelf()) << "9 below the head stays";
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(food().firePool.parkedIndices().size(), food().firePool.GetPoolList().size());
}

TEST_F(FoodScene, ItemWavesKeepTheirLimitsSpacingAndTheEndOfTheCourse) {
    PlayQuietly(6);
    // A limit of 0 runs no god-mode wave however short the interval.
    food().limitedGodItemCount = 0;
    food().godAppearanceFrequency = 100;
    food().godTimeBetweenFoodSpawn = 0.05f;
    food().limitedFireItemCount = 0;
    food().SetEnabled(true);
    // At an interval of 0.05 about ten waves would fall due in this half second, so an empty
    // course shows that the limit is what stops them.
    runner->RunFor(0.5);
    EXPECT_TRUE(Active("GodMode").empty());
    // Held again so that the item wave below is the one called by hand.
    food().SetEnabled(false);

    food().godItemCount = 0;
    food().godItemIncreaseTime = 3.0f;
    food().godTimeBetweenFoodSpawn = 1.0f;
    food().SpawnGodMode();
    const auto items = Active("GodMode");
    ASSERT_GE(items.size(), 2u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_FLOAT_EQ(items[i]->transform().localScale().x, 0.4f);
        // Starting at i + 1 tests each pair once and never an item against itself.
        for (size_t j = i + 1; j < items.size(); ++j) {
            EXPECT_GE(Vector2::Distance(items[i]->transform().position().xy(),
                                        items[j]->transform().position().xy()),
                      FoodManager::kItemSpacing);
        }
    }
    EXPECT_EQ(food().godItemCount, static_cast<int>(items.size()));
    // Each item placed adds the step of 3 to the interval: two items give 1 + 3 * 2 = 7.
    EXPECT_FLOAT_EQ(food().godTimeBetweenFoodSpawn, 1.0f + 3.0f * static_cast<float>(items.size()));

    // Late in the course stars and items are no longer placed, yet the star wave still counts.
    ParkPickUps();
    food().starAppearanceFrequency = 100;
    food().fireAppearanceFrequency = 100;
    const int stars = food().starCount;
    // Written directly before the call, with no frame between them, so the wave sees a progress of
    // 0.8.
    gc().Percent = 0.8f;
    food().SpawnStar();
    gc().Percent = 0.8f;
    food().SpawnFire();
    EXPECT_TRUE(Active("Star").empty());
    EXPECT_TRUE(Active("Fire").empty());
    EXPECT_EQ(food().starCount, stars + 1);
    gc().Percent = 0.5f;
    // At half the course the same call fills its five slots, which shows that progress alone held
    // the stars back.
    food().SpawnStar();
    EXPECT_EQ(Active("Star").size(), 5u);
}

TEST_F(FoodScene, WithTheSpawnFlagOffTheTimersRunButNoWaveIsPlaced) {
    PlayQuietly(6);
    food().foodAppearanceFrequency = food().starAppearanceFrequency = 100;
    food().foodTimeBetweenFoodSpawn = food().starTimeBetweenFoodSpawn = 0.1f;
    food().foodItemIncreaseTime = food().starItemIncreaseTime = 0.0f;
    food().minBoosterSpawnDist = 0;
    // Together with a required distance of 0 this makes a booster due at once, so its absence is
    // caused by the flag.
    food().previousSnakePos = {};
    gc().IsRemove = false;
    food().SetEnabled(true);
    float longest = 0.0f;
    // The condition never becomes true, so the run lasts the whole second and the condition serves
    // to sample the timer as it goes.
    runner->RunUntil(
        [&] {
            longest = std::max(longest, food().thisFoodTime);
            return false;
        },
        1.0);
    EXPECT_TRUE(Active("Food").empty());
    EXPECT_TRUE(Active("Star").empty());
    EXPECT_TRUE(Active("Booster").empty());
    // The timer may pass its interval by up to one frame before it starts over. If it did not
    // restart while the flag is off, it would climb towards a full second.
    EXPECT_LE(longest, 0.1f + 1.0f / 30.0f) << "the food timer keeps cycling";
    gc().IsRemove = true;
    ASSERT_TRUE(runner->RunUntil([&] { return Active("Food").size() >= 5; }, 0.5));
}

TEST_F(FoodScene, AFireItemOnABlockIsRemovedAndGivesItsPlaceBack) {
    PlayQuietly(6);
    food().fireItemCount = 1;
    food().fireItemIncreaseTime = 4.0f;
    food().fireTimeBetweenFoodSpawn = 10.0f;
    const Vector2 at{1.5f, PartY(0) + 6.0f};
    GameObject* item = food().firePool.NextGameObject(at);
    // The block is placed at exactly the item's position, so the two overlap from the first frame.
    GameObject* block = scene->Instantiate(*blocks().BlockPrefab01.Get(), {at.x, at.y, 0.0f},
                                           Quaternion::Identity(), &blocks().transform());
    block->GetComponent<AutoDestroy>()->life = 5;
    runner->RunFrames(3);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(food().fireItemCount, 0);
    // Removing the item undoes what placing it cost: the count drops from 1 to 0 and the step of 4
    // is taken back from the interval, 10 - 4 = 6.
    EXPECT_FLOAT_EQ(food().fireTimeBetweenFoodSpawn, 6.0f);
}

TEST_F(FoodScene, BoostersComeEachTimeTheSnakeHasClimbedFarEnough) {
    PlayQuietly(6);
    food().minBoosterSpawnDist = 3;
    // The climb is measured from here, so the first booster falls due about 3 units later.
    food().previousSnakePos = Part(0)->transform().position();
    food().SetEnabled(true);
    food().limitedGodItemCount = food().limitedFireItemCount = 0;
    food().foodTimeBetweenFoodSpawn = food().starTimeBetweenFoodSpawn = 1000.0f;
    ASSERT_TRUE(runner->RunUntil([&] { return !Active("Booster").empty(); }, 5.0));
    GameObject* booster = Active("Booster")[0];
    EXPECT_TRUE(booster->GetComponent<BoxCollider2D>()->enabled());
    // Spawning moves the mark up to the head, which starts the next stretch; the tolerance covers
    // the climb within a frame.
    EXPECT_NEAR(food().previousSnakePos.y, PartY(0), 0.2f);
    EXPECT_GT(booster->transform().position().y, PartY(0) + 10.0f);
    const float x = booster->transform().position().x;
    const float u = SnakeMovement::ViewHalfWidth() / 4.0f;
    // Solves the column formula for its index: after removing the shift, which scales with the
    // aspect, x must be a whole number of column widths. The index runs from -2 to 1, so a booster
    // has four possible columns.
    const float k = (x - food().BoosterDeltaPos * food().currentAspect) / (u * food().BoosterInterval);
    EXPECT_NEAR(k, std::round(k), 1e-3f);
    EXPECT_GE(std::round(k), -2.0f);
    EXPECT_LE(std::round(k), 1.0f);
}

} // namespace
} // namespace tv
