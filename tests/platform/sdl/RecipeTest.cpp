#include "platform/sdl/SpriteRecipe.h"

#include <gtest/gtest.h>

namespace tv::sdl {
namespace {

TEST(Rasterize, FillsInsideAndLeavesOutsideClear) {
    SpriteRecipe r;
    r.name = "dot";
    r.width = r.height = 32;
    r.Circle({16, 16}, 10, Color::Hex(0xFF0000));
    PixelImage img = Rasterize(r);
    EXPECT_EQ(img.At(16, 16), 0xFF0000FFu);
    EXPECT_EQ(img.At(1, 1) & 0xFF, 0u);
}

} // namespace
} // namespace tv::sdl
