#pragma once
// Checking that bytes are well-formed UTF-8 text. Qt-free, for every file the program reads or writes.

#include <cstddef>
#include <string_view>

namespace common {

// Offset of the first byte that does not belong to well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut off by the end), or npos.
std::size_t invalid_utf8_at(std::string_view text);

}  // namespace common
