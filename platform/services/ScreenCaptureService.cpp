/*
 * Looks up single pixels in a packed RGB buffer, and answers capture requests with an empty image
 * where nothing is drawn.
 */
#include "platform/services/ScreenCaptureService.h"

#include "platform/core/Log.h"

#include <cstddef>

namespace tv {

uint32_t RgbImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    if (at + 2 >= pixels.size()) {
        return 0;
    }
    return (uint32_t{pixels[at]} << 16) | (uint32_t{pixels[at + 1]} << 8) | pixels[at + 2];
}

RgbImage HeadlessScreenCapture::Capture() {
    ++count_;
    Log::Info("Screen capture: no renderer, so no frame is available; the image is empty");
    return {};
}

} // namespace tv
