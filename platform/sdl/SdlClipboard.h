// The clipboard service on the desktop: SDL's system clipboard.
#pragma once

#include "platform/services/ClipboardService.h"

namespace tv::sdl {

// Needs SDL's video subsystem, which the window brings up; logs each copy and each refusal.
class SdlClipboard final : public ClipboardService {
public:
    bool SetText(std::string_view text) override;
};

} // namespace tv::sdl
