// The phone's share sheet: a plain-text share and a PNG share with a link text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// What a share did: where it went, or why it failed.
struct ShareResult {
    bool ok = false;
    std::filesystem::path path; // the written file, empty when nothing was written
    std::string error;
};

class ShareService {
public:
    virtual ~ShareService() = default;
    // Shares text with a subject; chooserTitle heads the list of targets where the device shows one.
    virtual ShareResult ShareText(std::string_view subject, std::string_view text,
                                  std::string_view chooserTitle) = 0;
    // Shares a PNG image, named fileName, with a link text.
    virtual ShareResult ShareImage(std::string_view fileName, std::span<const uint8_t> png,
                                   std::string_view text) = 0;
};

// Shares by writing into a folder: a text share becomes "text-<local time>.txt", an image keeps its file
// name (reduced to a plain name inside the folder) with its link text beside it in "<name>.txt". Names
// already taken get "-1", "-2", ... so nothing is overwritten. Without a folder it only records.
class FolderShareService final : public ShareService {
public:
    struct Shared {
        std::string kind; // "text" or "image"
        std::string subject;
        std::string text;
        std::string fileName;
        size_t bytes = 0;
        std::filesystem::path path;
    };

    explicit FolderShareService(std::filesystem::path folder = {});

    ShareResult ShareText(std::string_view subject, std::string_view text,
                          std::string_view chooserTitle) override;
    ShareResult ShareImage(std::string_view fileName, std::span<const uint8_t> png,
                           std::string_view text) override;

    const std::vector<Shared>& shares() const { return shares_; }
    const std::filesystem::path& folder() const { return folder_; }

    // fileName as a plain name: directories and unsafe characters removed; empty when nothing is left.
    static std::string SafeFileName(std::string_view fileName);

private:
    std::filesystem::path FreePath(const std::string& name) const;

    std::filesystem::path folder_;
    std::vector<Shared> shares_;
};

} // namespace tv
