// Where the programs find their data files: beside the running executable, in the layout an install
// and a build tree share (<bin>/../share/turrevane), or in a folder the user names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

// The data folder below the executable's parent, in both an installed tree and a build tree.
inline constexpr std::string_view kAssetsBelowPrefix = "share/turrevane";

// The folder holding the running executable; empty when the system cannot tell.
std::filesystem::path ExecutableDir();

// The assets folder. A non-empty `chosen` (the command line's --assets) is the only place looked at;
// otherwise <dir of exe>/../share/turrevane. The folder must hold `marker`, a file every assets
// folder has. On failure returns empty and says in error where it looked.
std::filesystem::path FindAssetsDir(const std::filesystem::path& chosen, std::string_view marker,
                                    std::string& error);

// The same search from a given executable folder, for tests.
std::filesystem::path FindAssetsDirFrom(const std::filesystem::path& exeDir,
                                        const std::filesystem::path& chosen, std::string_view marker,
                                        std::string& error);

} // namespace tv
