#pragma once
// Input quoted in messages. An error line quotes what it read (a key, a state name, a
// setting, a file name) and must stay one line whatever that holds, so quoted text is
// escaped: \n, \r and \t by name, and every other control character, every byte that is not
// part of well-formed UTF-8 and the Unicode line breaks (U+0085, U+2028, U+2029) as \xNN,
// one per byte. Other text, non-ASCII letters included, is kept as it is.
// Pure functions; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// `text` between double quotes, escaped as above, with \" and \\ for quotes and backslashes.
// Text longer than `longest` bytes is cut at a character boundary and ends in "...".
std::string Quote(std::string_view text, size_t longest = 60);

// The same escapes for a whole line made elsewhere (a library's message, a path): quotes and
// backslashes stay as they are; only what would break the line or the encoding is escaped.
std::string OneLine(std::string_view text);

}  // namespace rt
