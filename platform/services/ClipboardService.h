// The system clipboard.
#pragma once

#include <string>
#include <string_view>

namespace tv {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // Puts the text on the clipboard; false, with a logged reason, when the system refused it.
    virtual bool SetText(std::string_view text) = 0;
};

// Keeps the last text instead of reaching a system clipboard, and logs each copy.
class HeadlessClipboard final : public ClipboardService {
public:
    bool SetText(std::string_view text) override;
    const std::string& text() const { return text_; }
    int count() const { return count_; }

private:
    std::string text_;
    int count_ = 0;
};

} // namespace tv
