/*
 * Makes text fit for a one-line message by escaping it byte by byte, cutting long tokens first.
 */
#include "common/printable.h"

std::string printable(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, 0xff would be -1 and index before the table; unsigned, it gives "ff".
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else {
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 0xf];
    }
  }
  return shown;
}

std::string printable_token(const std::string& token, std::size_t max_length) {
  if (token.size() <= max_length) return printable(token);
  return printable(token.substr(0, max_length)) + "...";
}
