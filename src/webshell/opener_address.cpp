/*
 * Percent-encodes control bytes, spaces and a few punctuation marks in an address, leaving all
 * else as it is. A '%' passes through, so existing escapes are not encoded twice.
 */
#include "webshell/opener_address.h"

#include "base/ascii.h"

namespace veskor::webshell {
namespace {

bool needs_escape(unsigned char byte) {
  if (byte <= 0x20 || byte == 0x7F) return true;
  switch (byte) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string opener_address(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (char c : address) {
    auto byte = static_cast<unsigned char>(c);
    if (needs_escape(byte)) {
      out += '%';
      // High half first: a backslash, 0x5C, becomes %5C.
      out += hex_digit_upper(byte >> 4);
      out += hex_digit_upper(byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace veskor::webshell
