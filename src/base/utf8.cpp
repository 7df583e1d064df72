/*
 * Checks, decodes and writes UTF-8. One decoding loop hands code points to a callback and reports
 * whether the input was well-formed. Sanitising re-encodes what it emits, replacements included,
 * while strict decoding collects it and discards the result if anything was replaced.
 */
#include "base/utf8.h"

#include <cstdint>

namespace veskor {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

// The Encoding Standard's UTF-8 decoder: calls emit for every code point,
// U+FFFD standing for each maximal ill-formed subpart. Gives false when it
// had to replace something.
template <typename Emit>
bool decode_utf8(std::string_view bytes, Emit emit) {
  bool well_formed = true;
  char32_t code_point = 0;
  // While bytes_needed is not 0 a sequence is open; lower and upper bound the next byte it
  // accepts.
  int bytes_needed = 0;
  int bytes_seen = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (bytes_needed == 0) {
      if (byte <= 0x7F) {
        emit(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        bytes_needed = 1;
        code_point = byte & 0x1Fu;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // The narrowed bounds refuse overlong forms after E0 and F0, surrogates after ED, and
        // values above U+10FFFF after F4.
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        bytes_needed = 2;
        code_point = byte & 0x0Fu;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        bytes_needed = 3;
        code_point = byte & 0x07u;
      } else {
        well_formed = false;
        emit(replacement_character);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The byte starts over: it may begin the next sequence.
      code_point = 0;
      bytes_needed = 0;
      bytes_seen = 0;
      lower = 0x80;
      upper = 0xBF;
      well_formed = false;
      emit(replacement_character);
      // Cancels the loop's increment so the byte is read again as a first byte. E2 82 41 thus
      // gives U+FFFD and then "A". No sequence is open on the second reading, so the loop still
      // advances.
      --i;
      continue;
    }
    // Only the first continuation byte has narrowed bounds.
    lower = 0x80;
    upper = 0xBF;
    // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3Fu);
    if (++bytes_seen == bytes_needed) {
      emit(code_point);
      code_point = 0;
      bytes_needed = 0;
      bytes_seen = 0;
    }
  }
  // Input that ends inside a sequence gets one U+FFFD for the whole unfinished part.
  if (bytes_needed != 0) {
    well_formed = false;
    emit(replacement_character);
  }
  return well_formed;
}

}  // namespace

std::string utf8_sanitize(std::string_view bytes) {
  if (is_ascii(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  decode_utf8(bytes, [&](char32_t c) { utf8_append(out, c); });
  return out;
}

std::optional<std::u32string> utf8_decode(std::string_view text) {
  std::u32string out;
  // Each code point uses at least one byte, so this is enough room.
  out.reserve(text.size());
  if (!decode_utf8(text, [&](char32_t c) { out.push_back(c); })) return std::nullopt;
  return out;
}

// Does not check its argument: a surrogate would come out as three ill-formed bytes.
void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) utf8_append(out, c);
  return out;
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    // Without the cast, a signed char would never reach 0x80 and non-ASCII text would pass.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace veskor
