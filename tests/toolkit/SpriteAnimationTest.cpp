/*
 * Checks sprite animations by stepping a scene and reading which sprite the renderer or image
 * shows. The frame components run through their own list, the clock-driven animation picks its
 * image from the shared game time, and the word bubble hides itself after a span of real time. The
 * tests set the fields directly and then run frames, since the sprites change as the scene ticks.
 */
#include "toolkit/SpriteAnimation.h"

#include "ToolkitFixture.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "toolkit/SpriteFrame.h"
#include "toolkit/WordBallon.h"

#include <string>
#include <vector>

namespace tv {
namespace {

class SpriteAnimations : public testing::ToolkitScene {};

TEST_F(SpriteAnimations, AOneSpriteFrameWithoutRepeatTurnsItselfOffAfterOnePeriod) {
    GameObject* o = Make("fx");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    auto* frames = o->AddComponent<SpriteFrame>();
    frames->sprites = {"fx_0"};
    frames->fps = 10.0f;
    frames->Repeat = false;
    RunFrames(1);
    EXPECT_EQ(sprite->sprite, "fx_0");
    // At 10 fps the single sprite lasts 0.1 s. After 1 + 3 frames, about 0.07 s, the object is
    // still on; 6 more bring it to about 0.17 s, past the period.
    RunFor(0.05f);
    EXPECT_TRUE(o->activeSelf());
    RunFor(0.1f);
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(SpriteAnimations, FramesLoopAndStartOverWhenShownAgain) {
    GameObject* o = Make("fx");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    auto* frames = o->AddComponent<SpriteFrame>();
    frames->sprites = {"a", "b", "c"};
    frames->fps = 10.0f;
    std::vector<std::string> shown;
    for (int i = 0; i < 40; ++i) {
        RunFrames(1);
        // Recording changes alone gives the order of the sprites, not how many frames each one
        // stayed.
        if (shown.empty() || shown.back() != sprite->sprite) {
            shown.push_back(sprite->sprite);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(frames->frameIndex, 0);

    GameObject* ui = Make("ui");
    auto* image = ui->AddComponent<Image>();
    auto* imgFrames = ui->AddComponent<ImgFrame>();
    imgFrames->sprites = {"x", "y"};
    imgFrames->fps = 10.0f;
    RunFor(0.15f);
    EXPECT_EQ(image->sprite, "y");
    // The same hide and show sent the sprite frames above back to index 0.
    ui->SetActive(false);
    ui->SetActive(true);
    EXPECT_EQ(imgFrames->frameIndex, 1) << "an image frame keeps its place";
}

TEST_F(SpriteAnimations, ClockDrivenAnimationsRunInStepAndHoldWhenStopped) {
    GameObject* a = Make("a");
    auto* spriteA = a->AddComponent<SpriteRenderer>();
    auto* animA = a->AddComponent<SpriteAnimation>();
    animA->images = {"0", "1", "2", "3"};
    animA->fps = 4.0f;
    RunFor(0.6f);
    GameObject* b = Make("b");
    auto* spriteB = b->AddComponent<SpriteRenderer>();
    auto* animB = b->AddComponent<SpriteAnimation>();
    animB->images = animA->images;
    animB->fps = 4.0f;
    // The clock is now near 0.63 s, which at 4 fps is beat 2.5, so both show image 2. Counting
    // from its own start, b would still show image 0.
    RunFrames(2);
    EXPECT_EQ(spriteA->sprite, "2");
    EXPECT_EQ(spriteB->sprite, spriteA->sprite) << "a late start joins the same beat";
    animA->IsPlay = false;
    RunFor(0.5f);
    EXPECT_EQ(spriteA->sprite, "2");
    // Near 1.13 s the beat is 4.5, which wraps round the four images to 0, so b has moved on.
    EXPECT_NE(spriteB->sprite, "2");
}

TEST_F(SpriteAnimations, ABubbleCountsOnRealTimeWhileTheGameClockIsStopped) {
    GameObject* o = Make("bubble");
    auto* bubble = o->AddComponent<WordBallon>();
    bubble->WordText = Make("label", &o->transform())->AddComponent<Text>();
    RunFrames(1);
    bubble->View(1.0f);
    scene.clock().timeScale = 0.0f;
    // The first stopped frame covers the real time since start, about 1/60 s here.
    RunFor(0.5f);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_GT(bubble->deltaTime, 0.4f);
    // With the 0.5 s before, this passes the 1 s given to View.
    RunFor(0.6f);
    EXPECT_FALSE(o->activeSelf()) << "hidden after its time though the game clock stood still";
    scene.clock().timeScale = 1.0f;

    // Shown after a long run at scale 1, the first stopped frame covers all that time and hides it.
    bubble->View(2.0f);
    RunFor(3.0f);
    EXPECT_FALSE(o->activeSelf());
    bubble->View(2.0f);
    RunFor(0.1f);
    scene.clock().timeScale = 0.0f;
    RunFrames(1);
    EXPECT_FALSE(o->activeSelf());
    scene.clock().timeScale = 1.0f;
}

TEST_F(SpriteAnimations, ABubbleWithoutItsLabelSaysSo) {
    std::vector<std::string> errors;
    Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) {
            errors.emplace_back(m);
        }
    });
    Make("bubble")->AddComponent<WordBallon>();
    RunFrames(1);
    // The sink writes into errors by reference, so the former one goes back before the vector is
    // gone.
    Log::SetSink(previous);
    EXPECT_EQ(errors, (std::vector<std::string>{"Null WordText!!"}));
}

} // namespace
} // namespace tv
