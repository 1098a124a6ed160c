/*
 * Reads the device's language setting anew on each call.
 */
#include "services/SystemLanguage.h"

#include "platform/services/Services.h"

namespace tv {

bool IsSystemLanguageKorean() {
    return Services::device().systemLanguage() == SystemLanguage::Korean;
}

} // namespace tv
