#pragma once
// Checking that bytes are well-formed UTF-8 text. Qt-free, for every file the program reads or writes.

#include <cstddef>
#include <string_view>

namespace common {

// Offset of the first byte that does not belong to well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut off by the end), or npos.
std::size_t invalid_utf8_at(std::string_view text);

// For text read in pieces: the number of bytes (0 to 3) at the end of `text` that begin with a lead
// byte announcing more bytes than follow it. Checking the text without them and putting them in front
// of the next piece finds every fault at the same offset as checking the whole text at once.
std::size_t incomplete_utf8_tail(std::string_view text);

}  // namespace common
