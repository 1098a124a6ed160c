/*
 * Runs tweens on scene objects and checks the values they leave behind, frame by frame or at the
 * end. A test builds a tween with new, hands it to AddTween and ticks the scene; from then on the
 * object's runner drives it, and the tests never delete it. IsTweening tells whether that runner
 * is still on, which can last a frame longer than the tween itself. The later tests need no runner
 * for the easing functions, which are compared with plain formulas, and finally count memory
 * blocks to see that ended tweens are given back.
 */
#include "ToolkitFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/TweenKinds.h"
#include "toolkit/Tweener.h"
#include "toolkit/Util.h"

#include <cmath>
#include <vector>

namespace tv {
namespace {

using testing::ToolkitScene;
using GOE = GameObjectExtension;

class Tweens : public ToolkitScene {
protected:
    // The x position of o at each frame until its runner has switched off (at most frames).
    std::vector<float> TraceX(GameObject* o, int frames) {
        std::vector<float> xs;
        // The cap keeps a tween that never ends from hanging the test. A capped trace looks like a
        // finished one, so the callers check IsTweening afterwards.
        for (int i = 0; i < frames && GOE::IsTweening(o); ++i) {
            RunFrames(1);
            xs.push_back(o->transform().position().x);
        }
        return xs;
    }
    // How many times the trace turns from rising to falling or back.
    static int Turns(const std::vector<float>& xs) {
        int turns = 0;
        float last = 0.0f;
        for (size_t i = 1; i < xs.size(); ++i) {
            const float d = xs[i] - xs[i - 1];
            // Frames without movement are skipped and last keeps the earlier direction, so a rest
            // at the peak does not hide the turn: 0, 5, 10, 10, 5 has steps 5, 5, 0, -5 and counts
            // as one turn.
            if (d != 0.0f) {
                if (last != 0.0f && (d > 0) != (last > 0)) {
                    ++turns;
                }
                last = d;
            }
        }
        return turns;
    }
    // Passes from A to B: the times x reaches the end value 10.
    static int ArrivalsAt(const std::vector<float>& xs, float end) {
        int n = 0;
        for (size_t i = 0; i < xs.size(); ++i) {
            // An arrival is a value at the end whose predecessor was not there, so 9, 10, 10, 9
            // counts once. The first value has no predecessor and counts by itself.
            if (std::fabs(xs[i] - end) < 1e-4f && (i == 0 || std::fabs(xs[i - 1] - end) >= 1e-4f)) {
                ++n;
            }
        }
        return n;
    }
};

TEST_F(Tweens, YoyoOnePlaysThereAndBackThenEnds) {
    GameObject* o = Make("o");
    GOE::AddTween(o, (new TweenMove(10.0f, 0.0f, 0.0f, 0.5f))->Yoyo(1));
    const std::vector<float> xs = TraceX(o, 200);
    ASSERT_FALSE(GOE::IsTweening(o)) << "the tween finished";
    EXPECT_EQ(ArrivalsAt(xs, 10.0f), 1);
    EXPECT_EQ(Turns(xs), 1) << "A to B, then B to A";
    EXPECT_FLOAT_EQ(xs.back(), 0.0f);
    // Two legs of 0.5 s make 1 s. The slack of 2.5 frames covers the frames on which a leg ends
    // and the runner switches off.
    EXPECT_NEAR(static_cast<float>(xs.size()) * kFrame, 1.0f, 2.5f * kFrame);
}

TEST_F(Tweens, RepeatTwoPlaysAToBThreeTimes) {
    GameObject* o = Make("o");
    GOE::AddTween(o, (new TweenMove(10.0f, 0.0f, 0.0f, 0.25f))->Repeat(2));
    const std::vector<float> xs = TraceX(o, 200);
    ASSERT_FALSE(GOE::IsTweening(o));
    // The first play is not counted as a repeat, so Repeat(2) arrives 1 + 2 = 3 times.
    EXPECT_EQ(ArrivalsAt(xs, 10.0f), 3);
    // A repeat starts over from A without playing back, so the last play leaves the object at B.
    EXPECT_FLOAT_EQ(xs.back(), 10.0f);
}

TEST_F(Tweens, AChainedTweenTakesItsStartWhenTheFirstEnds) {
    GameObject* o = Make("o");
    // B moves by +5 from wherever A left the object, not from where it stood when B was built.
    GOE::AddTween(o, (new TweenMove(10.0f, 0.0f, 0.0f, 0.2f))->Next(new TweenMoveTo(5.0f, 0.0f, 0.0f, 0.2f)));
    RunFor(0.1f);
    EXPECT_GT(o->transform().position().x, 0.0f);
    EXPECT_LT(o->transform().position().x, 10.0f);
    RunFor(1.0f);
    // The first move ends at 10 and the second adds 5. A start taken while B was being built would
    // have been 0 and would give 5 here.
    EXPECT_FLOAT_EQ(o->transform().position().x, 15.0f);
    EXPECT_FALSE(GOE::IsTweening(o));
}

TEST_F(Tweens, AZeroDurationTweenEndsOnItsFirstFrame) {
    GameObject* o = Make("o");
    bool ended = false;
    GOE::AddTween(o, (new TweenScale(2.0f, 3.0f, 1.0f, 0.0f))->EndEvent([&] { ended = true; }));
    RunFrames(1);
    EXPECT_EQ(o->transform().localScale(), Vector3(2.0f, 3.0f, 1.0f));
    EXPECT_TRUE(ended);
    // The value and the end action are due on the first frame, but the runner gets one more frame
    // to notice that it has nothing left.
    RunFrames(1);
    EXPECT_FALSE(GOE::IsTweening(o)) << "the emptied runner switches off";
}

TEST_F(Tweens, TheCountingTextEndsWithThousandsSeparators) {
    GameObject* o = Make("o");
    Text* text = o->AddComponent<Text>();
    // The null formatter selects the default text with separators. With easeOutCubic the count
    // runs ahead of the time: halfway through it has covered 1 - 0.5 * 0.5 * 0.5 = 0.875 of the
    // way, about 875.
    GOE::AddTween(o, new TweenText(0, 1000, nullptr, 0.5f, &Tween::easeOutCubic));
    EXPECT_EQ(text->text, "0") << "applied as it is added";
    RunFor(0.25f);
    EXPECT_NE(text->text, "0");
    RunFor(0.5f);
    EXPECT_EQ(text->text, "1,000");
    // A formatter passed in replaces the default text, separators included.
    GOE::AddTween(o, new TweenText(
                         5, 7, [](int64_t v) { return "+" + std::to_string(v); }, 0.1f));
    RunFor(0.2f);
    EXPECT_EQ(text->text, "+7");
}

TEST_F(Tweens, KillLeavesEveryPropertyWhereItWasAndTheRunnerGoesNextFrame) {
    GameObject* o = Make("o");
    bool ended = false;
    GOE::AddTween(
        o, {new TweenMove(10.0f, 0.0f, 0.0f, 1.0f), (new TweenDelay(0.2f))->EndEvent([&] { ended = true; })});
    RunFor(0.5f);
    // The delay's end shows that the runner was going through both tweens before the kill.
    ASSERT_TRUE(ended);
    const float x = o->transform().position().x;
    GOE::KillTween(o);
    EXPECT_TRUE(GOE::IsTweening(o)) << "until its next frame";
    RunFrames(1);
    EXPECT_FALSE(GOE::IsTweening(o));
    RunFor(1.0f);
    // Finishing the move would give 10 and undoing it would give 0; a kill does neither.
    EXPECT_FLOAT_EQ(o->transform().position().x, x);
}

TEST_F(Tweens, FlushJumpsToTheEndAndTakesTheEndStepOnceResetTurnsBack) {
    GameObject* o = Make("o");
    GameObject* child = Make("child", &o->transform());
    int ends = 0;
    GOE::AddTween(o, (new TweenMove(10.0f, 0.0f, 0.0f, 1.0f))->Repeat(3)->EndEvent([&] { ++ends; }));
    GOE::AddTween(child, new TweenScale(4.0f, 4.0f, 4.0f, 1.0f));
    RunFor(0.2f);
    // The flush comes 0.2 s into the first of four plays. It must skip the repeats still due, not
    // just end the current play.
    GOE::FlushTween(o);
    EXPECT_FLOAT_EQ(o->transform().position().x, 10.0f);
    EXPECT_EQ(child->transform().localScale(), Vector3(4.0f, 4.0f, 4.0f)) << "children flush too";
    EXPECT_EQ(ends, 1);
    // More frames show that the flushed tween is really over and does not call its end action a
    // second time.
    RunFor(0.5f);
    EXPECT_EQ(ends, 1);

    // This move starts from 10, where the flush left the object, so Reset goes back to 10 and not
    // to 0.
    GOE::AddTween(o, new TweenMove(20.0f, 0.0f, 0.0f, 1.0f));
    RunFor(0.5f);
    Tweener::Of(o)->Reset();
    RunFrames(1);
    EXPECT_FLOAT_EQ(o->transform().position().x, 10.0f) << "back at its former start";
    RunFrames(1);
    EXPECT_FALSE(GOE::IsTweening(o));
}

TEST_F(Tweens, PauseHoldsEveryTweenOfTheTreeAndResumeGoesOn) {
    GameObject* o = Make("o");
    GameObject* child = Make("child", &o->transform());
    // Local positions keep the two movements apart: the child's world position would also change
    // with its parent's.
    GOE::AddTween(o, new TweenMoveLocal(10.0f, 0.0f, 0.0f, 1.0f));
    GOE::AddTween(child, new TweenMoveLocal(0.0f, 10.0f, 0.0f, 1.0f));
    RunFor(0.25f);
    // The pause and the resume are both given to the parent alone and have to reach the child's
    // runner too.
    GOE::PauseTween(o);
    const Vector3 held = o->transform().localPosition();
    const Vector3 childHeld = child->transform().localPosition();
    RunFor(0.5f);
    EXPECT_EQ(o->transform().localPosition(), held);
    EXPECT_EQ(child->transform().localPosition(), childHeld);
    GOE::ResumeTween(o);
    // A quarter second was played before the pause, so 1 s more is enough for both moves to
    // finish.
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(child->transform().localPosition().y, 10.0f);
}

TEST_F(Tweens, CallRunsTheActionLaterWithTheObjectAsTheCurrentOne) {
    GameObject* o = Make("o");
    GameObject* seen = nullptr;
    GameObject* current = nullptr;
    float at = -1.0f;
    GOE::Call(o, 0.5f, [&](GameObject* obj) {
        seen = obj;
        // Read inside the action because the test is about the value while the action runs.
        current = Tween::currentGameObject;
        at = Time::time();
    });
    RunFor(1.0f);
    EXPECT_EQ(seen, o);
    EXPECT_EQ(current, o);
    EXPECT_NEAR(at, 0.5f, 1.5f * kFrame);

    // A call on an object destroyed before it is due does not run.
    GameObject* gone = Make("gone");
    bool ran = false;
    GOE::Call(gone, 0.2f, [&](GameObject*) { ran = true; });
    scene.Destroy(gone);
    RunFor(0.5f);
    EXPECT_FALSE(ran);
}

TEST_F(Tweens, AlphaFadesTheObjectAndItsActiveChildrenEachFromItsOwnAlpha) {
    GameObject* o = Make("o");
    o->AddComponent<SpriteRenderer>()->color = Color(1, 0, 0, 1);
    auto* a = Make("a", &o->transform())->AddComponent<Image>();
    // The three starting alphas differ on purpose: with the target 0.5, halfway lies at (0.2 +
    // 0.5) / 2 = 0.35 for a and (0.8 + 0.5) / 2 = 0.65 for b. One start shared by the whole tree
    // would miss both.
    a->color = Color(0, 1, 0, 0.2f);
    auto* b = Make("b", &o->transform())->AddComponent<Text>();
    b->color.a = 0.8f;
    GameObject* off = Make("off", &o->transform());
    auto* offSprite = off->AddComponent<SpriteRenderer>();
    offSprite->color.a = 0.9f;
    off->SetActive(false);

    GOE::AddTween(o, new TweenAlpha(0.5f, 1.0f));
    RunFor(0.5f);
    EXPECT_NEAR(a->color.a, 0.35f, 0.02f) << "halfway from its own 0.2";
    EXPECT_NEAR(b->color.a, 0.65f, 0.02f);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(o->GetComponent<SpriteRenderer>()->color.a, 0.5f);
    EXPECT_FLOAT_EQ(o->GetComponent<SpriteRenderer>()->color.r, 1.0f) << "the colour stays";
    EXPECT_FLOAT_EQ(a->color.a, 0.5f);
    EXPECT_FLOAT_EQ(a->color.g, 1.0f);
    EXPECT_FLOAT_EQ(b->color.a, 0.5f);
    EXPECT_FLOAT_EQ(offSprite->color.a, 0.9f) << "inactive children keep their alpha";
}

TEST_F(Tweens, TheColourLookUpTakesTheTextBeforeTheSpriteAndTheImage) {
    GameObject* o = Make("o");
    // The text is added last, so it cannot win merely by being the first component found.
    auto* image = o->AddComponent<Image>();
    auto* sprite = o->AddComponent<SpriteRenderer>();
    auto* text = o->AddComponent<Text>();
    GOE::AddTween(o, new TweenColor(Color(0, 0, 1, 1), 0.0f));
    RunFrames(1);
    EXPECT_EQ(text->color, Color(0, 0, 1, 1));
    EXPECT_EQ(sprite->color, Color::White());
    EXPECT_EQ(image->color, Color::White());
    // An object with nothing to colour gives the clear colour instead of failing.
    EXPECT_EQ(Tween::ColorOf(*Make("bare")), Color::Clear());
}

TEST_F(Tweens, PopScalesFromAlmostNothingToOneWithAnOvershoot) {
    GameObject* o = Make("o");
    GOE::AddTween(o, new TweenPop(0.5f));
    // No frame has run yet, so the small scale must be applied as the tween is added; otherwise
    // the object would show at full size for a moment.
    EXPECT_LT(o->transform().localScale().x, 0.001f);
    float peak = 0.0f;
    // 40 frames are about 0.67 s, enough for the 0.5 s tween to overshoot and settle at exactly
    // one.
    for (int i = 0; i < 40; ++i) {
        RunFrames(1);
        peak = std::max(peak, o->transform().localScale().x);
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(o->transform().localScale(), Vector3::One());
}

TEST_F(Tweens, CurvesHopsTurnsAndFillsReachTheirEnds) {
    GameObject* o = Make("o");
    GOE::AddTween(o, new TweenBezier({4.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 0.0f}, 1.0f));
    RunFor(0.5f);
    // The path starts at y = 0, ends at y = 0 and has its control point at y = 4. A quadratic
    // curve weighs the control point by one half at mid-time, which gives 2.
    EXPECT_NEAR(o->transform().position().y, 2.0f, 0.1f) << "pulled halfway towards the control point";
    RunFor(1.0f);
    EXPECT_EQ(o->transform().position(), Vector3(4.0f, 0.0f, 0.0f));

    // The sideways part is relative: the curve above ended at x = 4, so this hop lands at 4 + 2 =
    // 6.
    GOE::AddTween(o, new TweenParabola(2.0f, 3.0f, 0.0f, 1.0f));
    RunFor(0.5f);
    EXPECT_NEAR(o->transform().localPosition().y, 3.0f, 0.05f) << "at the top at mid-time";
    RunFor(1.0f);
    EXPECT_NEAR(o->transform().localPosition().x, 6.0f, 1e-4f);
    EXPECT_NEAR(o->transform().localPosition().y, 0.0f, 1e-4f) << "back at the start height";

    GOE::AddTween(o, new TweenRotate(0.0f, 0.0f, 90.0f, 0.5f));
    RunFor(1.0f);
    EXPECT_NEAR(o->transform().eulerZ(), 90.0f, 0.01f);

    Image* fill = o->AddComponent<Image>();
    fill->SetFillAmount(0.0f);
    GOE::AddTween(o, new TweenSlide(0.75f, 0.3f));
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.75f);
}

TEST_F(Tweens, EndActionsMayStopAndRestartTheirOwnRunner) {
    GameObject* o = Make("o");
    // The end action runs while the runner is busy with its tweens, so the runner has to cope with
    // a kill and an addition made from inside its own step.
    GOE::AddTween(o, {(new TweenDelay(0.1f))->EndEvent([o] {
                          GOE::KillTween(o);
                          GOE::AddTween(o, new TweenMove(3.0f, 0.0f, 0.0f, 0.0f));
                      }),
                      new TweenMove(50.0f, 0.0f, 0.0f, 5.0f)});
    RunFor(0.2f);
    RunFor(0.2f);
    // The long move alone would need 5 s, so a runner that is off after 0.4 s was stopped by the
    // kill.
    EXPECT_FALSE(GOE::IsTweening(o)) << "the kill took every tween, the new one included";
    EXPECT_LT(o->transform().position().x, 50.0f);
}

// The formula gets the change c and the time t and leaves out the start, which the test adds. For
// easeInQuad from 2 to 7 at t = 0.5 that is 2 + 5 * 0.25 = 3.25.
struct EaseCase {
    const char* name;
    EasingFunction ease;
    float (*formula)(float c, float t);
};

TEST(Easing, EachFunctionFollowsItsFormula) {
    constexpr float kPiF = 3.14159265f;
    const EaseCase cases[] = {
        {"linear", &Tween::linear, [](float c, float t) { return c * std::clamp(t, 0.0f, 1.0f); }},
        {"easeInQuad", &Tween::easeInQuad, [](float c, float t) { return c * t * t; }},
        {"easeOutQuad", &Tween::easeOutQuad, [](float c, float t) { return -c * t * (t - 2); }},
        {"easeInOutQuad", &Tween::easeInOutQuad,
         [](float c, float t) {
             // Doubling t splits the curve at t = 0.5. There u is 1 and the second half gives -c /
             // 2 * (0 - 1) = c / 2, the value the first half was heading for.
             float u = 2 * t;
             return u < 1 ? c / 2 * u * u : -c / 2 * ((u - 1) * (u - 3) - 1);
         }},
        {"easeInCubic", &Tween::easeInCubic, [](float c, float t) { return c * t * t * t; }},
        {"easeOutCubic", &Tween::easeOutCubic,
         [](float c, float t) { return c * ((t - 1) * (t - 1) * (t - 1) + 1); }},
        {"easeParabola", &Tween::easeParabola,
         [](float c, float t) { return c - c * (2 * t - 1) * (2 * t - 1); }},
        {"easeOutQuart", &Tween::easeOutQuart,
         [](float c, float t) { return -c * (std::pow(t - 1, 4.0f) - 1); }},
        {"easeInOutQuint", &Tween::easeInOutQuint,
         [](float c, float t) {
             // At the seam u is 1, and c / 2 * (-1 + 2) = c / 2 matches the end of the first half.
             float u = 2 * t;
             return u < 1 ? c / 2 * std::pow(u, 5.0f) : c / 2 * (std::pow(u - 2, 5.0f) + 2);
         }},
        {"easeInSine", &Tween::easeInSine, [](float c, float t) { return -c * std::cos(t * kPiF / 2) + c; }},
        {"easeInOutSine", &Tween::easeInOutSine,
         [](float c, float t) { return -c / 2 * (std::cos(kPiF * t) - 1); }},
        {"easeOutExpo", &Tween::easeOutExpo,
         [](float c, float t) { return c * (1 - std::pow(2.0f, -10 * t)); }},
        {"easeInOutExpo", &Tween::easeInOutExpo,
         [](float c, float t) {
             // This curve does not start at exactly 0: t = 0 gives c / 2 * 2^-10, about 0.0024 for
             // c = 5. The function under test is expected to share that small offset.
             float u = 2 * t;
             return u < 1 ? c / 2 * std::pow(2.0f, 10 * (u - 1))
                          : c / 2 * (2 - std::pow(2.0f, -10 * (u - 1)));
         }},
        {"easeOutCirc", &Tween::easeOutCirc,
         [](float c, float t) { return c * std::sqrt(1 - (t - 1) * (t - 1)); }},
        {"easeInBounce", &Tween::easeInBounce,
         [](float c, float t) {
             // Bouncing in is bouncing out played backwards, so the arcs are worked out for 1 - t
             // and taken from c.
             float u = 1 - t;
             // Four arcs of the same steepness meet at height 1. At u = 2 / 2.75, for example, the
             // third gives 7.5625 * (0.25 / 2.75)^2 + 0.9375 = 0.0625 + 0.9375 = 1.
             float b = u < 1 / 2.75f      ? 7.5625f * u * u
                       : u < 2 / 2.75f    ? 7.5625f * (u - 1.5f / 2.75f) * (u - 1.5f / 2.75f) + 0.75f
                       : u < 2.5f / 2.75f ? 7.5625f * (u - 2.25f / 2.75f) * (u - 2.25f / 2.75f) + 0.9375f
                                          : 7.5625f * (u - 2.625f / 2.75f) * (u - 2.625f / 2.75f) + 0.984375f;
             return c - c * b;
         }},
        {"easeOutBack", &Tween::easeOutBack,
         [](float c, float t) { return c * ((t - 1) * (t - 1) * (2.70158f * (t - 1) + 1.70158f) + 1); }},
        {"easeOutElastic", &Tween::easeOutElastic,
         [](float c, float t) {
             if (t == 0)
                 return 0.0f;
             // The end needs its own case: the sine term would still add c * 2^-10 * 0.5, about
             // 0.0024 for c = 5, more than the tolerance of 1e-4 allows.
             if (t == 1)
                 return c;
             return c + c * std::pow(2.0f, -10 * t) * std::sin((t - 0.075f) * 2 * kPiF / 0.3f);
         }},
        {"spring", &Tween::spring,
         [](float c, float t) {
             // At v = 1 the swing factor 1.4 - 1.4 * v is 0 and the leading factor is 1, so the
             // result is exactly c.
             float v = std::clamp(t, 0.0f, 1.0f);
             return c * (1 + 1.1f * (1 - v)) *
                    (v +
                     std::sin(kPiF * v * (3.3f * v * v * v + 0.15f)) * (1.4f - 1.4f * v) * (1.4f - 1.4f * v));
         }},
    };
    // A start other than 0 shows up a function that forgets to add it.
    const float start = 2.0f;
    const float end = 7.0f;
    for (const EaseCase& e : cases) {
        // The times take in both ends and 0.5, where the in-out curves change from one half to the
        // other.
        for (float t : {0.0f, 0.2f, 0.5f, 0.7f, 1.0f}) {
            EXPECT_NEAR(e.ease(start, end, t), start + e.formula(end - start, t), 1e-4f)
                << e.name << " at " << t;
        }
    }
    // Every easing function starts at the start and ends at the end.
    for (EasingFunction f :
         {&Tween::easeInQuart, &Tween::easeInOutQuart, &Tween::easeInQuint, &Tween::easeOutQuint,
          &Tween::easeOutSine, &Tween::easeInOutCubic, &Tween::easeInCirc, &Tween::easeInOutCirc,
          &Tween::easeOutBounce, &Tween::easeInOutBounce, &Tween::easeInBack, &Tween::easeInOutBack,
          &Tween::easeInElastic, &Tween::easeInOutElastic, &Tween::easeInExpo}) {
        // These functions are checked at their two ends alone, within 0.01, so their course in
        // between is not covered here.
        EXPECT_NEAR(f(start, end, 0.0f), start, 0.01f);
        EXPECT_NEAR(f(start, end, 1.0f), end, 0.01f);
    }
    // The shorter arc: from 350 to 10 degrees goes up through 360.
    EXPECT_FLOAT_EQ(Tween::clerp(350.0f, 10.0f, 0.5f), 360.0f);
    // The other way round the arc goes down from 10 to -10, with 0 in the middle. Results are not
    // wrapped into 0 to 360, as the 360 above shows.
    EXPECT_FLOAT_EQ(Tween::clerp(10.0f, 350.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Tween::punch(2.0f, 0.0f), 0.0f);
    // The bare formula used below would leave about 0.0017 at t = 1, so the end has to be handled
    // as a case of its own.
    EXPECT_FLOAT_EQ(Tween::punch(2.0f, 1.0f), 0.0f);
    EXPECT_NEAR(Tween::punch(2.0f, 0.1f), 2.0f * std::pow(2.0f, -1.0f) * std::sin(2 * kPiF * 0.1f / 0.3f),
                1e-5f);
}

TEST(TweenPool, EndedTweensGiveTheirMemoryBackForTheNextOnes) {
    Scene scene;
    GameObject* o = scene.CreateGameObject("o");
    auto round = [&] {
        for (int i = 0; i < 20; ++i) {
            GOE::AddTween(o, (new TweenMove(1.0f, 0.0f, 0.0f, 0.05f))->Next(new TweenDelay(0.05f)));
        }
        // Ten ticks of 0.02 s make 0.2 s, twice the 0.1 s a chained pair takes, so the pairs are
        // over when the round returns.
        for (int i = 0; i < 10; ++i) {
            scene.Tick(0.02f);
        }
    };
    // The counters are static and may already hold blocks from earlier tests, so the test compares
    // with this count and not with 0.
    const size_t liveBefore = Tween::LiveBlocks();
    round();
    EXPECT_EQ(Tween::LiveBlocks(), liveBefore);
    const size_t pooled = Tween::PooledBlocks();
    // A round makes 20 pairs, that is 40 tweens, whose blocks should all be waiting in the pool
    // afterwards.
    EXPECT_GE(pooled, 40u);
    round();
    EXPECT_EQ(Tween::PooledBlocks(), pooled) << "the second round reuses the blocks of the first";
}

} // namespace
} // namespace tv
