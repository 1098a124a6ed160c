/*
 * Feeds hand-built SDL events to a PointerTranslator and checks the input events that come out.
 * Mouse and touch end up as one pointer in drawable pixels, measured from the bottom left, and an
 * event that means nothing to the game gives an empty result. The translator remembers who holds
 * the pointer and where, so the order of the events within a test matters.
 */
#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

namespace tv::sdl {
namespace {

// SDL_Event is a union, so motion and button events must fill different members. A which of
// SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
}

TEST(PointerTranslator, MouseMapsToDrawablePixelsFromTheBottomLeft) {
    PointerTranslator t;
    t.SetSizes(450, 800, 900, 1600); // a high-DPI window: two pixels per point
    auto down = t.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, InputEvent::Kind::PointerDown);
    // Points are doubled to pixels and y is flipped: x = 100 * 2, y = 1600 - 50 * 2 = 1500.
    EXPECT_EQ(down->position, (Vector2{200, 1500}));
    auto move = t.Translate(Mouse(SDL_MOUSEMOTION, 110, 60));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->position, (Vector2{220, 1480}));
    auto up = t.Translate(Mouse(SDL_MOUSEBUTTONUP, 110, 60));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, InputEvent::Kind::PointerUp);
    EXPECT_FALSE(t.held());
}

TEST(PointerTranslator, FirstFingerSteersAndSynthesisedMouseIsIgnored) {
    PointerTranslator t;
    t.SetSizes(100, 200, 100, 200);
    auto down = t.Translate(Finger(SDL_FINGERDOWN, 0.5f, 0.25f, 7));
    ASSERT_TRUE(down);
    // 0.25 of 200 is 50 from the top, so 150 from the bottom.
    EXPECT_EQ(down->position, (Vector2{50, 150}));
    EXPECT_FALSE(t.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(t.Translate(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 8))) << "a second finger";
    // Lifting the ignored finger must not release the pointer that finger 7 still holds.
    EXPECT_FALSE(t.Translate(Finger(SDL_FINGERUP, 0.1f, 0.1f, 8)));
    auto up = t.Translate(Finger(SDL_FINGERUP, 0.5f, 0.5f, 7));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, InputEvent::Kind::PointerUp);
}

TEST(PointerTranslator, EscapeIsTheBackKeyAndFocusLossReleases) {
    PointerTranslator t;
    t.SetSizes(100, 200, 100, 200);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    auto back = t.Translate(key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, InputEvent::Kind::Back);
    key.key.repeat = 1;
    EXPECT_FALSE(t.Translate(key)) << "held keys repeat no presses";

    t.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    auto up = t.Translate(focus);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, InputEvent::Kind::PointerUp);
    // The focus event carries no position, so the release takes the last known one: 200 - 20 =
    // 180.
    EXPECT_EQ(up->position, (Vector2{10, 180}));
}

} // namespace
} // namespace tv::sdl
