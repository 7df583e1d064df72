// Percent-encoding as the WHATWG URL Standard defines it.
#pragma once

#include <string>
#include <string_view>

namespace veskor {

// The standard's percent-encode sets.
enum class PercentEncodeSet {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
  Component,
};

// Appends text (UTF-8) with every byte of the set written as %XX. Bytes of
// 0x80 and above belong to every set.
void percent_encode_append(std::string& out, std::string_view text, PercentEncodeSet set);
void percent_encode_append(std::string& out, char byte, PercentEncodeSet set);

// Replaces each %XX of two hex digits with its byte; anything else stays.
std::string percent_decode(std::string_view text);

}  // namespace veskor
