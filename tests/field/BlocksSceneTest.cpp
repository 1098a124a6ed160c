/*
 * Checks how the block spawner fills the course ahead of a climbing snake: rows, single blocks,
 * barriers, rocks, the food under full rows, and the bars attached to blocks. Tests that call a
 * spawn method directly first play into the run, hold the spawner and clear the course, so the
 * objects they inspect come from their own calls. Spawning creates a block at once, but its
 * number, its burst and the fate of its bars are settled in the frames that follow, so it matters
 * whether a field is written before or after frames are run. Random outcomes are pinned by seeds,
 * by chances outside the draw range or by a scripted source.
 */
#include "SceneFixture.h"
#include "app/SceneValues.h"
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "field/Obstacles.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/random/Random.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"

#include <algorithm>
#include <cmath>

namespace tv {
namespace {

using testing::SceneFixture;

class BlocksScene : public SceneFixture {
protected:
    // Plays into the run with the spawner's own timers and rows held, and the course emptied.
    void PlayQuietly() {
        Build();
        PlayToGame();
        // Held only after play has begun, because starting the game spawns a first row that the
        // course clearing then has to take away.
        blocks().SetEnabled(false);
        ClearCourse();
    }

    // The extra frame lets queued destruction finish, so a following spawn does not meet objects
    // that are already on their way out.
    void ClearCourse() {
        EmptyCourse();
        runner->RunFrames(1);
    }

    // Looks at direct children of the spawner and skips objects that are inactive or waiting to be
    // destroyed. Parked and dying objects stay in the hierarchy for a while, and counting them
    // would make sizes depend on when in the frame the call is made.
    std::vector<GameObject*> Children(const char* tag) {
        std::vector<GameObject*> out;
        Transform& t = blocks().transform();
        for (int i = 0; i < t.childCount(); ++i) {
            GameObject* o = t.GetChild(i)->gameObject();
            if (o->CompareTag(tag) && o->activeSelf() && !o->isDestroyPending()) {
                out.push_back(o);
            }
        }
        return out;
    }

