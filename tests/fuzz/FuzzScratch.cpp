/*
 * Hands out file paths inside one folder per process. A function-local static creates the folder
 * on the first call and deletes it at normal exit; an abort skips the deletion.
 */
#include "fuzz/FuzzScratch.h"

#include <string>
#include <system_error>
#include <unistd.h>

namespace tv::fuzz {

namespace {

struct Folder {
    Folder() {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) {
            base = std::filesystem::temp_directory_path();
        }
        path = base / ("turrevane-fuzz-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier process may hold old files.
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

} // namespace

std::filesystem::path Scratch::Path(std::string_view name) {
    static const Folder folder;
    return folder.path / name;
}

} // namespace tv::fuzz
