// Whole-file replacement that survives a crash at any point: the old file or the new one, never a mix.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// The points of a replacement at which a test hook may stop or fail it.
enum class SaveStage {
    TempOpened,  // the temporary file exists and is empty
    HalfWritten, // half of the bytes are in the temporary file
    Synced,      // every byte is written and flushed; the old file is still in place
    Renamed,     // the new file has replaced the old one; the folder is not yet flushed
};

const char* SaveStageName(SaveStage stage);

// Called at each stage; returning false fails the replacement there as a failed write would.
using SaveHook = std::function<bool(SaveStage)>;

class AtomicFile {
public:
    // Writes bytes to a temporary file beside path, flushes it, renames it over path and flushes the
    // folder. Creates missing folders. On failure the old file is untouched, the error goes to *error
    // and the temporary file is removed.
    static bool Write(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                      const SaveHook& hook = {});
    // The whole file, or nothing with the reason in *error; *missing tells a file that is not there.
    static std::optional<std::string> Read(const std::filesystem::path& path, std::string* error,
                                           bool* missing = nullptr);
    // Where Write keeps the bytes until the rename.
    static std::filesystem::path TempPathFor(const std::filesystem::path& path);
};

} // namespace tv