    float HeadY() { return Part(0)->transform().position().y; }
};

TEST_F(BlocksScene, RowsComeAheadOfTheHeadAsTheSnakeClimbs) {
    Build();
    PlayToGame();
    // God mode lets the unsteered snake climb through the rows.
    snake().isPowerUpSpeed = true;
    // The count is taken as a baseline, so the wait below detects one more row whatever size the
    // first row had.
    const size_t first = Children("Box").size();
    ASSERT_GE(first, 1u) << "the stage set-up spawns the first row";
    const float rowY = Children("Box").front()->transform().position().y;
    EXPECT_GT(rowY, HeadY() + 5.0f) << "the row waits above the top of the view";
    // Chapter 0 spaces rows 15 units of climb apart.
    const float start = HeadY();
    // An empty body also ends the wait, so a dead snake stops the run early and the next assertion
    // reports that cause instead of a plain timeout.
    ASSERT_TRUE(
        runner->RunUntil([&] { return Children("Box").size() > first || snake().BodyParts.empty(); }, 8.0));
    ASSERT_FALSE(snake().BodyParts.empty());
    // A new row is noticed on a frame boundary, after the head has passed the exact distance,
    // hence the half unit of tolerance.
    EXPECT_NEAR(HeadY() - start, static_cast<float>(blocks().minSpawnDist), 0.5f);
}

// One set of chances with the row it must give: the number of blocks, then how many of them have
// HpKind 2 (weak) and HpKind 3 (weakest).
struct RowCase {
    std::array<int32_t, 3> percent;
    size_t blocks;
    int weak;
    int weakest;
};

TEST_F(BlocksScene, RowSizeFollowsTheChancesAndOneBlockIsWeakestInEveryRowOfTwoOrMore) {
    PlayQuietly();
    // The chances lie beyond the 0 to 100 draw, so the seed cannot change the row size: 101 passes
    // on each draw and -1 on none. A full row must hold one weak and one weakest block, rows of
    // three and two just a weakest one, and a lone block neither.
    const RowCase cases[] = {
        {{101, 0, 0}, 4, 1, 1},
        {{-1, 102, 0}, 3, 0, 1},
        {{-1, 0, 102}, 2, 0, 1},
        {{-1, 0, 0}, 1, 0, 0},
    };
    const float w = SnakeMovement::ViewHalfWidth();
    const float unit = w / 4.0f;
    // 9:16 passes the tall-screen test: the distance ahead grows by a third, the head height does not.
    const float expectedY = static_cast<float>(static_cast<int>(HeadY())) +
                            (scene::kDistanceSnakeBarrier + 2.0f * unit) * (4.0f / 3.0f);
    for (const RowCase& c : cases) {
        for (int seed = 1; seed <= 12; ++seed) {
            // Reseeding for each row makes a failure repeatable from the seed printed in the
            // message.
            Random::InitState(seed);
            blocks().BarrierBoxPercent = c.percent;
            const auto row = blocks().SpawnBarrier01();
            ASSERT_EQ(row.size(), c.blocks) << "percent " << c.percent[0];
            // Indexed by HpKind, so a kind outside 0 to 3 would write past the array.
            int kinds[4] = {};
            float lastX = -100.0f;
            for (AutoDestroy* block : row) {
                ++kinds[block->HpKind];
                const Vector3 p = block->transform().position();
                EXPECT_NEAR(p.y, expectedY, 1e-3f);
                // Columns -2..1 at 2 row units apart, shifted right by 0.7, kept in list order.
                const float k = (p.x - 0.7f) / (2.0f * unit);
                // Solves the column formula backwards and expects a whole number. With a half
                // width of 4 the unit is 1, the columns lie at -3.3, -1.3, 0.7 and 2.7, and the
                // last of them gives (2.7 - 0.7) / 2 = 1.
                EXPECT_NEAR(k, std::round(k), 1e-3f);
                EXPECT_GE(std::round(k), -2.0f);
                EXPECT_LE(std::round(k), 1.0f);
                // Strictly growing x also proves that no two blocks of a row share a column. The
                // start value of -100 lies left of the view, so the first block passes.
                EXPECT_GT(p.x, lastX);
                lastX = p.x;
            }
            EXPECT_EQ(kinds[2], c.weak) << c.blocks << " blocks, seed " << seed;
            EXPECT_EQ(kinds[3], c.weakest) << c.blocks << " blocks, seed " << seed;
            // Each row stores the head height it was spawned at, the point from which the climb to
            // the next row is measured.
            EXPECT_EQ(blocks().previousSnakePos.y, HeadY());
        }
        ClearCourse();
    }
}

// Kind 1 may use the range up to its top of 30. Kinds 2 and 3 must stay under half of it, 30 / 2 =
// 15, so 14 is their highest number, and kind 3 alone may reach 0.
TEST_F(BlocksScene, LivesFollowTheKindAndTheChapterRange) {
    PlayQuietly();
    blocks().BoxLifes[0] = {6, 30};
    blocks().BarrierBoxPercent = {101, 0, 0};
    for (int seed = 1; seed <= 20; ++seed) {
        Random::InitState(seed);
        const auto row = blocks().SpawnBarrier01();
        // The number and its label are read after a frame, since the block settles them when it
        // starts and not inside the spawn call.
        runner->RunFrames(1);
        for (AutoDestroy* block : row) {
            switch (block->HpKind) {
            case 1:
                EXPECT_GE(block->life, 1);
                EXPECT_LE(block->life, 30);
                break;
            case 2:
                EXPECT_GE(block->life, 1);
                EXPECT_LE(block->life, 14) << "weak blocks stay below half the range";
                break;
            case 3:
                EXPECT_GE(block->life, 0);
                EXPECT_LE(block->life, 14);
                break;
            }
            EXPECT_EQ(block->thisTextMesh->text, std::to_string(block->life));
        }
        ClearCourse();
    }
}

TEST_F(BlocksScene, LateStagesShrinkEveryTimerAndTheRowDistanceToAFifth) {
    Build();
    runner->RunFrames(2);
    // This is a reference into the loaded level design, so the writes below change what the
    // spawner reads, and the expected values are taken from the same place. Index 9 has to agree
    // with the current level set further down.
    STAGE_UNIT& unit = game.levelDesign->CHAPTER_INFO[0].LEVEL_INFO[9].STAGE_UNIT;
    unit.StageIncreaseNum = 100.0f;
    unit.BarrierBox4Percent = unit.BarrierBox3Percent = unit.BarrierBox2Percent = 0;
    GameData::Instance().USER_CURRENT_LEVEL = 9;
    // Copies the stage values into the spawner with the scaling applied; the edits above have no
    // effect on its fields before this call. An increase of 100 would shrink the times far below a
    // fifth, so the checks exercise the lower limit of 0.2.
    blocks().GameStag();
    EXPECT_FLOAT_EQ(blocks().minSpawnTime, unit.BlockMinSpawnTime * 0.2f);
    EXPECT_FLOAT_EQ(blocks().maxSpawnTime, unit.BlockMaxSpawnTime * 0.2f);
    EXPECT_FLOAT_EQ(blocks().minSpawnRock, unit.RockMinSpawnTime * 0.2f);
    EXPECT_FLOAT_EQ(blocks().maxSpawnBarrier, unit.BarrierMaxSpawnTime * 0.2f);
    // The distance is an integer and loses its fraction after scaling: 17 * 0.2 = 3.4 would become
    // 3.
    EXPECT_EQ(blocks().minSpawnDist, static_cast<int>(static_cast<float>(unit.BlockMinSpawnDist) * 0.2f));
    EXPECT_EQ(blocks().BarrierBoxPercent, (std::array<int32_t, 3>{30, 20, 10}))
        << "zero chances take defaults";
    EXPECT_GE(blocks().randomTime, blocks().minSpawnTime);
    EXPECT_LE(blocks().randomTime, blocks().maxSpawnTime);
}

TEST_F(BlocksScene, FoodBelowAFullRowAddsUpToItsWeakestBlock) {
    PlayQuietly();
    blocks().BarrierBoxPercent = {101, 0, 0};
    const auto row = blocks().SpawnBarrier01();
    runner->RunFrames(1);
    ASSERT_EQ(row.size(), 4u);
    const int lives[] = {30, 25, 40, 26};
    std::vector<Ref<AutoDestroy>> list;
    // Written after the frame above, because a block that is still to start would replace these
    // numbers with its own draw.
    for (size_t i = 0; i < 4; ++i) {
        row[i]->life = lives[i];
        list.emplace_back(row[i]);
    }
    const auto pieces = blocks().SpawnFood(list);
    // The weakest number, 25, is split into pieces of at most 10, giving 10 + 10 + 5. The sum
    // equals the weakest block's number, so a snake that takes the food gains what that block
    // costs.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].life, 10);
    EXPECT_EQ(pieces[1].life, 10);
    EXPECT_EQ(pieces[2].life, 5);
    const Vector3 weakest = row[1]->transform().position();
    // The pieces hang 1.5 below the weakest block, row[1], and step sideways by 1.5 from the first
    // piece.
    EXPECT_FLOAT_EQ(pieces[0].position.y, weakest.y - 1.5f);
    EXPECT_FLOAT_EQ(pieces[1].position.x, pieces[0].position.x + 1.5f);
    EXPECT_FLOAT_EQ(pieces[2].position.x, pieces[0].position.x + 3.0f);
    const float w = SnakeMovement::ViewHalfWidth();
    // The first piece keeps at least one unit from either side of the view.
    EXPECT_GE(pieces[0].position.x, 1.0f - w);
    EXPECT_LE(pieces[0].position.x, w - 1.0f);

    // Between 10 and 20 the second piece goes left; a weakest block at 0 places nothing.
    row[1]->life = 14;
    // The list refers to the same blocks as the row, so the new number is seen without rebuilding
    // it. 14 splits into 10 + 4.
    const auto two = blocks().SpawnFood(list);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].life, 4);
    EXPECT_FLOAT_EQ(two[1].position.x, two[0].position.x - 1.5f);
    row[1]->life = 0;
    EXPECT_TRUE(blocks().SpawnFood(list).empty());
}

