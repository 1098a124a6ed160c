// The size of the drawing surface in pixels, set by the backend or the headless runner.
#pragma once

namespace tv {

// Screen coordinates are pixels with the origin at the bottom left, x to the right and y up.
// The size is process-wide, like the device's display; it starts at the 1080 x 1920 portrait reference.
class Screen {
public:
    static int width();
    static int height();
    // Rejects sizes below one pixel with a logged error and keeps the previous size.
    static void SetResolution(int width, int height);
};

} // namespace tv
