#pragma once
// MD5 digest of a string (names of the child's colourings; not used for security).
#include <string>
#include <string_view>

namespace engine {

/// Lower-case hexadecimal MD5 of the bytes; "" only if the digest library fails.
std::string md5_hex(std::string_view bytes);

}  // namespace engine