TEST_F(BlocksScene, OnlyAFullRowPlansFood) {
    PlayQuietly();
    // Compared with a starting count, because rows spawned while the game began may already have
    // raised it.
    const int before = blocks().foodCount;
    blocks().BarrierBoxPercent = {-1, 102, 0};
    blocks().SpawnBarrier01();
    EXPECT_EQ(blocks().foodCount, before);
    blocks().BarrierBoxPercent = {101, 0, 0};
    blocks().SpawnBarrier01();
    EXPECT_EQ(blocks().foodCount, before + 1);
}

TEST_F(BlocksScene, ASingleBlockMovesAndIsNotSpawnedTwiceAtOnePlace) {
    PlayQuietly();
    GameObject* single = blocks().SpawnBlock();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->tag(), "SimpleBox");
    EXPECT_EQ(single->name(), "SimpleBox");
    EXPECT_NE(single->GetComponent<MoveObj>(), nullptr);
    EXPECT_EQ(single->transform().parent(), &blocks().transform());
    // Every column at this height is taken now: nothing more is spawned.
    const float unit = SnakeMovement::ViewHalfWidth() / 4.0f;
    // Fills the spawner's list of taken places with its four columns. With a half width of 4 they
    // are x = -2.8, -1.1, 0.6 and 2.3. The height is copied from the block just spawned and no
    // frame runs in between, so the next call aims at that same height.
    for (int k = -2; k < 2; ++k) {
        const Vector3 p = single->transform().position();
        blocks().SimpleBoxPositions.push_back({unit * (1.7f * static_cast<float>(k)) + 0.6f, p.y, 0.0f});
    }
    const size_t count = Children("SimpleBox").size();
    // A null result is the normal answer when no free place is left, so callers have to expect it.
    EXPECT_EQ(blocks().SpawnBlock(), nullptr);
    EXPECT_EQ(Children("SimpleBox").size(), count);
}

