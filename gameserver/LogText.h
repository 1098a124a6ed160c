// Values written into log lines: anything that could move the cursor, change a terminal or reorder
// the line on screen is escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gameserver {

// The first `maxChars` characters of `s` as a safe log value. Printable characters stay as they
// are; C0 and C1 controls, bidirectional controls, other invisible format characters and line
// separators become \u{XXXX}, and bytes that are not UTF-8 become \xNN. A cut value ends in "...".
std::string LogText(std::string_view s, std::size_t maxChars = 64);

} // namespace gameserver
