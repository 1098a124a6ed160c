/*
 * Picks the assets folder, either the chosen one or the one derived from the executable's path,
 * and accepts it only if the marker is a regular file in it.
 */
#include "platform/core/AssetPaths.h"

#include <system_error>

namespace tv {

namespace fs = std::filesystem;

fs::path ExecutableDir() {
    std::error_code ec;
    // This is Linux's link to the running program; with the error code, a failed read leads to an
    // empty result, not an exception.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) {
        return {};
    }
    return self.parent_path();
}

fs::path FindAssetsDirFrom(const fs::path& exeDir, const fs::path& chosen, std::string_view marker,
                           std::string& error) {
    std::error_code ec;
    auto holdsMarker = [&](const fs::path& dir) { return fs::is_regular_file(dir / marker, ec); };
    if (!chosen.empty()) {
        if (holdsMarker(chosen)) {
            return chosen;
        }
        error = "no " + std::string(marker) + " in the assets folder " + chosen.string();
        return {};
    }
    if (exeDir.empty()) {
        error = "cannot tell where the program is; give --assets DIR";
        return {};
    }
    // For an exeDir of /opt/app/bin this gives /opt/app/share/turrevane.
    const fs::path beside = (exeDir.parent_path() / kAssetsBelowPrefix).lexically_normal();
    if (holdsMarker(beside)) {
        return beside;
    }
    error = "no " + std::string(marker) + " in " + beside.string() + "; give --assets DIR";
    return {};
}

fs::path FindAssetsDir(const fs::path& chosen, std::string_view marker, std::string& error) {
    // A chosen folder skips the executable lookup, so it works even where that lookup would fail.
    return FindAssetsDirFrom(chosen.empty() ? ExecutableDir() : fs::path{}, chosen, marker, error);
}

} // namespace tv
