/*
 * Each copy replaces the stored text and raises the count; the call always reports success.
 */
#include "platform/services/ClipboardService.h"

#include "platform/core/Log.h"

namespace tv {

bool HeadlessClipboard::SetText(std::string_view text) {
    text_.assign(text);
    ++count_;
    Log::Info("Clipboard: copied " + std::to_string(text_.size()) + " bytes: " + text_);
    return true;
}

} // namespace tv
