// Which wording of a hard-coded player text to show.
#pragma once

namespace tv {

// True when the device's system language is Korean.
bool IsSystemLanguageKorean();

} // namespace tv
