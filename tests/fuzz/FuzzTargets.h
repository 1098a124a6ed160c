// Fuzz entry points for the server-link reply handlers and records, shared by the libFuzzer
// executables and the replay test of the regular suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::fuzz {

// The first byte picks a reply handler (and whether the reply is a transport error); the rest is
// the reply body.
int ReplyHandlersOneInput(const uint8_t* data, size_t size);
// The whole input is a reply body, converted into every record.
int RecordsOneInput(const uint8_t* data, size_t size);

// Replies of the shapes the server sends, to start from.
const std::vector<std::string>& ReplySeeds();
// How many handlers the first byte of ReplyHandlersOneInput chooses among.
constexpr int kHandlerCount = 16;

} // namespace tv::fuzz
