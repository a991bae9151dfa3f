/*
 * Walks text one character at a time and writes it with the risky ones escaped. Quote and OneLine
 * share AppendEscaped, which asks SequenceLength whether the bytes at hand form a valid character
 * and returns how far to move on, at least one byte, so both loops end.
 */
#include "platform/datafile/Quote.h"

#include <algorithm>
#include <cstdint>

namespace rt {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xf];
}

// Length of the well-formed UTF-8 sequence starting at text[at] (2..4), or 0; the code point
// goes to `code`. Overlong forms, surrogates and values past U+10FFFF are not well formed.
size_t SequenceLength(std::string_view text, size_t at, uint32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t least = 0;
  // 0x80 to 0xc1 can't lead: they are continuation bytes or start only overlong forms.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1fu, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0fu, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3fu);
  }
  // Bytes e0 80 af decode to 0x2f, below the 0x800 a three-byte form must reach, so they are
  // refused.
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return length;
}

// Appends text[at...] escaped and returns the bytes consumed (one character).
size_t AppendEscaped(std::string& out, std::string_view text, size_t at, bool quoted) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7f) AppendHex(out, c);
    else if (quoted && (c == '"' || c == '\\')) (out += '\\') += static_cast<char>(c);
    else out += static_cast<char>(c);
    return 1;
  }
  uint32_t code = 0;
  const size_t length = SequenceLength(text, at, code);
  if (length == 0) {
    AppendHex(out, c);
    // Skips just the bad byte, so a valid character right behind it is still kept.
    return 1;
  }
  const bool lineBreak = (code >= 0x80 && code <= 0x9f) || code == 0x2028 || code == 0x2029;
  for (size_t i = 0; i < length; ++i) {
    if (lineBreak) AppendHex(out, static_cast<unsigned char>(text[at + i]));
    else out += text[at + i];
  }
  return length;
}

}  // namespace

std::string Quote(std::string_view text, size_t longest) {
  std::string out = "\"";
  size_t at = 0;
  while (at < text.size()) {
    uint32_t code = 0;
    size_t next = at + (static_cast<unsigned char>(text[at]) < 0x80 ? 1 : std::max<size_t>(SequenceLength(text, at, code), 1));
    // Counts input bytes, not escaped output. With longest 60, a three-byte character at 58 would
    // end at 61 and is left out whole.
    if (next > longest) break;
    at += AppendEscaped(out, text, at, true);
  }
  if (at < text.size()) out += "...";
  out += '"';
  return out;
}

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) at += AppendEscaped(out, text, at, false);
  return out;
}

}  // namespace rt
