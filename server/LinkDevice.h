// The device services the request layer uses, behind plain functions so the player-data headers
// and the device-service headers need not meet in one file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tv::link_device {

std::string AppVersion();
void OpenURL(std::string_view url);
void Quit();
void Restart();
// The games-service sign-in: whether someone is signed in, and a sign-in whose outcome comes to
// done as "Success", "Canceled" or "Failed" with the account's user name and e-mail.
bool IsSignedIn();
void Authenticate(std::function<void(std::string status, std::string userName, std::string email)> done);

} // namespace tv::link_device
