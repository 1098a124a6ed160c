// Nickname rules: what a player may call themself, and the key that makes names unique without case.
#pragma once

#include <string>
#include <string_view>

namespace gameserver {

inline constexpr int NickMinChars = 4;
inline constexpr int NickMaxChars = 20;

// Why a nickname is refused, or empty when it is acceptable. The text is stored as given, so quotes
// and other punctuation are allowed; control characters, invisible (default-ignorable) and
// bidirectional-control characters, unassigned code points, broken UTF-8, surrounding spaces and
// the reserved word GUEST in any look-alike form are not. The client runs the same check.
std::string NickProblem(std::string_view nick);

// The key that makes nicknames unique: NFKC case folding, then the confusable skeleton of Unicode
// TR39, so "ＡＤＭＩＮ", "Admin" and "аdmin" with a Cyrillic "а" share one key.
std::string NickKey(std::string_view nick);

} // namespace gameserver

namespace gameserver {

// True for well-formed UTF-8 of 1 to maxBytes bytes without control characters.
bool IsCleanText(std::string_view text, std::size_t maxBytes);

} // namespace gameserver
