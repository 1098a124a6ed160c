#include "app/DebugOverlayView.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

constexpr Color kPanel = Color::Hex(0x10131a, 0.78f);
constexpr Color kTextColour = Color::Hex(0xf2f5f8);
constexpr Color kFrameColour = Color::Hex(0x5d6677, 0.9f);
constexpr Color kLogicColour = Color::Hex(0x4aa8ff);
constexpr Color kPhysicsColour = Color::Hex(0x5ed17a);
constexpr Color kDrawingColour = Color::Hex(0xffa940);
constexpr Color kBudgetColour = Color::Hex(0xff5a5a, 0.85f);
// The graph's top stands for this many seconds; taller frames are cut at the top.
constexpr double kGraphSeconds = 1.0 / 20.0;

} // namespace

void DrawDebugOverlay(const DebugOverlay& overlay, sdl::SceneRenderer& draw) {
    if (!overlay.visible() || overlay.historySize() == 0) {
        return;
    }
    const float outW = static_cast<float>(draw.outputWidth());
    const float outH = static_cast<float>(draw.outputHeight());
    const float lineHeight = std::clamp(outH / 52.0f, 11.0f, 26.0f);
    const float pad = lineHeight * 0.5f;
    const float panelW = std::min(outW - 2.0f * pad, lineHeight * 24.0f);
    const float graphH = lineHeight * 4.0f;
    const auto& lines = overlay.lines();
    const float textH = lineHeight * 1.2f * static_cast<float>(lines.size());
    const float panelH = pad * 3.0f + textH + graphH;
    // Screen coordinates have their origin at the bottom left.
    const Rect panel{pad, outH - pad - panelH, panelW, panelH};
    draw.FillRect(panel, kPanel);

    float y = panel.yMax() - pad;
    for (const std::string& line : lines) {
        const Rect box{panel.x + pad, y - lineHeight * 1.2f, panel.width - 2.0f * pad, lineHeight * 1.2f};
        draw.DrawText(line, box, TextAnchor::MiddleLeft, lineHeight, kTextColour, Color::Black(), 0.0f,
                      false);
        y -= lineHeight * 1.2f;
    }

    // The graph: each frame's time as a grey bar, its logic, physics and drawing stacked in colour at the
    // foot, and lines at one and two frames of 60 per second.
    const Rect graph{panel.x + pad, panel.y + pad, panel.width - 2.0f * pad, graphH};
    draw.FillRect(graph, Color::Hex(0x000000, 0.35f));
    const size_t n = overlay.historySize();
    // Whole pixel columns, so neighbouring bars neither overlap nor leave gaps.
    const float barW = graph.width / static_cast<float>(DebugOverlay::kHistory);
    auto column = [&](size_t slot) { return std::floor(graph.x + static_cast<float>(slot) * barW); };
    const float perSecond = graph.height / static_cast<float>(kGraphSeconds);
    auto height = [&](double seconds) {
        return std::min(graph.height, static_cast<float>(seconds) * perSecond);
    };
    for (size_t i = 0; i < n; ++i) {
        const DebugReadings& r = overlay.historyAt(i);
        const size_t slot = DebugOverlay::kHistory - n + i;
        const float x = column(slot);
        const float w = std::max(1.0f, column(slot + 1) - x);
        draw.FillRect({x, graph.y, w, height(r.frameSeconds)}, kFrameColour);
        float base = graph.y;
        for (const auto& [seconds, colour] :
             {std::pair{r.cost.logic, kLogicColour}, std::pair{r.cost.physics, kPhysicsColour},
              std::pair{r.cost.drawing, kDrawingColour}}) {
            const float h = std::min(height(seconds), graph.yMax() - base);
            if (h > 0.0f) {
                draw.FillRect({x, base, w, h}, colour);
                base += h;
            }
        }
    }
    for (double budget : {1.0 / 60.0, 2.0 / 60.0}) {
        draw.FillRect({graph.x, graph.y + height(budget), graph.width, 1.0f}, kBudgetColour);
    }
}

} // namespace tv
