/*
 * Folds quit and restart calls into one pending request.
 */
#include "platform/services/AppControl.h"

#include "platform/core/Log.h"

namespace tv {

void AppControl::Quit() {
    Log::Info("App: quit requested");
    // A quit after a restart leaves the restart standing.
    if (request_ == AppRequest::None) {
        request_ = AppRequest::Quit;
    }
}

void AppControl::Restart() {
    Log::Info("App: restart requested");
    request_ = AppRequest::Restart;
}

} // namespace tv
