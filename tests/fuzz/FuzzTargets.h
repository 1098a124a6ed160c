// Fuzz entry points for every place outside input enters, shared by the libFuzzer executables and
// the replay test of the regular suite. Each returns 0 and aborts on a fault the sanitizers do not
// see themselves (a broken promise of the code under test).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tv::fuzz {

// The first byte picks a reply handler (and whether the reply is a transport error); the rest is
// the reply body.
int ReplyHandlersOneInput(const uint8_t* data, size_t size);
// The whole input is a reply body, converted into every record.
int RecordsOneInput(const uint8_t* data, size_t size);
// How many handlers the first byte of ReplyHandlersOneInput chooses among.
constexpr int kHandlerCount = 16;

// The whole input is a CSV text, split and read as the stage table and as the localisation table.
int TablesOneInput(const uint8_t* data, size_t size);
// The whole input is a preferences file, opened (moved aside when damaged), read by the game,
// saved and opened again.
int PreferencesOneInput(const uint8_t* data, size_t size);
// The whole input is an economy file; one the loader accepts then serves a fixed round of requests.
int EconomyOneInput(const uint8_t* data, size_t size);
// The input is a run of raw HTTP requests, each ended by its blank line, served in turn by a fresh
// reference server. In a request, $DATE is the server's time, $SIGN and $AGENT the keys of the
// account named by the request's id, $TOKEN the last token a reply gave and $SLOT the wheel segment
// the last spin landed on; a line "+SECONDS" on its own moves the server's clock on.
int ServerRequestsOneInput(const uint8_t* data, size_t size);

// The whole input is a script of scripted play, parsed as the game parses --script files.
int ScriptOneInput(const uint8_t* data, size_t size);

// The whole input is a replay file (--replay), loaded, saved and loaded again.
int ReplayOneInput(const uint8_t* data, size_t size);

} // namespace tv::fuzz
