// Where the desktop window was and how big, kept in the profile so the game reopens as it was left.
#pragma once

#include <filesystem>
#include <optional>

namespace tv {

// The window's place on the desktop in screen points. The size is the windowed size even while the
// window is full screen, so leaving full screen returns to it.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
};

// The file in a profile that holds the placement.
inline constexpr const char* kWindowPlacementFile = "window.json";

// The stored placement; nothing when the file is missing, unreadable, or holds no sensible size
// (the window then opens at its default place).
std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file);
// Replaces the file atomically; false, with a logged reason, when it cannot be written.
bool SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement);

} // namespace tv