TEST_F(BlocksScene, ObjectsFarBelowTheHeadAreRemovedAndPooledOnesComeBack) {
    PlayQuietly();
    blocks().defenceBarrier = true;
    blocks().barrierCreatePercent = -1.0f;
    GameObject* barrier = blocks().SpawnBarrier02();
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->GetComponent<SpriteRenderer>()->sprite, "barrier_00");
    // Forgets the places taken so far, so that the barrier cannot cause the rock to be refused.
    blocks().SimpleBoxPositions.clear();
    GameObject* rock = blocks().SpawnBarrier03();
    ASSERT_NE(rock, nullptr);
    blocks().BarrierBoxPercent = {-1, 0, 0};
    const auto row = blocks().SpawnBarrier01();
    ASSERT_EQ(row.size(), 1u);
    // The block is going to be destroyed, so it is held by a Ref, which reads null afterwards. The
    // barrier and the rock return to pools and stay alive, which is why plain pointers serve for
    // them.
    Ref<GameObject> block = row[0]->gameObject();
    runner->RunFrames(1);

    // The head keeps climbing during the two frames, which can only widen this gap of 10.5.
    const float below = HeadY() - 10.5f;
    barrier->transform().SetPosition({0.0f, below, 0.0f});
    rock->transform().SetPosition({0.0f, below, 0.0f});
    block->transform().SetPosition({0.0f, below, 0.0f});
    runner->RunFrames(2);
    EXPECT_FALSE(barrier->activeSelf()) << "barriers park in their pool";
    EXPECT_FALSE(rock->activeSelf()) << "rocks park in their pool";
    EXPECT_EQ(block.Get(), nullptr) << "numbered blocks are destroyed";

    blocks().SimpleBoxPositions.clear();
    GameObject* again = nullptr;
    // A single try may find no place and return null, so several are allowed before the test gives
    // up.
    for (int i = 0; i < 20 && !again; ++i) {
        again = blocks().SpawnBarrier02();
    }
    EXPECT_EQ(again, barrier) << "the parked barrier is handed out again";
    EXPECT_EQ(blocks().Barrier02Pool.lastIndex(), 1);
}

TEST_F(BlocksScene, RocksKeepTenUnitsApart) {
    PlayQuietly();
    GameObject* rock = blocks().SpawnBarrier03();
    ASSERT_NE(rock, nullptr);
    // With the list of taken places empty, the refusal that follows must come from the distance to
    // the first rock.
    blocks().SimpleBoxPositions.clear();
    EXPECT_EQ(blocks().SpawnBarrier03(), nullptr);
}

TEST_F(BlocksScene, ColourRunsFromGreenThroughYellowToRed) {
    struct Case {
        float v;
        int r, g;
    };
    // Against a maximum of 50, red rises over the lower half and green falls over the upper half.
    // 10 gives red 10 / 25 * 255 = 102, and 40 gives green (50 - 40) / 25 * 255 = 102. Fractions
    // are dropped, so 1 gives 10 and not 10.2, and 60 is held at the colour of 50.
    for (const Case c : {Case{10, 102, 255}, Case{25, 255, 255}, Case{40, 255, 102}, Case{50, 255, 0},
                         Case{60, 255, 0}, Case{1, 10, 255}}) {
        Color out;
        ASSERT_TRUE(AutoDestroy::BoxColorFor(c.v, 50, out)) << c.v;
        EXPECT_NEAR(out.r * 255.0f, static_cast<float>(c.r), 0.01f) << c.v;
        EXPECT_NEAR(out.g * 255.0f, static_cast<float>(c.g), 0.01f) << c.v;
        EXPECT_EQ(out.b, 0.0f);
        EXPECT_EQ(out.a, 1.0f);
    }
    Color keep = Color::White();
    EXPECT_FALSE(AutoDestroy::BoxColorFor(0.0f, 50, keep)) << "at zero the colour stays";
}

