/*
 * Turns untrusted bytes into one line of log text, one code point at a time. Characters that pass
 * Shown are copied byte for byte and the rest become escapes; a backslash is doubled, so text
 * typed to look like an escape stays distinguishable from a real one.
 */
#include "gameserver/LogText.h"

#include <cstdio>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace gameserver {

namespace {

bool Shown(UChar32 c) {
    if (c == ' ') {
        return true;
    }
    if (c < 0x20 || c == 0x7F || c == '\\') {
        return false;
    }
    if (u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ||
        u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
        return false;
    }
    // Graphic characters only: no controls, formats, separators other than the space, private use,
    // surrogates or unassigned code points.
    return u_isgraph(c) != 0;
}

} // namespace

std::string LogText(std::string_view s, std::size_t maxChars) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const auto n = static_cast<int32_t>(s.size());
    int32_t i = 0;
    std::size_t chars = 0;
    char buf[16];
    while (i < n) {
        // The test uses the count before this character, so a value of exactly maxChars characters
        // gets no dots.
        if (chars++ == maxChars) {
            out += "...";
            break;
        }
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(p, i, n, c);
        // U8_NEXT has already moved i past the malformed bytes, so a lone 0xFF is written as \xFF
        // and decoding resumes after it.
        if (c < 0) {
            for (int32_t k = start; k < i; ++k) {
                std::snprintf(buf, sizeof buf, "\\x%02X", p[k]);
                out += buf;
            }
        } else if (c == '\\') {
            out += "\\\\";
        } else if (!Shown(c)) {
            std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(c));
            out += buf;
        } else {
            out.append(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return out;
}

} // namespace gameserver
