/*
 * Keeps one size for the whole process; a new size replaces both values or neither, so width and
 * height are always at least 1.
 */
#include "platform/render/Screen.h"

#include "platform/core/Log.h"

#include <string>

namespace tv {

namespace {
int gWidth = 1080;
int gHeight = 1920;
} // namespace

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}

void Screen::SetResolution(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("Screen: ignored size " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    gWidth = width;
    gHeight = height;
}

} // namespace tv
