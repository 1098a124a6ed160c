/*
 * Puts text on the system clipboard through SDL and logs the outcome.
 */
#include "platform/sdl/SdlClipboard.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <string>

namespace tv::sdl {

bool SdlClipboard::SetText(std::string_view text) {
    // SDL wants a null-terminated string, which a string_view need not be.
    const std::string copy(text);
    if (SDL_SetClipboardText(copy.c_str()) != 0) {
        Log::Error(std::string("Clipboard: not copied: ") + SDL_GetError());
        return false;
    }
    Log::Info("Clipboard: copied " + std::to_string(copy.size()) + " bytes");
    return true;
}

} // namespace tv::sdl
