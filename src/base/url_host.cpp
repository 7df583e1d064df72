/*
 * Turns the text of a URL's host into its serialised form, or refuses it. Bracketed text is parsed
 * into eight 16-bit pieces and written out again, so different spellings of one IPv6 address give
 * the same string. Opaque hosts are checked and percent-encoded. A domain is first brought to
 * ASCII, then checked for forbidden characters, and then tested for a numeric last label, which
 * sends it to the IPv4 parser. That order matters, because each test must see the decoded text.
 * Nothing is kept between calls.
 */
#include "base/url_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/ascii.h"
#include "base/idna.h"
#include "base/percent_encoding.h"
#include "base/utf8.h"

namespace veskor {
namespace {

using Ipv6Address = std::array<std::uint16_t, 8>;

// "%" is not listed here, so an opaque host may keep its percent escapes.
bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Runs on text that is already decoded, so a "%" still present is refused. The unsigned cast keeps
// bytes from 0x80 up from comparing as negative where char is signed.
bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t pointer = 0;
  auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  const auto end = input.size();

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    compress = ++piece_index;
  }
  while (pointer < end) {
    // Text remains although all eight pieces are taken; this check also keeps the writes below
    // inside the array.
    if (piece_index == 8) return std::nullopt;
    if (input[pointer] == ':') {
      if (compress != -1) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    // At most four hex digits are taken, so value fits 16 bits. A fifth digit is neither "." nor
    // ":" and is refused further down.
    while (length < 4 && pointer < end && hex_value(input[pointer]) >= 0) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(input[pointer]));
      ++pointer;
      ++length;
    }
    if (pointer < end && input[pointer] == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hex belong to a decimal number, so step back and read them again.
      // The dotted part fills two pieces, hence the limit of 6 on the index.
      pointer -= static_cast<std::size_t>(length);
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (pointer < end) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (input[pointer] == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (pointer >= end || !is_ascii_digit(input[pointer])) return std::nullopt;
        while (pointer < end && is_ascii_digit(input[pointer])) {
          const int number = input[pointer] - '0';
          // Here -1 means no digit yet, which lets "0" through but refuses "01".
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        // Two decimal numbers share one piece: 1.2 gives 1 * 0x100 + 2 = 0x0102. The index moves
        // on after the second and fourth number.
        address[static_cast<std::size_t>(piece_index)] =
            static_cast<std::uint16_t>(address[static_cast<std::size_t>(piece_index)] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (pointer < end && input[pointer] == ':') {
      ++pointer;
      // A single trailing colon, as in "1:", is refused.
      if (pointer >= end) return std::nullopt;
    } else if (pointer < end) {
      return std::nullopt;
    }
    address[static_cast<std::size_t>(piece_index)] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }

  if (compress != -1) {
    // For "::1", compress is 1 and piece_index is 2, so one swap moves the 1 from index 1 to index
    // 7 and leaves zeros between.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece_index)],
                address[static_cast<std::size_t>(compress + swaps - 1)]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces becomes "::".
  int compress = -1;
  // Starting at 1 means that a lone zero piece is written as "0", and the strict comparison below
  // keeps the first of equal runs.
  int best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[static_cast<std::size_t>(j)] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }

  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      // Past index 0 the piece before has already written one colon, so one more completes the
      // "::".
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    const unsigned piece = address[static_cast<std::size_t>(i)];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Leading zero digits are dropped, but the last digit is always written: 0x0db8 gives "db8"
      // and 0 gives "0".
      if (digit == 0 && !started && shift != 0) continue;
      started = true;
      out.push_back(hex_digit_lower(digit));
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// Values above 2^32 are held at one value above it: each is refused later,
// and the cap keeps long digit strings from overflowing.
constexpr std::uint64_t ipv4_number_cap = (std::uint64_t{1} << 32) + 1;

// The prefix picks the radix: "0x10" is 16, "010" is 8, and "08" is refused because 8 is no octal
// digit. A bare "0x" leaves no digits and counts as 0.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = hex_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    value = std::min(value * radix + static_cast<unsigned>(digit), ipv4_number_cap);
  }
  return value;
}

bool ends_in_a_number(std::string_view input) {
  if (input.ends_with('.')) {
    input.remove_suffix(1);
    if (input.empty()) return false;
  }
  const auto dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // All-digit labels count even when they do not parse. "a.09" therefore goes to parse_ipv4 and is
  // refused, instead of passing as a domain.
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_ascii_digit(c); })) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = input.find('.', start);
    parts.push_back(input.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    if (parts.size() > 4) return std::nullopt;
    start = dot + 1;
  }
  // One trailing dot is allowed, so "1.2.3.4." yields five parts and drops the empty last one.
  // Other empty parts fail in parse_ipv4_number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;

  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  if (numbers.back() >= std::uint64_t{1} << (8 * (5 - numbers.size()))) return std::nullopt;

  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  // Checked before encoding, since the C0 control set would turn a tab or newline into an escape
  // and hide it. Empty input passes and gives an empty host.
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) return std::nullopt;
  std::string out;
  percent_encode_append(out, input, PercentEncodeSet::C0Control);
  return out;
}

}  // namespace

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  if (input.starts_with('[')) {
    if (input.size() < 2 || !input.ends_with(']')) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  if (is_opaque) return parse_opaque_host(input);

  std::optional<std::string> ascii;
  if (input.find('%') == std::string_view::npos && is_ascii(input)) {
    // Nothing to decode or map: domain to ASCII only lower-cases such a name.
    if (input.empty()) return std::nullopt;
    ascii = ascii_lower(input);
  } else {
    // Percent-decoding can yield bytes that are not UTF-8, so sanitising has to come after it.
    ascii = domain_to_ascii(utf8_sanitize(percent_decode(input)));
    if (!ascii) return std::nullopt;
  }
  // Tested after decoding, so a "/" written as "%2F" cannot slip into the host.
  if (std::any_of(ascii->begin(), ascii->end(), is_forbidden_domain_code_point)) {
    return std::nullopt;
  }
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

}  // namespace veskor
