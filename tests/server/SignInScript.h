// Device-service set-up for the sign-in tests, kept apart from the player-data headers.
#pragma once

#include <string>

namespace tv::test {

// Installs a headless sign-in whose next answer is status ("Success", "Canceled", "Failed").
void ScriptSignIn(const std::string& status, const std::string& userName);
bool QuitRequested();
void ResetServices();

} // namespace tv::test
