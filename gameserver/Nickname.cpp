/*
 * Judges nicknames and derives the key that compares them. NickProblem decodes the bytes to code
 * points, checks length and character classes on those, and then compares the folded form with the
 * reserved word; NickKey gets that form from one shared Folder built on ICU. Decode comes first in
 * the public functions, so ICU is handed well-formed UTF-8.
 */
#include "gameserver/Nickname.h"

#include <cstdint>
#include <optional>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <vector>

namespace gameserver {

namespace {

// Decodes UTF-8 strictly; returns false on any malformed, overlong or surrogate sequence.
bool Decode(std::string_view s, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before its continuation bytes
        // are read.
        if (i + static_cast<std::size_t>(len) > s.size()) {
            return false;
        }
        for (int k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and then
            // 0x20AC, the euro sign.
            cp = (cp << 6) | (b & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0
        // with length 2, which is below 0x80, so it is refused as overlong.
        static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// NFKC case folding, then the confusable skeleton of Unicode TR39: fullwidth, styled and
// differently cased forms fold together, and so do letters of other scripts drawn the same.
class Folder {
public:
    Folder() {
        UErrorCode status = U_ZERO_ERROR;
        fold_ = icu::Normalizer2::getNFKCCasefoldInstance(status);
        spoof_ = uspoof_open(&status);
        if (U_FAILURE(status)) {
            // A null fold_ marks the whole folder as unusable, even when the part that failed was
            // the spoof checker; Key tests just this one pointer.
            fold_ = nullptr;
        }
    }
    ~Folder() {
        if (spoof_ != nullptr) {
            // The checker is owned here and must be closed. fold_ points to a shared instance that
            // ICU owns, so it is not deleted.
            uspoof_close(spoof_);
        }
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::optional<std::string> Key(std::string_view text) const {
        if (fold_ == nullptr) {
            return std::nullopt;
        }
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString in =
            icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        const icu::UnicodeString folded = fold_->normalize(in, status);
        icu::UnicodeString skeleton;
        // ICU calls do nothing once status holds a failure, so a single check after the last step
        // covers the whole chain.
        uspoof_getSkeletonUnicodeString(spoof_, 0, folded, skeleton, &status);
        // The skeleton's prototypes may be capitals; fold once more so case never separates keys.
        const icu::UnicodeString key = fold_->normalize(skeleton, status);
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        std::string out;
        key.toUTF8String(out);
        return out;
    }

private:
    const icu::Normalizer2* fold_ = nullptr;
    USpoofChecker* spoof_ = nullptr;
};

const Folder& TheFolder() {
    // Built on the first call and then shared; C++ makes this initialisation happen once even when
    // threads race for it.
    static const Folder folder;
    return folder;
}

bool IsSpace(char32_t c) {
    return c == U' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

} // namespace

std::string NickProblem(std::string_view nick) {
    std::vector<char32_t> cps;
    if (!Decode(nick, cps)) {
        return "not valid UTF-8";
    }
    // Lengths count code points, not bytes: four Cyrillic letters take eight bytes and still meet
    // the minimum of 4.
    if (static_cast<int>(cps.size()) < NickMinChars) {
        return "shorter than 4 characters";
    }
    if (static_cast<int>(cps.size()) > NickMaxChars) {
        return "longer than 20 characters";
    }
    for (char32_t c : cps) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            return "contains a control character";
        }
        const auto u = static_cast<UChar32>(c);
        if (u_hasBinaryProperty(u, UCHAR_BIDI_CONTROL)) {
            return "contains a bidirectional control character";
        }
        if (u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
            return "contains an invisible character";
        }
        if (!u_isdefined(u) || u_charType(u) == U_PRIVATE_USE_CHAR) {
            return "contains an unassigned or private character";
        }
    }
    if (IsSpace(cps.front()) || IsSpace(cps.back())) {
        return "starts or ends with a space";
    }
    // Both sides go through NickKey, so the search compares folded forms. It matches anywhere in
    // the name: "MyGuest1" is refused as well as "GUEST".
    static const std::string guest = NickKey("guest");
    if (NickKey(nick).find(guest) != std::string::npos) {
        return "contains the reserved word GUEST";
    }
    return {};
}

std::string NickKey(std::string_view nick) {
    std::vector<char32_t> cps;
    if (!Decode(nick, cps)) {
        // Malformed text, or a failure in ICU, yields the input bytes unchanged as the key. Such a
        // key still tells different byte strings apart but does no folding.
        return std::string(nick);
    }
    return TheFolder().Key(nick).value_or(std::string(nick));
}

} // namespace gameserver

namespace gameserver {

bool IsCleanText(std::string_view text, std::size_t maxBytes) {
    // The limit is in bytes, unlike the nickname limits, and is tested before decoding so that
    // oversized text costs no work.
    if (text.empty() || text.size() > maxBytes) {
        return false;
    }
    std::vector<char32_t> cps;
    if (!Decode(text, cps)) {
        return false;
    }
    for (char32_t c : cps) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            return false;
        }
    }
    return true;
}

} // namespace gameserver
