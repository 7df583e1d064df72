#include "base/percent_encoding.h"

#include "base/ascii.h"

namespace veskor {
namespace {

bool is_one_of(unsigned char byte, std::string_view bytes) {
  return bytes.find(static_cast<char>(byte)) != std::string_view::npos;
}

bool in_set(unsigned char byte, PercentEncodeSet set) {
  if (byte < 0x20 || byte > 0x7E) return true;
  switch (set) {
    case PercentEncodeSet::C0Control:
      return false;
    case PercentEncodeSet::Fragment:
      return is_one_of(byte, " \"<>`");
    case PercentEncodeSet::Query:
      return is_one_of(byte, " \"#<>");
    case PercentEncodeSet::SpecialQuery:
      return in_set(byte, PercentEncodeSet::Query) || byte == '\'';
    case PercentEncodeSet::Path:
      return in_set(byte, PercentEncodeSet::Query) || is_one_of(byte, "?^`{}");
    case PercentEncodeSet::Userinfo:
      return in_set(byte, PercentEncodeSet::Path) || is_one_of(byte, "/:;=@[\\]|");
    case PercentEncodeSet::Component:
      return in_set(byte, PercentEncodeSet::Userinfo) || is_one_of(byte, "$%&+,");
  }
  return true;
}

}  // namespace

void percent_encode_append(std::string& out, char byte, PercentEncodeSet set) {
  const auto b = static_cast<unsigned char>(byte);
  if (!in_set(b, set)) {
    out.push_back(byte);
    return;
  }
  out.push_back('%');
  out.push_back(hex_digit_upper(b >> 4));
  out.push_back(hex_digit_upper(b));
}

void percent_encode_append(std::string& out, std::string_view text, PercentEncodeSet set) {
  for (char c : text) percent_encode_append(out, c, set);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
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
