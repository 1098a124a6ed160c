// Economy rules with a few values changed, for trying a rule end to end on the embedded server.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tv {

// Reads the economy rules at base, applies each setting "KEY=VALUE" and writes the result to out.
// KEY is a path of member names (and array indexes) separated by '.', such as "service.ischeck" or
// "revive.revive_gold.0"; it must already exist, and VALUE must have the type the rule has there
// (true or false, a number, or text, written bare or as a JSON string). False, with the reason in
// error, when a setting does not fit or a file cannot be read or written.
bool WriteEconomyWithSettings(const std::filesystem::path& base, const std::vector<std::string>& settings,
                              const std::filesystem::path& out, std::string& error);

} // namespace tv
