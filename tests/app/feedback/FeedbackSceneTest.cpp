/*
 * Plays the scene up to a chosen moment, places blocks of known life ahead of the snake and checks
 * what the player sees: squash, flash, shake, score pops, bursts, block colours and the game-over
 * texts. The block tests first hold the spawners, empty the course and park the pick-ups, so that
 * the placed blocks are what the snake meets. Effects are read from PlayFeedback and the camera's
 * draw offset, a frame or more after the event that starts them.
 */
#include "SceneFixture.h"
#include "app/Feedback.h"
#include "field/AutoDestroy.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace tv {
namespace {

class FeedbackScene : public testing::SceneFixture {
protected:
    PlayFeedback& feedback() { return *game.feedback; }
    // Null covers both a missing object and one without a Text, so callers must check the result
    // before reading it.
    Text* Named(const char* name) {
        GameObject* o = scene->Find(name);
        return o ? o->GetComponent<Text>() : nullptr;
    }
};

TEST_F(FeedbackScene, HitsSquashBreaksBurstAndLostPartsFlashAndShake) {
    Build();
    PlayToGame();
    HoldSpawnersAndEmptyCourse(true);
    ParkPickUps();
    AutoDestroy* block = BlockAhead(3, 1.2f);
    auto* body = block->gameObject()->GetComponent<SpriteRenderer>();
    // A copy, because the squash changes the size of the renderer itself.
    const Vector2 size = body->size;
    Camera& camera = *game.camera;

    // The head runs into the block: the block squashes, the head flashes, the picture shakes.
    ASSERT_TRUE(runner->RunUntil([block] { return block->life < 3; }, 3.0));
    runner->RunFrames(1);
    EXPECT_EQ(feedback().squashing(), 1);
    EXPECT_GT(body->size.x, size.x);
    EXPECT_LT(body->size.y, size.y);
    EXPECT_GT(feedback().flash(), 0.0f);
    EXPECT_GT(feedback().shake(), 0.0f);
    EXPECT_GT(camera.drawOffset.Magnitude(), 0.0f);

    // The hit's score pop rises and fades before it goes.
    Text* pop = nullptr;
    for (Transform* child : gc().GAME_CG->transform().children()) {
        Text* t = child->gameObject()->GetComponent<Text>();
        if (t && t->text == "-1") {
            pop = t;
        }
    }
    ASSERT_NE(pop, nullptr);
    const float popY = pop->transform().localPosition().y;
    EXPECT_FLOAT_EQ(pop->color.a, 1.0f);
    // Three quarters of the pop's lifetime is late enough to see it fade and early enough that the
    // object still exists. Past ScoreTime the pointer could not be read any more.
    runner->RunFor(gc().ScoreTime * 0.75);
    EXPECT_GT(pop->transform().localPosition().y, popY);
    EXPECT_LT(pop->color.a, 0.7f);
    EXPECT_GT(pop->color.a, 0.0f);

    // Breaking it plays a burst that outlives the block; the effects settle afterwards.
    ASSERT_TRUE(runner->RunUntil([this] { return feedback().burstsPlayed() == 1; }, 3.0));
    runner->RunFor(0.5);
    EXPECT_EQ(feedback().squashing(), 0);
    // The offset is compared with exact zero, so the shake has to end and not merely become small.
    EXPECT_EQ(camera.drawOffset, Vector2{});
}

TEST_F(FeedbackScene, TheShakeOptionSwitchesTheShakeOffButNotTheFlash) {
    Build();
    PlayFeedback::SetCameraShake(false);
    PlayToGame();
    HoldSpawnersAndEmptyCourse(true);
    ParkPickUps();
    AutoDestroy* block = BlockAhead(5, 1.2f);
    ASSERT_TRUE(runner->RunUntil([block] { return block->life < 5; }, 3.0));
    runner->RunFrames(1);
    EXPECT_GT(feedback().flash(), 0.0f);
    EXPECT_EQ(feedback().shake(), 0.0f);
    EXPECT_EQ(game.camera->drawOffset, Vector2{});
    EXPECT_FALSE(PlayFeedback::CameraShakeOn());
}

TEST_F(FeedbackScene, BlocksAreColouredOnTheirChaptersScale) {
    // The first chapter deals lives up to 10: a 10 is full red, a 1 is green, a 5 sits at yellow.
    EXPECT_EQ(PlayFeedback::RedLifeOfChapter(0), 10);
    // Chapter 40 gives the same 48 as chapter 19, so a high index stays on that value instead of
    // growing further.
    EXPECT_EQ(PlayFeedback::RedLifeOfChapter(19), 48);
    EXPECT_EQ(PlayFeedback::RedLifeOfChapter(40), 48);
    Build();
    PlayToGame();
    HoldSpawnersAndEmptyCourse(true);
    ParkPickUps();
    // The colours fit two ramps over life / 10. Up to one half red rises to full, so life 1 gives
    // 0.1 * 2 = 0.2, which is 51/255; above it green falls to 0 at life 10.
    const std::pair<int, Color> cases[] = {
        {10, Color(1.0f, 0.0f, 0.0f, 1.0f)},
        {5, Color(1.0f, 1.0f, 0.0f, 1.0f)},
        {1, Color(51.0f / 255.0f, 1.0f, 0.0f, 1.0f)},
    };
    std::vector<SpriteRenderer*> bodies;
    float dy = 3.0f;
    for (const auto& [life, colour] : cases) {
        bodies.push_back(BlockAhead(life, dy)->gameObject()->GetComponent<SpriteRenderer>());
        dy += 1.6f;
    }
    runner->RunFrames(2);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Color got = bodies[i]->color;
        const Color want = cases[i].second;
        EXPECT_NEAR(got.r, want.r, 0.01f) << cases[i].first;
        EXPECT_NEAR(got.g, want.g, 0.01f) << cases[i].first;
    }
}

TEST_F(FeedbackScene, GameOverShowsScoreBestAndProgress) {
    Build();
    GameController::BESTSCORE = 40;
    PlayToGame();
    // The run needs some progress first, or the percentage checked below would be 0.
    runner->RunFor(1.0);
    GameController::SCORE = 12;
    GameController::gameState = GameState::GAMEOVER;
    runner->RunFrames(1);
    Text* score = Named("GameOverScore");
    Text* best = Named("GameOverBest");
    ASSERT_NE(score, nullptr);
    ASSERT_NE(best, nullptr);
    EXPECT_NE(score->text.find("12"), std::string::npos);
    EXPECT_NE(best->text.find("40"), std::string::npos);
    const int percent = static_cast<int>(std::lround(gc().Percent * 100.0f));
    EXPECT_GT(percent, 0);
    // The leading space makes the whole number match: " 5%" is not found in "15%".
    EXPECT_NE(best->text.find(" " + std::to_string(percent) + "%"), std::string::npos) << best->text;
}

} // namespace
} // namespace tv
