// MD5 digests as hexadecimal text.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The MD5 digest of the bytes of text, as 32 upper-case hexadecimal digits.
std::string Md5HexUpper(std::string_view text);

} // namespace tv
