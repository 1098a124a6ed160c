// Scratch files for the fuzz entries, in a folder of this process removed when it exits.
#pragma once

#include <filesystem>
#include <string_view>

namespace tv::fuzz {

class Scratch {
public:
    // The path of a scratch file; the folder is made on first use, in memory where the system has
    // a memory-backed folder.
    static std::filesystem::path Path(std::string_view name);
};

} // namespace tv::fuzz
