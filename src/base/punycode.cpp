/*
 * Converts one label between code points and Punycode, where the ASCII characters stand first and
 * every other one is a variable-length number telling which code point goes where. Encoder and
 * decoder step through the same code points, positions and biases and share threshold and adapt,
 * so a change to either helper affects both directions alike.
 */
#include "base/punycode.h"

#include <algorithm>
#include <cstdint>

namespace veskor {
namespace {

// Parameters of RFC 3492 section 5.
constexpr std::uint32_t base = 36;
constexpr std::uint32_t tmin = 1;
constexpr std::uint32_t tmax = 26;
constexpr std::uint32_t skew = 38;
constexpr std::uint32_t damp = 700;
constexpr std::uint32_t initial_bias = 72;
constexpr std::uint32_t initial_n = 0x80;
constexpr std::uint64_t maxint = 0xFFFFFFFF;

// Sets the bias for the next number from the size of the last. A first delta of 7000 with 10
// points gives 10 + 1 = 11, then 36 * 11 / 49 = 8.
std::uint32_t adapt(std::uint64_t delta, std::uint64_t points, bool first_time) {
  delta = first_time ? delta / damp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((base - tmin) * tmax) / 2) {
    delta /= base - tmin;
    k += base;
  }
  return static_cast<std::uint32_t>(k + (base - tmin + 1) * delta / (delta + skew));
}

// A digit below the threshold ends its number. With bias 72, k = 36 and k = 72 give 1, and k = 108
// gives 26.
std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
  if (k <= bias) return tmin;
  if (k >= bias + tmax) return tmax;
  return k - bias;
}

char encode_digit(std::uint64_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

std::optional<std::uint32_t> decode_digit(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 26);
  return std::nullopt;
}

bool is_scalar_value(std::uint64_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::optional<std::string> punycode_encode(std::u32string_view label) {
  std::string out;
  for (char32_t c : label) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
  }
  const std::uint64_t basic = out.size();
  std::uint64_t handled = basic;
  if (basic > 0) out.push_back('-');

  std::uint64_t n = initial_n;
  std::uint64_t delta = 0;
  std::uint32_t bias = initial_bias;
  while (handled < label.size()) {
    std::uint64_t m = maxint + 1;
    for (char32_t c : label) {
      if (c >= n && c < m) m = c;
    }
    // Divides instead of multiplying, so that the test itself cannot overflow.
    if (m - n > (maxint - delta) / (handled + 1)) return std::nullopt;
    // Counts the insertions skipped: each code point from n up to m, at handled + 1 positions. For
    // "bücher" that is (0xFC - 0x80) * 6 = 744; the "b" before the "ü" makes it 745, written as
    // "kva".
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : label) {
      if (c < n && ++delta > maxint) return std::nullopt;
      if (c != n) continue;
      std::uint64_t q = delta;
      for (std::uint32_t k = base;; k += base) {
        const std::uint32_t t = threshold(k, bias);
        if (q < t) break;
        out.push_back(encode_digit(t + (q - t) % (base - t)));
        q = (q - t) / (base - t);
      }
      out.push_back(encode_digit(q));
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

std::optional<std::u32string> punycode_decode(std::string_view encoded) {
  std::u32string out;
  // The last hyphen is the delimiter, since the ASCII part may hold hyphens itself.
  const auto delimiter = encoded.rfind('-');
  std::size_t in = 0;
  if (delimiter != std::string_view::npos) {
    for (char c : encoded.substr(0, delimiter)) {
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      out.push_back(static_cast<char32_t>(c));
    }
    in = delimiter + 1;
  }

  std::uint64_t n = initial_n;
  std::uint64_t i = 0;
  std::uint32_t bias = initial_bias;
  while (in < encoded.size()) {
    const std::uint64_t old_i = i;
    std::uint64_t w = 1;
    for (std::uint32_t k = base;; k += base) {
      if (in >= encoded.size()) return std::nullopt;
      const auto digit = decode_digit(encoded[in++]);
      if (!digit) return std::nullopt;
      if (*digit > (maxint - i) / w) return std::nullopt;
      i += *digit * w;
      const std::uint32_t t = threshold(k, bias);
      if (*digit < t) break;
      if (w > maxint / (base - t)) return std::nullopt;
      w *= base - t;
    }
    const std::uint64_t length = out.size() + 1;
    bias = adapt(i - old_i, length, old_i == 0);
    // Each full round of length positions moves n up by one, and the rest is where to insert. For
    // "bcher-kva", 745 / 6 = 124 gives n = 0xFC, and 745 % 6 = 1 puts "ü" after "b".
    if (i / length > maxint - n) return std::nullopt;
    n += i / length;
    i %= length;
    if (n < 0x80 || !is_scalar_value(n)) return std::nullopt;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(n));
    ++i;
  }
  return out;
}

}  // namespace veskor
