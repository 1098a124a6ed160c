/*
 * Keeps the window's rectangle and full-screen flag as a small JSON object. Loading needs all four
 * numbers within fixed limits or yields nothing, while the flag is optional. Load and save spell
 * the keys separately, so a key renamed in one must be renamed in the other.
 */
#include "platform/prefs/WindowPlacement.h"

#include "platform/core/Log.h"
#include "platform/prefs/AtomicFile.h"

#include <nlohmann/json.hpp>
#include <string>

namespace tv {

namespace {

// Larger than any display; a bigger number is a damaged file.
constexpr int kLargestSide = 16384;
constexpr int kFarthestPlace = 65536;

} // namespace

std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file) {
    std::string error;
    bool missing = false;
    const std::optional<std::string> text = AtomicFile::Read(file, &error, &missing);
    if (!text) {
        // A missing file is normal before the first save, so only a real read failure is logged.
        if (!missing) {
            Log::Error("window placement not read: " + error);
        }
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object, so each
    // number() call below returns nothing.
    const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    auto number = [&j](const char* key, int lo, int hi) -> std::optional<int> {
        if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) {
            return std::nullopt;
        }
        // Checked as long long before narrowing: 4294967297 cast straight to int would typically
        // become 1 and pass as a width.
        const auto v = j[key].get<long long>();
        if (v < lo || v > hi) {
            return std::nullopt;
        }
        return static_cast<int>(v);
    };
    const auto x = number("x", -kFarthestPlace, kFarthestPlace);
    const auto y = number("y", -kFarthestPlace, kFarthestPlace);
    const auto width = number("width", 1, kLargestSide);
    const auto height = number("height", 1, kLargestSide);
    if (!x || !y || !width || !height) {
        Log::Error("window placement in " + file.string() +
                   " is not usable; the window opens at its default");
        return std::nullopt;
    }
    WindowPlacement p{*x, *y, *width, *height, false};
    // The numbers above were found, so j is an object here; a missing or non-boolean flag just
    // means windowed.
    if (j.contains("fullscreen") && j["fullscreen"].is_boolean()) {
        p.fullscreen = j["fullscreen"].get<bool>();
    }
    return p;
}

bool SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement) {
    const nlohmann::json j = {{"x", placement.x},
                              {"y", placement.y},
                              {"width", placement.width},
                              {"height", placement.height},
                              {"fullscreen", placement.fullscreen}};
    std::string error;
    if (!AtomicFile::Write(file, j.dump(2) + "\n", &error)) {
        Log::Error("window placement not saved: " + error);
        return false;
    }
    return true;
}

} // namespace tv
