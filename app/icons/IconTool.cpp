// turrevane-icons: writes the program's icon as PNG files at the sizes desktops ask for, in the
// hicolor theme's layout: <out>/<n>x<n>/apps/turrevane.png. Run by the build, never installed.
#include "app/art/ArtRecipes.h"
#include "app/icons/IconRecipe.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Builds the recipe once, then for each size rasterises it afresh, makes the folder and saves the
// PNG. Sizes are checked as they come up, so a bad one ends the run with 2 after the sizes before
// it have been written; a failed write ends it with 1.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: turrevane-icons OUT_DIR SIZE...\n");
        return 2;
    }
    tv::sdl::RecipeBook book;
    tv::art::RegisterSpriteRecipes(book);
    const tv::sdl::SpriteRecipe icon = tv::art::IconRecipe(book);
    for (int i = 2; i < argc; ++i) {
        // Text with no leading number gives 0, which the range check turns away.
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "turrevane-icons: size %s is not from 8 to 1024\n", argv[i]);
            return 2;
        }
        tv::sdl::PixelImage image = tv::sdl::Rasterize(icon, static_cast<float>(size) / tv::art::kIconSide);
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / sizeName / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // The surface borrows the pixels of image, four bytes each, so image has to outlive it.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
        const std::string file = (folder / "turrevane.png").string();
        if (!surface || IMG_SavePNG(surface, file.c_str()) != 0) {
            std::fprintf(stderr, "turrevane-icons: %s not written: %s\n", file.c_str(), SDL_GetError());
            // Freeing a null surface does nothing, so both failures can share this path.
            SDL_FreeSurface(surface);
            return 1;
        }
        SDL_FreeSurface(surface);
    }
    return 0;
}