TEST_F(BlocksScene, FacesFollowTheNumberAndTheChapter) {
    // Number 9 still gets a common face, where the last argument picks between two; 10 already
    // gets a face chosen by chapter.
    EXPECT_EQ(AutoDestroy::FaceFor(9, 4, 0).trigger, "CommonMonster01");
    EXPECT_FLOAT_EQ(AutoDestroy::FaceFor(9, 4, 0).y0, 0.1f);
    EXPECT_EQ(AutoDestroy::FaceFor(9, 4, 1).trigger, "CommonMonster02");
    EXPECT_EQ(AutoDestroy::FaceFor(10, 1, 0).trigger, "Monster02");
    EXPECT_FLOAT_EQ(AutoDestroy::FaceFor(10, 1, 0).y0, 0.25f);
    EXPECT_EQ(AutoDestroy::FaceFor(12, 5, 0).trigger, "Monster07");
    EXPECT_EQ(AutoDestroy::FaceFor(30, 25, 0).trigger, "Monster10") << "chapters cap at 19";
}

TEST_F(BlocksScene, ABlockAtZeroBurstsAndGoesWithItsBarsKept) {
    PlayQuietly();
    blocks().BoxLifes[0] = {0, 1};
    // Gives a row of two, the smallest row that contains a weakest block.
    blocks().BarrierBoxPercent = {-1, 0, 102};
    blocks().barBarrier = true;
    blocks().BarPercent = 100.0f;
    // No food on the course or below this row: food touching a bar takes that bar away.
    blocks().FM = nullptr;
    gc().FM->SetEnabled(false);
    gc().FM->foodPool.AllObjectToInActive();
    gc().FM->boosterPool.AllObjectToInActive();
    // A fixed draw for the row: the outcome depends on the draws, and food on the course takes some.
    Random::InitState(1);
    const auto row = blocks().SpawnBarrier01();
    ASSERT_EQ(row.size(), 2u);
    // The weakest block can stand in either column, so it is found by its kind.
    AutoDestroy* weakest = row[0]->HpKind == 3 ? row[0] : row[1];
    Ref<GameObject> gone = weakest->gameObject();
    runner->RunFrames(1);
    EXPECT_EQ(weakest->life, 0) << "the weakest draw of a 0..1 range is 0";
    EXPECT_FALSE(gone->GetComponent<SpriteRenderer>()->enabled()) << "bursts on its first frame";
    EXPECT_FALSE(gone->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_FALSE(weakest->thisTextMesh->enabled());
    EXPECT_TRUE(gone->GetComponentInChildren<ParticleEmitter>(true)->isPlaying());
    // The burst first hides the block and turns its collider off while the particles play; the
    // object itself goes a little later. From here on the weakest pointer must not be used, and
    // the Ref shows that the block is gone.
    runner->RunFor(0.2);
    EXPECT_EQ(gone.Get(), nullptr);
    // With every bar kept, the bars live on in the bar group, inside the view.
    Transform& group = blocks().TrBarGroups->transform();
    // Bars hang on their block until they are moved to this group; a bar left on the block would
    // have been destroyed with it.
    ASSERT_GE(group.childCount(), 1);
    const float w = SnakeMovement::ViewHalfWidth();
    for (int i = 0; i < group.childCount(); ++i) {
        EXPECT_LE(group.GetChild(i)->position().x, w - 1.0f + 1e-4f);
        EXPECT_GE(group.GetChild(i)->position().x, 1.0f - w - 1e-4f);
    }
}

TEST_F(BlocksScene, BarsGoWhenTheyAreOffOrLateInTheCourse) {
    PlayQuietly();
    struct Case {
        bool on;
        float percent;
        float progress;
    };
    // BarPercent 0 keeps a bar on a draw of 0 (about 1 in 101); that rule has its own test below.
    for (const Case c : {Case{false, 100.0f, 0.0f}, Case{true, 100.0f, 0.85f}}) {
        blocks().barBarrier = c.on;
        blocks().BarPercent = c.percent;
        // Course progress is the camera's climb over the course length.
        const Vector2 camera = game.camera->transform().position().xy();
        // Moves the start of the course instead of driving the snake. With a course length of 100
        // and a progress of 0.85 the start is placed 85 below the camera.
        gc().StartPos = {camera.x, camera.y - c.progress * gc().GoalDistance};
        blocks().BarrierBoxPercent = {101, 0, 0};
        const auto row = blocks().SpawnBarrier01();
        // A weakest block may draw 0 and burst, which keeps its bars; fixed numbers keep every block.
        for (AutoDestroy* block : row) {
            // Kind 0 keeps the number it is given, whereas kinds 1 to 3 draw one at their start,
            // so both fields are set before the first frame.
            block->HpKind = 0;
            block->life = 5;
        }
        runner->RunFor(0.1);
        for (AutoDestroy* block : row) {
            for (int i = 0; i < block->transform().childCount(); ++i) {
                GameObject* child = block->transform().GetChild(i)->gameObject();
                // Reads as: if the child is a bar, it must already be waiting for destruction.
                EXPECT_TRUE(!child->CompareTag("Bar") || child->isDestroyPending());
            }
        }
        EXPECT_EQ(blocks().TrBarGroups->transform().childCount(), 0)
            << c.on << " " << c.percent << " " << c.progress;
        ClearCourse();
    }
}

// Each bar of a row draws r from 0 to 100 and stays when BarPercent >= r, so even 0 keeps a bar on a
// draw of 0. Every draw is fixed here, so the outcome follows from the rule alone.
TEST_F(BlocksScene, ABarStaysExactlyWhenItsDrawIsAtMostBarPercent) {
    PlayQuietly();
    struct Case {
        float percent;
        uint32_t draw; // a raw value the range maps to r
        int r;
    };
    // The range maps a raw value v to v * 101 / 2^32: 1 gives 0, 2^31 gives 50.
    for (const Case c : {Case{0.0f, 0x80000000u, 50}, Case{0.0f, 1u, 0}, Case{50.0f, 0x80000000u, 50},
                         Case{49.0f, 0x80000000u, 50}}) {
        ScriptedRandomSource draws{c.draw};
        // Confirms the mapping on the source itself before the scene uses it: 2^31 * 101 / 2^32 =
        // 50.5, cut to 50.
        ASSERT_EQ(RandomDraw::Range(draws, 0, 101), c.r);
        RandomSource* before = Random::Bind(&draws);
        blocks().barBarrier = true;
        blocks().BarPercent = c.percent;
        // A row of one block: no neighbour's bar comes close enough to take its bar away.
        blocks().BarrierBoxPercent = {-1, -1, -1};
        // Here all three chances are -1, because the scripted draw can be 0 and a chance of 0
        // might accept it and give a larger row.
        ASSERT_EQ(blocks().SpawnBarrier01().size(), 1u);
        runner->RunFor(0.1);
        // The scripted source lives for one pass of the loop, so the previous one is bound again
        // before it goes out of scope.
        Random::Bind(before);
        // The comparison includes equality: 50 against a draw of 50 keeps the bar, 49 does not,
        // and 0 against a draw of 0 does.
        const bool kept = c.percent >= static_cast<float>(c.r);
        Transform& group = blocks().TrBarGroups->transform();
        EXPECT_EQ(group.childCount() > 0, kept) << c.percent << " r=" << c.r;
        // Destruction takes effect as the frame runs, so without a frame in each pass the child
        // count would never fall. The group has to be empty again because the next case judges by
        // that count.
        while (group.childCount() > 0) {
            scene->Destroy(group.GetChild(0)->gameObject());
            runner->RunFrames(1);
        }
        ClearCourse();
    }
}

TEST_F(BlocksScene, ABlockRemovedBeforeItStartedGoesWithItsBars) {
    PlayQuietly();
    blocks().BarrierBoxPercent = {101, 0, 0};
    const auto row = blocks().SpawnBarrier01();
    // Refs are collected before the destruction, since the pointers in the row are no longer valid
    // after the next frame.
    std::vector<Ref<GameObject>> all;
    for (AutoDestroy* block : row) {
        all.emplace_back(block->gameObject());
        // Its start, still due this frame, destroys the bars it holds as well.
        scene->Destroy(block->gameObject());
    }
    runner->RunFrames(1);
    for (const Ref<GameObject>& block : all) {
        EXPECT_EQ(block.Get(), nullptr);
    }
}

} // namespace
} // namespace tv
