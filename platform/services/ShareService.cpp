/*
 * Carries out shares by writing files into a folder, or only by recording them when no folder is
 * set. Both kinds of share pick a free path, write through AtomicFile, and add a record to shares_
 * only on success, so that list holds no failed attempts. Text files are named from the local time
 * of the Services clock, which lets a test clock fix the name; image names come from the caller
 * and pass through SafeFileName first.
 */
#include "platform/services/ShareService.h"

#include "platform/core/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/services/Services.h"

#include <cstdio>
#include <system_error>

namespace tv {

FolderShareService::FolderShareService(std::filesystem::path folder) : folder_(std::move(folder)) {}

// For example "../my cat.png" becomes "my_cat.png". The test works on bytes, so a UTF-8 letter
// outside ASCII turns into several underscores.
std::string FolderShareService::SafeFileName(std::string_view fileName) {
    // Only the last path component counts, so a name can never climb out of the folder.
    const size_t slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        fileName.remove_prefix(slash + 1);
    }
    std::string name;
    for (char c : fileName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        name += plain ? c : '_';
    }
    // Leading dots go, so "..", "." and ".." after a slash all end up empty, and ".a.png" becomes
    // "a.png".
    const size_t first = name.find_first_not_of('.');
    return first == std::string::npos ? std::string() : name.substr(first);
}

// If "cat.png" and "cat-1.png" exist, the result is "cat-2.png": the number goes before the
// extension, and is always added to the original stem.
std::filesystem::path FolderShareService::FreePath(const std::string& name) const {
    std::filesystem::path path = folder_ / name;
    std::error_code ec;
    const std::string stem = path.stem().string();
    const std::string ext = path.extension().string();
    // The error-code form does not throw; if the check itself fails it returns false, the loop
    // ends, and the write that follows reports the problem.
    for (int n = 1; std::filesystem::exists(path, ec); ++n) {
        path = folder_ / (stem + "-" + std::to_string(n) + ext);
    }
    return path;
}

ShareResult FolderShareService::ShareText(std::string_view subject, std::string_view text,
                                          std::string_view chooserTitle) {
    Shared record{"text", std::string(subject), std::string(text), {}, text.size(), {}};
    ShareResult result;
    result.ok = true;
    if (!folder_.empty()) {
        const CalendarTime now = Services::clock().LocalNow();
        char stamp[32];
        // Gives text such as "2024-03-05-140709". Two shares within one second get the same stamp,
        // and FreePath then tells them apart.
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", now.year, now.month, now.day,
                      now.hour, now.minute, now.second);
        record.fileName = std::string("text-") + stamp + ".txt";
        result.path = FreePath(record.fileName);
        result.ok = AtomicFile::Write(result.path, text, &result.error);
        // The path is cleared so that a failed result does not name a file that was not written.
        if (!result.ok) {
            result.path.clear();
        }
        record.path = result.path;
    }
    if (result.ok) {
        Log::Info("Share: text \"" + std::string(subject) + "\" via \"" + std::string(chooserTitle) + "\"" +
                  (result.path.empty() ? std::string() : " written to " + result.path.string()));
        shares_.push_back(std::move(record));
    } else {
        Log::Error("Share: text share failed: " + result.error);
    }
    return result;
}

ShareResult FolderShareService::ShareImage(std::string_view fileName, std::span<const uint8_t> png,
                                           std::string_view text) {
    ShareResult result;
    const std::string name = SafeFileName(fileName);
    // An unusable name is refused even without a folder, before anything is recorded.
    if (name.empty()) {
        result.error = "no usable file name in \"" + std::string(fileName) + "\"";
        Log::Error("Share: image share failed: " + result.error);
        return result;
    }
    Shared record{"image", {}, std::string(text), name, png.size(), {}};
    result.ok = true;
    if (!folder_.empty()) {
        result.path = FreePath(name);
        const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
        result.ok = AtomicFile::Write(result.path, bytes, &result.error);
        if (result.ok) {
            std::filesystem::path textPath = result.path;
            // Appended to the path actually chosen, so "cat-1.png" gets "cat-1.png.txt" and the
            // text stays paired with its image.
            textPath += ".txt";
            std::string textError;
            // The image is already written, so a failure here is logged and the share still counts
            // as done.
            if (!AtomicFile::Write(textPath, text, &textError)) {
                Log::Error("Share: link text not written: " + textError);
            }
        } else {
            result.path.clear();
        }
        record.path = result.path;
    }
    if (result.ok) {
        Log::Info("Share: image " + name + " (" + std::to_string(png.size()) + " bytes)" +
                  (result.path.empty() ? std::string() : " written to " + result.path.string()));
        shares_.push_back(std::move(record));
    } else {
        Log::Error("Share: image share failed: " + result.error);
    }
    return result;
}

} // namespace tv
