/*
 * Encodes and decodes %XX escapes through one 256-entry table built at compile time, where each
 * byte's entry holds a bit for every set it belongs to. Both encoders test each byte with in_set
 * and append to the caller's string, keeping what it already holds. A '%' is escaped only under
 * Component, so existing escapes pass through the other sets unchanged.
 */
#include "base/percent_encoding.h"

#include <array>
#include <cstdint>

#include "base/ascii.h"

namespace veskor {
namespace {

// An enumerator's position is its bit, so a uint8_t has room for eight sets: Path, the fifth,
// gives 1 << 4 = 0x10.
constexpr std::uint8_t set_bit(PercentEncodeSet set) { return static_cast<std::uint8_t>(1u << static_cast<int>(set)); }

// One bit per set for every byte: each set is the one before it plus a
// few bytes, as the standard builds them.
constexpr std::array<std::uint8_t, 256> make_set_table() {
  std::array<std::uint8_t, 256> table{};
  auto add = [&](std::string_view bytes, std::initializer_list<PercentEncodeSet> sets) {
    for (char c : bytes) {
      for (auto set : sets) table[static_cast<unsigned char>(c)] |= set_bit(set);
    }
  };
  using enum PercentEncodeSet;
  for (unsigned byte = 0; byte < 256; ++byte) {
    // C0Control gets nothing beyond this: controls, DEL and non-ASCII bytes go into every set.
    if (byte < 0x20 || byte > 0x7E) table[byte] = 0xFF;
  }
  add(" \"<>`", {Fragment});
  add(" \"#<>", {Query, SpecialQuery, Path, Userinfo, Component});
  add("'", {SpecialQuery});
  add("?^`{}", {Path, Userinfo, Component});
  add("/:;=@[\\]|", {Userinfo, Component});
  add("$%&+,", {Component});
  return table;
}

constexpr auto set_table = make_set_table();

bool in_set(unsigned char byte, PercentEncodeSet set) { return (set_table[byte] & set_bit(set)) != 0; }

}  // namespace

void percent_encode_append(std::string& out, char byte, PercentEncodeSet set) {
  const auto b = static_cast<unsigned char>(byte);
  if (!in_set(b, set)) {
    out.push_back(byte);
    return;
  }
  const char encoded[] = {'%', hex_digit_upper(b >> 4), hex_digit_upper(b)};
  out.append(encoded, sizeof encoded);
}

void percent_encode_append(std::string& out, std::string_view text, PercentEncodeSet set) {
  // Runs that need no encoding are copied whole.
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!in_set(b, set)) continue;
    out.append(text.data() + start, i - start);
    const char encoded[] = {'%', hex_digit_upper(b >> 4), hex_digit_upper(b)};
    out.append(encoded, sizeof encoded);
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' too near the end or without two hex digits is copied as it is: "%4" stays "%4", while
    // "%41" becomes "A".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace veskor
