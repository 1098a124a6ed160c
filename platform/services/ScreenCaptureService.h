// Reading back what is on the screen.
#pragma once

#include <cstdint>
#include <vector>

namespace tv {

// A 24-bit RGB image, rows top to bottom, three bytes a pixel with no padding. Empty when no frame
// was available.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    // The colour at (x, y), (0, 0) at the top left, packed 0xRRGGBB; 0 outside the image.
    uint32_t Pixel(int x, int y) const;
};

class ScreenCaptureService {
public:
    virtual ~ScreenCaptureService() = default;
    // A new image of the whole screen as last drawn; empty, with a logged reason, when there is none.
    virtual RgbImage Capture() = 0;
};

// With no renderer there is no frame to read: every capture is empty and says so in the log.
class HeadlessScreenCapture final : public ScreenCaptureService {
public:
    RgbImage Capture() override;
    int count() const { return count_; }

private:
    int count_ = 0;
};

} // namespace tv
