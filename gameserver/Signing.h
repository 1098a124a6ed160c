// Request signing as the client computes it, and the server's random keys and tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gameserver {

// MD5 of the bytes as 32 upper-case hexadecimal digits.
std::string Md5Upper(std::string_view text);

// Maps each digit of an MD5 text to the alphabet 0-9A-Z by its first position in the sign key.
std::string EncodingKey(std::string_view md5, std::string_view signKey);

// The agent key a client sends for the request key `date + id`.
std::string AgentKey(std::string_view requestKey, std::string_view signKey);

// A fresh sign key: the sixteen hex digits in random order, scattered among filler letters, 32 characters.
std::optional<std::string> MakeSignKey();

// A fresh random token of 32 lower-case hex digits.
std::optional<std::string> MakeToken();

// A uniform random number in [0, bound), from the system's cryptographic source.
std::optional<std::uint32_t> RandomBelow(std::uint32_t bound);

// Compares secrets in time that does not depend on where they differ.
bool SecretsEqual(std::string_view a, std::string_view b);

} // namespace gameserver

namespace gameserver {

// The digest under which a token is stored, so the database never holds a usable token.
std::string TokenDigest(std::string_view token);

} // namespace gameserver
