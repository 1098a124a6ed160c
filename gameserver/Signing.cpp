/*
 * Computes the key a client signs its requests with and makes the server's random secrets.
 * AgentKey chains Md5Upper into EncodingKey, which replaces each digit by its position in a sign
 * key, and MakeSignKey builds keys that fit this lookup. Randomness comes from OpenSSL's
 * RAND_bytes, and a failed draw becomes an empty optional.
 */
#include "gameserver/Signing.h"

#include <array>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace gameserver {

namespace {

constexpr std::string_view Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view HexUpper = "0123456789ABCDEF";
constexpr std::string_view HexLower = "0123456789abcdef";
// Filler for sign keys: anything but the upper-case hex digits, so each digit's first position is its only
// one.
constexpr std::string_view Filler = "GHIJKLMNOPQRSTUVWXYZghijklmnopqrstuvwxyz";

bool RandomBytes(unsigned char* out, int n) {
    return RAND_bytes(out, n) == 1;
}

} // namespace

// MD5 gives 16 bytes, and each byte gives two digits, high half first: 0xAF becomes "AF". A failed
// digest gives an empty string.
std::string Md5Upper(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &len, EVP_md5(), nullptr) != 1) {
        return {};
    }
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(HexUpper[digest[i] >> 4]);
        out.push_back(HexUpper[digest[i] & 15]);
    }
    return out;
}

// The first position of a character in the sign key is the index into Alphabet: position 2 gives
// '2', position 11 gives 'B'. A character that is missing, or first found at position 36 or later,
// is dropped, so the result can be shorter than md5.
std::string EncodingKey(std::string_view md5, std::string_view signKey) {
    std::string out;
    out.reserve(md5.size());
    for (char c : md5) {
        const auto pos = signKey.find(c);
        if (pos != std::string_view::npos && pos < Alphabet.size()) {
            out.push_back(Alphabet[pos]);
        }
    }
    return out;
}

std::string AgentKey(std::string_view requestKey, std::string_view signKey) {
    return EncodingKey(Md5Upper(requestKey), signKey);
}

std::optional<std::uint32_t> RandomBelow(std::uint32_t bound) {
    if (bound == 0) {
        return std::nullopt;
    }
    // Rejection sampling keeps the result uniform.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        std::uint32_t v = 0;
        if (!RandomBytes(reinterpret_cast<unsigned char*>(&v), sizeof v)) {
            return std::nullopt;
        }
        // For bound 40, UINT32_MAX % 40 is 15, so limit is 4294967280, a multiple of 40; a draw at
        // or above it is thrown away.
        if (v < limit) {
            return v % bound;
        }
    }
}

std::optional<std::string> MakeSignKey() {
    constexpr std::size_t Length = 32;
    std::string key(Length, '\0');
    std::array<bool, Length> taken{};
    // Place the sixteen digits at random free positions, in random order.
    for (char digit : HexUpper) {
        auto slot = RandomBelow(static_cast<std::uint32_t>(Length));
        if (!slot) {
            return std::nullopt;
        }
        std::size_t at = *slot;
        // A taken slot passes the digit to the next, wrapping from 31 to 0. The search ends
        // because sixteen digits cannot fill 32 slots.
        while (taken[at]) {
            at = (at + 1) % Length;
        }
        taken[at] = true;
        key[at] = digit;
    }
    for (std::size_t i = 0; i < Length; ++i) {
        if (!taken[i]) {
            auto f = RandomBelow(static_cast<std::uint32_t>(Filler.size()));
            if (!f) {
                return std::nullopt;
            }
            key[i] = Filler[*f];
        }
    }
    return key;
}

std::optional<std::string> MakeToken() {
    std::array<unsigned char, 16> bytes{};
    if (!RandomBytes(bytes.data(), static_cast<int>(bytes.size()))) {
        return std::nullopt;
    }
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(HexLower[b >> 4]);
        out.push_back(HexLower[b & 15]);
    }
    return out;
}

bool SecretsEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // CRYPTO_memcmp needs equal lengths, hence the size test before it.
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace gameserver

namespace gameserver {

// SHA-256 gives 64 digits; a failed digest gives an empty string.
std::string TokenDigest(std::string_view token) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &len, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(HexLower[digest[i] >> 4]);
        out.push_back(HexLower[digest[i] & 15]);
    }
    return out;
}

} // namespace gameserver
